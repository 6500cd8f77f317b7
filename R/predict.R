# Point estimates and predictions: coef(), predict(), fitted(), nobs(), and
# the design matrix of new data built the way the fit built its own.

#' Coefficients, predictions and fitted values of a fit
#'
#' `coef()` gives the posterior means of the coefficients on the original
#' scale, the intercept first. `predict()` applies them to new data (by
#' default, to the data of the fit), optionally with intervals from the
#' recorded draws; `fitted()` returns the values for the data of the fit.
#'
#' `interval = "credible"` gives an equal-tailed credible interval of the
#' mean response at each row (model-averaged over the recorded draws);
#' `interval = "prediction"` one of a new observation at that row, which adds
#' the fitted Student-t error (the draw's `nu` and error scale, each when it
#' was learnt, the fixed value otherwise) to every draw of the mean.
#' The error quantiles paired with the draws follow a fixed low-discrepancy
#' sequence, so prediction intervals are reproducible and `predict()` draws
#' no random numbers.
#'
#' @param object A fit returned by [mom_pt()].
#' @param newdata For a formula fit, a data frame with the predictors of the
#'   formula (factor levels and transformations are applied as in the fit);
#'   for a matrix fit, a matrix (or data frame) with the same columns as `x`.
#'   `NULL` (the default) predicts for the data of the fit.
#' @param interval `"none"` (the default), `"credible"` or `"prediction"`.
#' @param level Probability mass inside each interval, in (0, 1).
#' @param ... Unused.
#' With `na.action = na.exclude` in the fit, `fitted()` and `predict()`
#' without `newdata` are padded with `NA` for the rows left out, as
#' `residuals()` is.
#'
#' @return `coef()`: a named numeric vector. `fitted()`, and `predict()` with
#'   `interval = "none"`: a numeric vector with one value per row. `nobs()`:
#'   the number of observations the fit used. `predict()`
#'   with an interval: a matrix with columns `fit`, `lwr` and `upr`, as
#'   [stats::predict.lm()] returns.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' coef(fit)
#' new <- data.frame(Air.Flow = c(60, 70), Water.Temp = 20, Acid.Conc. = 85)
#' predict(fit, newdata = new)
#' predict(fit, newdata = new, interval = "prediction", level = 0.9)
#' @export
coef.mom_pt <- function(object, ...) object$coefficients

#' @rdname coef.mom_pt
#' @export
predict.mom_pt <- function(object, newdata = NULL, interval = c("none", "credible", "prediction"),
                           level = 0.95, ...) {
  check_no_dots(...)
  interval <- check_choice(interval, c("none", "credible", "prediction"), "interval")
  if (interval != "none") {
    interval_probs(level)
    require_draws(object, "Intervals")
  }
  x <- if (is.null(newdata)) object$x else new_design(object, newdata)
  if (is.null(newdata)) {
    fitted <- if (interval == "none") object$fitted.values else
      predict_intervals(object, x, interval, level)
    return(stats::napredict(object$na.action, fitted))
  }
  if (interval != "none") return(predict_intervals(object, x, interval, level))
  beta <- object$coefficients
  drop(beta[[1]] + x %*% beta[-1])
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
    values <- as.character(newdata[[name]])
    unseen <- setdiff(unique(values[!is.na(values)]), xlevels[[name]])
    if (length(unseen)) {
      stop_arg("`newdata` has %s %s of `%s` that the fit did not see (it knows %s).",
               plural(length(unseen), "level"), quote_names(unseen, "\""), name,
               quote_names(xlevels[[name]], "\""))
    }
  }
}
