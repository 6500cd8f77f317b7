# Rao-Blackwellised inclusion probabilities: at each recorded draw, each
# coefficient's probability of the slab given every other coefficient, with
# its own value integrated out, in place of its probability given its value.

# Student-t errors are normal errors with a precision weight lambda_i per
# observation, lambda_i ~ Gamma(nu / 2, rate nu / 2); given the residuals r_i,
# lambda_i ~ Gamma((nu + 1) / 2, rate (nu + r_i^2 / sigma2) / 2). Drawn so at a
# recorded draw, the weights and the draw are one draw of the joint posterior,
# and given them the likelihood of coefficient j is normal in its value b:
# exp((T b - S b^2 / 2) / sigma2), with S = sum lambda_i x_ij^2 and
# T = sum lambda_i x_ij (r_i + x_ij b_j). Its integral against the normal spike
# and against the MOM slab is closed-form (the marginal likelihoods of the
# informed moves, exact here), so the slab's probability given the rest is
# too; its mean over the draws estimates the same inclusion probability as the
# mean of the probabilities given the value. Neither conditions on more than
# the other, so which varies less depends on the design; given the rest
# varied less on every design of bench/conditional-inclusion.R, by most where
# many predictors are rarely in and the data, not a neighbour, decide them.

# One run's conditional inclusion probabilities, a draws x p matrix, from its
# recorded coefficients (internal scale) and whatever of the intercept, the
# error scale, the prior inclusion and nu it learnt; NULL when the
# coefficients were not recorded.
# Each draw's weights come from a stream of their own (MRG32k3a), seeded from
# six of the session's uniforms draw by draw, so that they are drawn on every
# thread and the results depend on the session's seed alone.
conditional_inclusion_draws <- function(run, x, y, s) {
  beta <- run$beta_draws[[1L]]
  if (is.null(beta)) return(NULL)
  per_draw <- function(recorded, fixed) {
    if (is.null(recorded)) rep(as.double(fixed), nrow(beta)) else recorded[[1L]]
  }
  slab_given_rest_cpp(x, y, beta, per_draw(run$intercept_draws, 0),
                      per_draw(run$sigma2_draws, s$sigma2),
                      per_draw(run$prior_inclusion_draws, s$prior_inclusion),
                      per_draw(run$nu_draws, s$nu), s$spike_sd, s$tau, s$threads)
}
