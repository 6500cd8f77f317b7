# Credible and prediction intervals from the recorded draws: equal-tailed
# quantiles of the model-averaged coefficients, of the mean response, and of a
# new observation under the fitted Student-t error model.

# Quantiles of every column of `m` (R's default definition, type 7): a probs
# by columns matrix, NA for a column with missing values.
column_quantiles <- function(m, probs) {
  if (!is.double(m)) storage.mode(m) <- "double"
  column_quantiles_cpp(m, as.double(probs))
}

# Column names in the style of stats::confint, e.g. "2.5 %" and "97.5 %".
percent_labels <- function(probs) {
  paste(format(100 * probs, trim = TRUE, scientific = FALSE, digits = 3), "%")
}

# The probabilities of an equal-tailed interval holding `level`; `name` is the
# argument that gave it.
interval_probs <- function(level, name = "level") {
  check_open_unit(level, name)
  c((1 - level) / 2, (1 + level) / 2)
}

#' Credible intervals of the coefficients
#'
#' Equal-tailed, model-averaged posterior intervals: the quantiles of each
#' coefficient's recorded draws on the original scale, over all runs, the
#' intercept's included. A predictor that is
#' sometimes out contributes draws from the spike as well as draws of its
#' effect when in (the slab). The spike is a narrow normal, not a point mass:
#' on the original scale its width is `spike_sd * s / sd(x)`, with `s` the
#' response's standard deviation without its outliers (see [mom_pt()]), which
#' is wide for a predictor measured in small units, and the likelihood moves the
#' coefficient within it. So an interval that excludes zero does not by
#' itself mean the predictor is in: read it with the inclusion probability
#' (see "What the numbers mean" in [mom_pt()]).
#'
#' @param object A fit returned by [mom_pt()] with its draws kept
#'   (`keep_draws = TRUE`, the default).
#' @param parm Coefficients to report, by name or position; all of them
#'   (intercept first) by default.
#' @param level Probability mass inside each interval, in (0, 1).
#' @param ... Unused.
#' @return A matrix in the layout of [stats::confint()]: one row per
#'   coefficient, columns such as `"2.5 %"` and `"97.5 %"`.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' confint(fit)
#' confint(fit, "Air.Flow", level = 0.9)
#' @export
confint.mom_pt <- function(object, parm, level = 0.95, ...) {
  check_no_dots(...)
  probs <- interval_probs(level)
  require_draws(object, "Credible intervals")
  names <- c("(Intercept)", names(object$inclusion))
  positions <- if (missing(parm)) seq_along(names) else select_coefficients(parm, names)
  draws <- coefficient_draws_at(object, positions)
  out <- t(column_quantiles(draws, probs))
  dimnames(out) <- list(colnames(draws), percent_labels(probs))
  out
}

# Positions of `parm` (names or numbers) among `names`, with a clear error.
select_coefficients <- function(parm, names) {
  positions <- if (is.character(parm)) match(parm, names) else parm
  if (!is.numeric(positions) || !length(positions) || anyNA(positions) ||
      any(positions < 1 | positions > length(names) | positions != round(positions))) {
    stop_arg("`parm` must name or number coefficients of the fit (%s).", quote_some_names(names))
  }
  positions
}

# One error quantile per draw, on the original scale, at that draw's error
# scale and degrees of freedom (each learnt, or fixed). The probabilities
# follow the golden-ratio sequence, which spreads them evenly over (0, 1) in
# any stretch of draws; paired with the posterior draws they sample the
# predictive distribution without touching R's generator.
error_quantiles <- function(fit, draws) {
  golden <- (sqrt(5) - 1) / 2
  u <- (seq_len(draws) * golden) %% 1
  stats::qt(u, df = nu_draws(fit)) * error_scale_draws(fit)
}

# fit, lwr and upr for the rows of `x`, shifted by their `offset`.
predict_intervals <- function(fit, x, interval, level, offset = NULL) {
  probs <- interval_probs(level)
  coefficients <- as.matrix.mom_pt(fit, what = "coefficients")
  noise <- if (interval == "prediction") error_quantiles(fit, nrow(coefficients)) else
    numeric(nrow(coefficients))
  storage.mode(x) <- "double"
  bounds <- predictor_quantiles_cpp(coefficients, x, noise, probs)
  out <- cbind(fit = mean_fit(fit, x), lwr = bounds[1, ], upr = bounds[2, ])
  if (!is.null(offset)) out <- out + offset
  rownames(out) <- rownames(x)
  out
}
