# logLik() of a fit: the log-likelihood of the data at the posterior means of
# the parameters, with the posterior mean number of parameters in the model as
# its degrees of freedom, so that AIC() and BIC() give a rough comparison.

#' Log-likelihood at the posterior means
#'
#' The log-likelihood of the data at the posterior means of the parameters,
#' for a quick comparison with other fits of the same data (and so that
#' [AIC()] and [BIC()] work on a fit): the sum over observations of the
#' Student-t log-density, as in [log_lik()], of the residual from the
#' posterior mean intercept and coefficients (`coef(fit)`, each averaged over
#' the models, zero where a predictor is out), after the offset when the fit
#' has one, at the posterior mean of the error scale \eqn{\sigma} and of the
#' degrees of freedom \eqn{\nu} (their fixed values when `sigma2` or `nu`
#' were given).
#'
#' It is not a Bayesian measure of fit. The posterior means average over
#' models, so they are the parameters of no single model of the posterior,
#' and the number of parameters is itself uncertain: the `df` attribute is
#' the posterior mean number of parameters in the model, \eqn{1 +
#' \sum_j \pi_j} (the intercept and each predictor's inclusion probability
#' \eqn{\pi_j}), plus 1 for the error scale when it was learnt and 1 for the
#' degrees of freedom when they were learnt. AIC and BIC computed from it
#' are heuristics, not the criteria of a maximum-likelihood fit. To compare
#' models in a Bayesian way use leave-one-out cross-validation,
#' `loo::loo(fit)` (see [log_lik()]), which averages the likelihood over the
#' posterior instead of evaluating it at one point.
#'
#' @param object A fit returned by [mom_pt()].
#' @param ... Unused.
#' @return An object of class `"logLik"`: the log-likelihood, with
#'   attributes `df` (as above, not a whole number) and `nobs` (the number of
#'   observations the fit used).
#' @seealso [log_lik()] and `loo::loo()` for the pointwise log-likelihood of
#'   every draw and cross-validation.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' logLik(fit)
#' AIC(fit)
#' @importFrom stats logLik
#' @export
logLik.mom_pt <- function(object, ...) {
  check_no_dots(...)
  residuals <- object$y - mean_fit(object, object$x, object$offset)
  sigma <- sigma_estimate(object)
  nu <- mean(nu_draws(object))
  s <- object$settings
  structure(sum(student_t_log_density(residuals, sigma, nu)),
            df = 1 + sum(object$inclusion) + s$learn_sigma2 + s$learn_nu,
            nobs = nobs.mom_pt(object), class = "logLik")
}
