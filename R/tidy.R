# broom's verbs for a fit: tidy() (one row per coefficient), glance() (one row
# per fit) and augment() (one row per observation), registered for the
# generics package's generics when it is installed, without depending on it.

#' Tidy data frames of a fit: coefficients, fit statistics and observations
#'
#' Methods for the generics `tidy()`, `glance()` and `augment()` of the
#' generics package, which broom re-exports; they are registered when
#' generics is installed (tevka does not depend on it), so
#' `broom::tidy(fit)` and `generics::tidy(fit)` both work.
#'
#' `tidy()` has one row per coefficient, the intercept first (as
#' [coef.mom_pt()] reports it): `term`, `estimate` (the posterior mean, [coef.mom_pt()]),
#' `std.error` (the posterior standard deviation, from the recorded draws:
#' the square root of the diagonal of [vcov.mom_pt()]), with
#' `conf.int = TRUE` `conf.low` and `conf.high` (the equal-tailed credible
#' interval of [confint.mom_pt()] at `conf.level`), and `inclusion` (the
#' posterior inclusion probability; `NA` for the intercept, which is always
#' in). Estimates, standard errors and intervals average over models; read
#' them with the inclusion probability (see "What the numbers mean" in
#' [mom_pt()]). With `by = "term"` it has one row per term of the formula
#' instead (all the columns of a factor together) and one per group of
#' `groups`, with the probability that at least one of its columns is in:
#' the data frame of [term_inclusion()], whose columns it keeps.
#'
#' `glance()` has one row: `nobs` (observations used), `p` (candidate
#' predictors), `sigma` (the error scale in units of the response: its
#' posterior mean when it was learnt, its value when fixed), `model.size`
#' (the posterior mean number of predictors in, the sum of the inclusion
#' probabilities) and `runs.agree`: `FALSE` when [summary.mom_pt()] would
#' warn that the runs disagree on some inclusion probability (beyond their
#' Monte Carlo error and by more than `disagreement`), `TRUE` when not, and
#' `NA` when agreement cannot be judged (a single run, or fewer than four
#' recorded draws per run).
#'
#' `augment()` adds columns to the data, one row per observation: `.fitted`
#' (the posterior-mean fit, as [predict.mom_pt()] gives it), with an
#' interval `.lower` and `.upper` (by default the credible interval of the
#' mean response; see `interval`), with `se_fit = TRUE` `.se.fit` (the
#' posterior standard deviation of the mean response), and `.resid` (the
#' response minus `.fitted`) when the response is known. By default the
#' data are the fit's own: the model frame of a formula fit (the rows it
#' used), the predictor matrix of a matrix fit. `data` replaces them with a
#' data frame holding the same rows, for example the original data with
#' columns the formula did not use: with `na.action = na.exclude` in the fit
#' it may hold the rows left out too, whose new columns are then `NA`, and
#' with `na.omit` those rows are dropped. `newdata` predicts for new rows
#' instead, as [predict.mom_pt()] does, and has `.resid` only when it holds
#' the variables of the response. Unlike broom's `augment.lm()`, the
#' interval is there unless `interval = "none"`: the posterior gives it.
#'
#' @param x A fit returned by [mom_pt()]. `tidy()`, and `augment()` with an
#'   interval or `se_fit = TRUE`, need its coefficient draws
#'   (`keep_draws = TRUE`, the default).
#' @param by `"coefficient"` (the default) for one row per coefficient,
#'   `"term"` for one row per term and group (see [term_inclusion()]).
#' @param groups With `by = "term"`, groups of columns, as in
#'   [term_inclusion()].
#' @param conf.int Add the columns `conf.low` and `conf.high`? Default
#'   `FALSE`, as in broom.
#' @param conf.level Probability mass inside the intervals, in (0, 1).
#'   Default 0.95.
#' @param disagreement Largest difference between runs in an inclusion
#'   probability that is ignored even beyond the Monte Carlo error, as in
#'   [summary.mom_pt()]. Default 0.1.
#' @param data A data frame with the rows of the fit, to which the columns
#'   are added; `NULL` (the default) uses the fit's own data (see Details).
#' @param newdata New data to predict for, as in [predict.mom_pt()]; `NULL`
#'   (the default) augments the data of the fit. Give `data` or `newdata`,
#'   not both.
#' @param interval `"confidence"` (the default) for the credible interval of
#'   the mean response, `"prediction"` for that of a new observation (see
#'   [predict.mom_pt()]), or `"none"` for no interval columns.
#' @param se_fit Add the column `.se.fit`? Default `FALSE`.
#' @param offset With `newdata` and a matrix fit with an offset: the offset of
#'   each row of `newdata`, as in [predict.mom_pt()].
#' @param ... Unused.
#' @return A data frame. `tidy()`: one row per coefficient (or term). `glance()`: one
#'   row. `augment()`: `data` (or `newdata`) with the columns above added.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' if (requireNamespace("generics", quietly = TRUE)) {
#'   print(generics::tidy(fit, conf.int = TRUE))
#'   print(generics::tidy(fit, by = "term"))
#'   print(generics::glance(fit))
#'   print(head(generics::augment(fit, se_fit = TRUE)))
#'   new <- data.frame(Air.Flow = c(60, 70), Water.Temp = 20, Acid.Conc. = 85)
#'   print(generics::augment(fit, newdata = new, interval = "prediction"))
#' }
#' @exportS3Method generics::tidy
tidy.mom_pt <- function(x, conf.int = FALSE, conf.level = 0.95, # nolint: object_name_linter.
                        by = c("coefficient", "term"), groups = NULL, ...) {
  check_no_dots(...)
  by <- check_choice(by, c("coefficient", "term"), "by")
  check_flag(conf.int, "conf.int")
  probs <- interval_probs(conf.level, "conf.level")
  if (by == "term") {
    if (conf.int) stop_arg("`conf.int` needs `by = \"coefficient\"`: terms have no intervals.")
    out <- term_inclusion(x, groups)
    rownames(out) <- NULL
    return(out)
  }
  if (!is.null(groups)) stop_arg("`groups` needs `by = \"term\"`.")
  require_draws(x, "Standard errors")
  draws <- as.matrix.mom_pt(x, what = "coefficients")
  out <- data.frame(term = names(x$coefficients), estimate = unname(x$coefficients),
                    std.error = unname(apply(draws, 2L, stats::sd)))
  if (conf.int) {
    bounds <- column_quantiles(draws, probs)
    out$conf.low <- bounds[1, ]
    out$conf.high <- bounds[2, ]
  }
  out$inclusion <- c(NA_real_, unname(x$inclusion))
  out
}

