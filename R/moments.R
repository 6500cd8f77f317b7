# Posterior second moments from the recorded draws: the covariance matrix of
# the coefficients (vcov()) and the posterior standard deviation of the mean
# response at given rows (predict()'s `se.fit`).

#' Posterior covariance matrix of the coefficients
#'
#' The sample covariance of the recorded coefficient draws of all runs, on
#' the original scale, intercept first (the intercept is a parameter of the
#' model with a flat prior, sampled with the slopes). Its
#' diagonal holds the squared posterior standard deviations, the
#' `std.error` of [tidy.mom_pt()]. Like the posterior means, it averages
#' over models: a predictor that is sometimes out contributes its draws from
#' the spike as well as those from the slab.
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
  draws <- as.matrix.mom_pt(object, what = "coefficients")
  # The centred draws' cross-products: stats::cov()'s covariance in less than
  # half its time (bench/vcov.R).
  centred <- sweep(draws, 2L, colMeans(draws), check.margin = FALSE)
  crossprod(centred) / (nrow(draws) - 1)
}

# Posterior standard deviation of the mean response at the rows of `x`. The
# mean of draw d is level_d + (x - x_center)' slopes_d, level_d being the
# draw's mean response at the predictors' means (y_center + y_scale times its
# intercept on the sampler's scale), so its variance is that of a linear
# combination of the draws of the level and the slopes, computed without the
# intercept's cancellation. With more rows than predictors their covariance
# is formed once (cheap in rows); otherwise each draw's combination is (cheap
# in predictors).
mean_sd <- function(fit, x) {
  slopes <- coefficient_draws_at(fit, seq_len(ncol(x)) + 1L)
  level <- fit$scaling$y_scale * unlist(fit$draws$intercept_draws)
  parts <- cbind(level, slopes)
  parts <- sweep(parts, 2L, colMeans(parts), check.margin = FALSE)
  design <- cbind(1, sweep(x, 2L, fit$scaling$x_center, check.margin = FALSE))
  draws <- nrow(parts)
  variance <- if (draws < 2) {
    rep(NA_real_, nrow(x))
  } else if (ncol(design) * (draws + nrow(x)) < nrow(x) * draws) {
    rowSums((design %*% crossprod(parts)) * design) / (draws - 1)
  } else {
    colSums(tcrossprod(parts, design)^2) / (draws - 1)
  }
  out <- sqrt(pmax(variance, 0))
  names(out) <- rownames(x)
  out
}
