# Point estimates and predictions: coef(), predict(), fitted(), nobs(), and
# the design matrix of new data built the way the fit built its own.

#' Coefficients, predictions and fitted values of a fit
#'
#' `coef()` gives the posterior means of the coefficients on the original
#' scale, the intercept first. `predict()` applies them to new data (by
#' default, to the data of the fit), optionally with intervals and standard
#' errors from the recorded draws; `fitted()` returns the values for the data
#' of the fit.
#'
#' `interval = "credible"` gives an equal-tailed credible interval of the
#' mean response at each row (model-averaged over the recorded draws: the
#' quantiles of \eqn{\alpha + x^\top\beta} across draws);
#' `interval = "confidence"`, the name [stats::predict.lm()] uses, gives the
#' same interval.
#' `interval = "prediction"` gives one of a new observation at that row, which
#' adds the fitted Student-t error (the draw's `nu` and error scale, each when
#' it was learnt, the fixed value otherwise) to every draw of the mean.
#' The error quantiles paired with the draws follow a fixed low-discrepancy
#' sequence, so prediction intervals are reproducible and `predict()` draws
#' no random numbers.
#'
#' `se.fit = TRUE` adds the posterior standard deviation of the mean response
#' at each row, in the layout of [stats::predict.lm()]. Its `df` and
#' `residual.scale` describe the error of a new observation, which is
#' `residual.scale` times a Student-t variable with `df` degrees of freedom:
#' `df` is `nu` (`Inf` for normal errors) and `residual.scale` the error
#' scale in units of the response (its posterior mean when it was learnt).
#' The posterior is not Student-t around the fit, so the intervals come from
#' the draws' quantiles, not from `fit +/- qt(., df) * se.fit`. With learnt
#' degrees of freedom (`nu = NULL`) `df` is their posterior mean; prediction
#' intervals use each draw's own.
#'
#' Credible intervals of the mean and `se.fit` take the level as fixed: the
#' sampler's model has no intercept and is fitted to the centred response,
#' so the intercept of every draw is the response's mean minus the
#' predictors' means times the draw's slopes. The uncertainty of the overall
#' level (about \eqn{\sigma/\sqrt{n}}) is therefore not in them: at the
#' predictors' means the credible interval of the mean has no width and
#' `se.fit` is 0.
#'
#' @param object A fit returned by [mom_pt()].
#' @param newdata For a formula fit, a data frame with the predictors of the
#'   formula (factor levels and transformations are applied as in the fit);
#'   for a matrix fit, a matrix (or data frame) with the same columns as `x`.
#'   `NULL` (the default) predicts for the data of the fit.
#' @param interval `"none"` (the default), `"credible"` (or its synonym
#'   `"confidence"`) or `"prediction"`.
#' @param level Probability mass inside each interval, in (0, 1).
#' @param se.fit Also return the posterior standard deviations of the mean
#'   response? Default `FALSE`.
#' @param ... Unused.
#' With `na.action = na.exclude` in the fit, `fitted()` and `predict()`
#' without `newdata` are padded with `NA` for the rows left out, as
#' `residuals()` is.
#'
#' @return `coef()`: a named numeric vector. `fitted()`, and `predict()` with
#'   `interval = "none"`: a numeric vector with one value per row. `nobs()`:
#'   the number of observations the fit used. `predict()`
#'   with an interval: a matrix with columns `fit`, `lwr` and `upr`, as
#'   [stats::predict.lm()] returns. With `se.fit = TRUE`, `predict()` returns
#'   a list as [stats::predict.lm()] does: `fit` (the vector or matrix
#'   above), `se.fit` (the posterior standard deviations of the mean), `df`
#'   and `residual.scale` (see Details). Intervals and standard errors need
#'   the draws (`keep_draws = TRUE`, the default).
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' coef(fit)
#' new <- data.frame(Air.Flow = c(60, 70), Water.Temp = 20, Acid.Conc. = 85)
#' predict(fit, newdata = new)
#' predict(fit, newdata = new, interval = "prediction", level = 0.9)
#' predict(fit, newdata = new, interval = "confidence", se.fit = TRUE)
#' @export
coef.mom_pt <- function(object, ...) object$coefficients

