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
#' the spike as well as those from the slab. It is computed on the fit's
#' `threads` threads (see [mom_pt()]), with the same result for any number of
#' them; from a single recorded draw every element is `NaN`.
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
  # The runs' draws stacked by the routine, as as.matrix() stacks them,
  # without the copy.
  draws_covariance(coefficient_draws_by_run(object), object$settings$threads)
}

# The sample covariance of the columns of `draws` (draws by quantities, or a
# list of such matrices with the same columns, stacked by rows as rbind()
# stacks them), named by the column names, on `threads` threads with the same
# result for any number of them (src/draws/covariance.cpp: 6.6 times as fast
# as the centred draws' cross-products on one thread with the reference BLAS,
# 13 on two; bench/vcov.R). From a single draw every element is NaN, as the
# centred draws' cross-products over 0 give.
draws_covariance <- function(draws, threads = 1L) {
  blocks <- if (is.matrix(draws)) list(draws) else draws
  if (!is.list(blocks) || !length(blocks) ||
        !all(vapply(blocks, function(b) is.matrix(b) && is.double(b), TRUE))) {
    stop_arg("`draws` must be a double matrix or a list of double matrices.")
  }
  columns <- vapply(blocks, ncol, 1L)
  if (any(columns != columns[[1]])) {
    stop_arg("The matrices of `draws` must have as many columns, not %s.",
             paste(unique(columns), collapse = " and "))
  }
  if (sum(vapply(blocks, nrow, 1L)) < 1L) stop_arg("`draws` must have at least one row.")
  threads <- check_count(threads, "threads", min = 1, max = max_threads)
  out <- column_covariance_cpp(blocks, threads)
  names <- colnames(blocks[[1]])
  if (!is.null(names)) dimnames(out) <- list(names, names)
  out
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
  design <- cbind(rep(1, nrow(x)), sweep(x, 2L, fit$scaling$x_center, check.margin = FALSE))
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
