# The pointwise log-likelihood of the recorded draws (the log_lik() generic
# and its method, also registered for rstantools' generic), and approximate
# leave-one-out cross-validation through the loo package.

#' Pointwise log-likelihood and leave-one-out cross-validation
#'
#' `log_lik()` evaluates the model's likelihood of every observation at every
#' recorded draw: the Student-t density with `nu` degrees of freedom (normal
#' for `nu = Inf`) of the residual \eqn{y_i - \alpha - x_i^\top\beta} at scale
#' \eqn{\sigma}, on the original scale of the response, with the draw's
#' intercept, coefficients and error scale (the fixed one when `sigma2` was
#' given), after the offset when the fit has one.
#'
#' `loo::loo()` on a fit computes Pareto-smoothed importance-sampling
#' leave-one-out cross-validation from that matrix ([loo::loo()]), with the
#' relative effective sample sizes of the draws computed by
#' [loo::relative_eff()] with each run as a chain. Its result compares with
#' those of other models, of tevka or of brms, rstanarm and others, through
#' [loo::loo_compare()]: the intercept is a parameter of the model, as in
#' those packages.
#'
#' The matrix has one row per recorded draw (all runs, stacked in order) and
#' one column per observation, the layout of rstanarm's and brms's
#' `log_lik()` that the loo package expects. It takes 8 bytes per
#' observation and draw: 64 MB for 1000 observations and 4 runs of 2000
#' recorded draws; `loo()` needs about twice as much again while it works.
#' Both need the coefficient draws (`keep_draws = TRUE`, the default).
#'
#' `log_lik()` is a generic of this package, with the same arguments as
#' rstantools' generic, and the method is registered for that one as well,
#' so `log_lik(fit)` works whichever of tevka, brms, rstanarm or rstantools
#' was attached last.
#'
#' @param object,x A fit returned by [mom_pt()].
#' @param r_eff For `loo()`: the relative effective sample sizes, one per
#'   observation; `NULL` (the default) computes them as above.
#' @param cores For `loo()`: cores used by the loo package.
#' @param ... For `log_lik()`, unused. For `loo()`, passed to the loo
#'   package's matrix method (e.g. `save_psis = TRUE`).
#' @return `log_lik()`: a numeric matrix, draws by observations. `loo()`: an
#'   object of class `"psis_loo"` (see [loo::loo()]).
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' dim(log_lik(fit))
#' if (requireNamespace("loo", quietly = TRUE)) {
#'   loo::loo(fit)
#' }
#' @export
log_lik <- function(object, ...) UseMethod("log_lik")

#' @rdname log_lik
#' @export
#' @rawNamespace S3method(rstantools::log_lik, mom_pt)
log_lik.mom_pt <- function(object, ...) {
  check_no_dots(...)
  require_draws(object, "log_lik()")
  design <- cbind(1, object$x)
  y <- modelled_response(object)
  sigma <- error_scale_draws(object)
  nu <- nu_draws(object)
  by_run <- coefficient_draws_by_run(object)
  out <- matrix(NA_real_, length(sigma), length(y),
                dimnames = list(NULL, names(object$fitted.values)))
  first <- 0L
  for (coefficients in by_run) {
    rows <- first + seq_len(nrow(coefficients))
    residuals <- sweep(-tcrossprod(coefficients, design), 2L, y, "+", check.margin = FALSE)
    out[rows, ] <- student_t_log_density(residuals, sigma[rows], nu[rows])
    first <- first + nrow(coefficients)
  }
  out
}

#' @rdname log_lik
#' @exportS3Method loo::loo
loo.mom_pt <- function(x, ..., r_eff = NULL, # nolint: object_name_linter.
                       cores = getOption("mc.cores", 1)) {
  if (!requireNamespace("loo", quietly = TRUE)) {
    stop_tevka("The loo package is needed for loo(); install it with install.packages(\"loo\").")
  }
  runs <- vapply(x$draws$pip_draws, nrow, 0L)
  # loo's effective sample sizes need a few draws in every run.
  if (is.null(r_eff) && min(runs) < 4) {
    stop_arg("loo() needs at least 4 recorded draws in every run, and this fit has %d: refit with a larger `n_iter` (or `n_iter - burn_in`), or give `r_eff`.", # nolint: line_length_linter.
             min(runs))
  }
  log_likelihood <- log_lik.mom_pt(x)
  if (is.null(r_eff)) {
    # Each column's effective sample size does not change when the column is
    # scaled, so the likelihoods are taken relative to their largest, which
    # keeps observations far in the tails from underflowing to 0.
    relative <- exp(sweep(log_likelihood, 2L, apply(log_likelihood, 2L, max), "-",
                          check.margin = FALSE))
    r_eff <- loo::relative_eff(relative, chain_id = rep(seq_along(runs), runs), cores = cores)
  }
  loo::loo(log_likelihood, r_eff = r_eff, cores = cores, ...)
}

# The log-density of the errors `residuals` under the model: Student-t with
# `nu` degrees of freedom (normal for Inf) at scale `sigma`, for every draw
# (one row of `residuals` per draw) or at the posterior means (logLik()).
student_t_log_density <- function(residuals, sigma, nu) {
  stats::dt(residuals / sigma, df = nu, log = TRUE) - log(sigma)
}