#' @rdname coef.mom_pt
#' @export
predict.mom_pt <- function(object, newdata = NULL,
                           interval = c("none", "credible", "confidence", "prediction"),
                           level = 0.95, se.fit = FALSE, ...) {
  check_no_dots(...)
  interval <- check_choice(interval, c("none", "credible", "confidence", "prediction"),
                           "interval")
  check_flag(se.fit, "se.fit")
  interval_probs(level)
  if (interval != "none") require_draws(object, "Intervals")
  if (se.fit) require_draws(object, "Standard errors")
  x <- if (is.null(newdata)) object$x else new_design(object, newdata)
  fit <- if (interval != "none") {
    predict_intervals(object, x, interval, level)
  } else if (is.null(newdata)) {
    object$fitted.values
  } else {
    mean_fit(object, x)
  }
  pad <- function(values) {
    if (is.null(newdata)) stats::napredict(object$na.action, values) else values
  }
  if (!se.fit) return(pad(fit))
  list(fit = pad(fit), se.fit = pad(mean_sd(object, x)), df = mean(nu_draws(object)),
       residual.scale = sigma_estimate(object))
}

#' @rdname coef.mom_pt
#' @export
fitted.mom_pt <- function(object, ...) stats::napredict(object$na.action, object$fitted.values)

#' @rdname coef.mom_pt
#' @export
nobs.mom_pt <- function(object, ...) object$nobs

# The design matrix of new data, built the way the fit built its own.
new_design <- function(object, newdata) {
  predictors <- names(object$inclusion)
  if (!is.null(object$terms)) {
    terms <- stats::delete.response(object$terms)
    check_new_frame(newdata, terms, object$xlevels)
    frame <- stats::model.frame(terms, newdata, na.action = stats::na.pass,
                                xlev = object$xlevels)
    x <- stats::model.matrix(terms, frame, contrasts.arg = object$contrasts)
    return(x[, predictors, drop = FALSE])
  }
  x <- as_design_matrix(newdata, "newdata", allow_missing = TRUE)
  if (ncol(x) != length(predictors)) {
    stop_arg("`newdata` must have %d columns like the data of the fit, not %d.",
             length(predictors), ncol(x))
  }
  if (!is.null(colnames(newdata)) && all(predictors %in% colnames(x))) {
    x <- x[, predictors, drop = FALSE]
  }
  x
}

# The posterior-mean fit at the rows of the design `x`.
mean_fit <- function(fit, x) {
  beta <- fit$coefficients
  drop(beta[[1]] + x %*% beta[-1])
}

# newdata must hold every variable of the formula's right-hand side, and its
# factors only levels the fit has seen.
check_new_frame <- function(newdata, terms, xlevels) {
  if (!is.data.frame(newdata) && !is.list(newdata)) {
    stop_arg("`newdata` must be a data frame, not %s.", describe(newdata))
  }
  missing <- setdiff(all.vars(terms), names(newdata))
  if (length(missing)) {
    stop_arg("`newdata` lacks the %s %s.", plural(length(missing), "predictor"),
             quote_names(missing))
  }
  for (name in intersect(names(xlevels), names(newdata))) {
    if (is.numeric(newdata[[name]])) {
      stop_arg("`newdata`'s `%s` is numeric, but it was a factor in the fit: give it as a factor or as text (its levels are %s).", # nolint: line_length_linter.
               name, quote_names(xlevels[[name]], "\""))
    }
    values <- as.character(newdata[[name]])
    unseen <- setdiff(unique(values[!is.na(values)]), xlevels[[name]])
    if (length(unseen)) {
      stop_arg("`newdata` has %s %s of `%s` that the fit did not see (it knows %s).",
               plural(length(unseen), "level"), quote_names(unseen, "\""), name,
               quote_names(xlevels[[name]], "\""))
    }
  }
}
