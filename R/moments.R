# Posterior second moments from the recorded draws: the covariance matrix of
# the coefficients (vcov()) and the posterior standard deviation of the mean
# response at given rows (predict()'s `se.fit`).

#' Posterior covariance matrix of the coefficients
#'
#' The sample covariance of the recorded coefficient draws of all runs, on
#' the original scale, intercept first: the intercept of every draw follows
#' from the means, as for [coef.mom_pt()] and [confint.mom_pt()]. Its
#' diagonal holds the squared posterior standard deviations, the
#' `std.error` of [tidy.mom_pt()]. Like the posterior means, it averages
#' over models: a predictor that is sometimes out contributes its draws from
#' the spike as well as those from the slab.
#'
#' The level is fixed, as in every interval and standard deviation of the
#' package's: the sampler's model has no intercept and is fitted to the
#' centred response, so the intercept of every draw is the response's mean
#' minus the predictors' means times the draw's slopes. The uncertainty of
#' the overall level (about \eqn{\sigma/\sqrt{n}}) is therefore not in
#' these figures: they reflect the slopes only, and at the predictors' means
#' the interval of the mean response has no width.
#'
#' @param object A fit returned by [mom_pt()] with its draws kept
#'   (`keep_draws = TRUE`, the default).
#' @param ... Unused.
#' @return A symmetric matrix with one row and one column per coefficient,
#'   named as [coef.mom_pt()] names them.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' vcov(fit)
#' sqrt(diag(vcov(fit)))
#' @export
vcov.mom_pt <- function(object, ...) {
  check_no_dots(...)
  require_draws(object, "The covariance matrix")
  stats::cov(as.matrix.mom_pt(object, what = "coefficients"))
}

# Posterior standard deviation of the mean response at the rows of `x`. The
# mean of draw d is y_center + (x - x_center)' slopes_d, so its variance is
# that of the centred linear combination of the slope draws, computed
# without the intercept's cancellation. With more rows than predictors the
# slopes' covariance is formed once (cheap in rows); otherwise each draw's
# combination is (cheap in predictors).
mean_sd <- function(fit, x) {
  p <- ncol(x)
  slopes <- coefficient_draws_at(fit, seq_len(p) + 1L)
  slopes <- sweep(slopes, 2L, colMeans(slopes), check.margin = FALSE)
  centred <- sweep(x, 2L, fit$scaling$x_center, check.margin = FALSE)
  draws <- nrow(slopes)
  variance <- if (draws < 2) {
    rep(NA_real_, nrow(x))
  } else if (p * (draws + nrow(x)) < nrow(x) * draws) {
    rowSums((centred %*% crossprod(slopes)) * centred) / (draws - 1)
  } else {
    colSums(tcrossprod(slopes, centred)^2) / (draws - 1)
  }
  out <- sqrt(pmax(variance, 0))
  names(out) <- rownames(x)
  out
}