#' @rdname tidy.mom_pt
#' @exportS3Method generics::glance
glance.mom_pt <- function(x, disagreement = 0.1, ...) { # nolint: object_name_linter.
  check_no_dots(...)
  check_probability(disagreement, "disagreement")
  status <- convergence_verdict(x, disagreement)$status
  agree <- if (status == "unchecked") NA else status == "agree"
  data.frame(nobs = x$nobs, p = length(x$inclusion), sigma = sigma_estimate(x),
             model.size = sum(x$inclusion), runs.agree = agree)
}

#' @rdname tidy.mom_pt
#' @exportS3Method generics::augment
augment.mom_pt <- function(x, data = NULL, newdata = NULL, # nolint: object_name_linter.
                           interval = c("confidence", "prediction", "none"), conf.level = 0.95,
                           se_fit = FALSE, offset = NULL, ...) {
  check_no_dots(...)
  interval <- check_choice(interval, c("confidence", "prediction", "none"), "interval")
  if (interval != "none") interval_probs(conf.level, "conf.level")
  check_flag(se_fit, "se_fit")
  if (!is.null(data) && !is.null(newdata)) {
    stop_arg("Give `data` (the rows of the fit) or `newdata` (new rows), not both.")
  }
  check_offset_use(newdata, offset)
  if ((interval != "none" || se_fit) && is.null(x$draws$beta_draws)) {
    stop_arg("Intervals and `se_fit` need the coefficient draws, which this fit did not keep. Pass `interval = \"none\"`, or refit with `keep_draws = TRUE` (the default).") # nolint: line_length_linter.
  }
  if (!is.null(newdata)) {
    out <- as.data.frame(newdata, optional = TRUE)
    new <- new_design(x, newdata, offset)
    design <- new$x
    offset <- new$offset
    fitted <- mean_fit(x, design, offset)
    response <- new_response(x, out)
    residuals <- if (!is.null(response)) response - fitted
    pad <- identity
  } else {
    own <- augmented_data(x, data)
    out <- own$data
    pad <- own$pad
    design <- x$x
    offset <- x$offset
    fitted <- x$fitted.values
    residuals <- x$residuals
  }
  out$.fitted <- pad(unname(fitted))
  if (interval != "none") {
    bounds <- predict_intervals(x, design, interval, conf.level, offset)
    out$.lower <- pad(unname(bounds[, "lwr"]))
    out$.upper <- pad(unname(bounds[, "upr"]))
  }
  if (se_fit) out$.se.fit <- pad(unname(mean_sd(x, design)))
  if (!is.null(residuals)) out$.resid <- pad(unname(residuals))
  out
}

# The data augment() adds its columns to, and how to pad a column of the fit's
# rows to them: the fit's own data (the model frame of a formula fit, the
# predictors of a matrix fit), or `data` holding the rows of the fit. With
# na.exclude in the fit, `data` may also hold the rows it left out, padded
# with NA as residuals() is; with na.omit, those rows are dropped.
augmented_data <- function(fit, data) {
  if (is.null(data)) {
    out <- if (is.null(fit$model)) as.data.frame(fit$x, optional = TRUE) else fit$model
    attr(out, "terms") <- NULL
    attr(out, "na.action") <- NULL
    return(list(data = out, pad = identity))
  }
  if (!is.data.frame(data)) stop_arg("`data` must be a data frame, not %s.", describe(data))
  if (nrow(data) == fit$nobs) return(list(data = data, pad = identity))
  left_out <- fit$na.action
  if (nrow(data) == fit$nobs + length(left_out) && length(left_out)) {
    if (inherits(left_out, "exclude")) {
      return(list(data = data, pad = function(v) stats::napredict(left_out, v)))
    }
    return(list(data = data[-left_out, , drop = FALSE], pad = identity))
  }
  stop_arg("`data` must hold the %d rows of the fit%s, not %d.", fit$nobs,
           if (length(left_out)) sprintf(" (or %d with the rows it left out)",
                                         fit$nobs + length(left_out)) else "",
           nrow(data))
}

# The response of a formula fit evaluated in `newdata`, or NULL when the fit
# came from a matrix or `newdata` lacks the variables of the response.
new_response <- function(fit, newdata) {
  if (is.null(fit$terms)) return(NULL)
  response <- attr(fit$terms, "variables")[[attr(fit$terms, "response") + 1L]]
  if (!all(all.vars(response) %in% names(newdata))) return(NULL)
  eval(response, newdata, environment(fit$terms))
}
