# Transcription of src/sampler/prior.*: the MOM slab and spike terms, the
# coefficient's log prior, its inclusion probability, the odds and prior of a
# learnt inclusion probability, and the priors of the error scale and of the
# degrees of freedom.

# -1/2 log(2 pi), written as the correctly rounded double literal.
ORACLE_MOM_LOG_CONST <- -0.9189385332046727
stopifnot(sprintf("%.17g", ORACLE_MOM_LOG_CONST) == "-0.91893853320467267")

# Log MOM density: -Inf at b == 0 (either sign) without any logarithm; a NaN
# b takes the formula branch.
oracle_mom_log_density <- function(b, cfg) {
  if (!is.na(b) && b == 0) {
    return(-Inf)
  }
  log_abs_b <- log(abs(b))
  ((ORACLE_MOM_LOG_CONST - 3.0 * cfg$log_tau) + (log_abs_b + log_abs_b)) -
    ((0.5 * b) * b) / (cfg$tau * cfg$tau)
}

# log((1 - w) N(b; 0, spike_sd^2))
oracle_spike_log_term <- function(b, cfg) {
  suppressWarnings(dnorm(b, 0, cfg$spike_sd, log = TRUE)) + cfg$log1p_neg_w
}

# log(w MOM(b; tau))
oracle_slab_log_term <- function(b, cfg) {
  cfg$log_w + oracle_mom_log_density(b, cfg)
}

# Two-term log-sum-exp; a tie or s >= t takes the spike branch, anything
# involving NaN takes the slab branch.
oracle_coef_log_prior <- function(b, cfg) {
  s <- oracle_spike_log_term(b, cfg)
  t <- oracle_slab_log_term(b, cfg)
  if (!is.na(s) && !is.na(t) && s >= t) {
    s + log1p(exp(t - s))
  } else {
    t + log1p(exp(s - t))
  }
}

# Posterior slab probability of one coefficient value, from the log odds
# d = slab - spike; exp is only ever taken of a non-positive number.
oracle_inclusion_probability <- function(b, cfg) {
  s <- oracle_spike_log_term(b, cfg)
  t <- oracle_slab_log_term(b, cfg)
  d <- t - s
  if (!is.na(d) && d >= 0) {
    1.0 / (exp(-d) + 1.0)
  } else {
    e <- exp(d)
    e / (1.0 + e)
  }
}

# Whether b is in the model: slab term above spike term; NaN is out.
oracle_in_slab <- function(b, cfg) {
  s <- oracle_spike_log_term(b, cfg)
  t <- oracle_slab_log_term(b, cfg)
  !is.na(s) && !is.na(t) && t > s
}

# log(w) and log1p(-w) of w = 1 / (1 + exp(-logit_w)), named as cfg holds
# the call's: each is minus a softplus that takes exp of a non-positive number.
oracle_odds_from_logit <- function(logit_w) {
  softplus <- function(x) if (x > 0) x + log1p(exp(-x)) else log1p(exp(x))
  list(log_w = -softplus(-logit_w), log1p_neg_w = -softplus(logit_w))
}

# Log prior of logit(w) under a Beta(a, b) prior on w, the Jacobian included.
oracle_inclusion_log_prior <- function(odds, cfg) {
  cfg$inclusion_prior_a * odds$log_w + cfg$inclusion_prior_b * odds$log1p_neg_w
}

# Log prior of theta = log(sigma2): half-Cauchy on sigma times
# exp(-(floor / sigma)^2), theta's Jacobian included.
oracle_sigma2_log_prior <- function(theta, cfg) {
  (0.5 * theta - cfg$sigma_floor_sq * exp(-theta)) - log1p(exp(theta) * cfg$sigma_inv_scale_sq)
}

# Log prior of phi = log(nu - 1): the Gamma(shape, rate) density of nu on
# nu > 1, phi's Jacobian included.
oracle_nu_log_prior <- function(phi, nu, cfg) {
  ((cfg$nu_prior_shape - 1.0) * log(nu) - cfg$nu_prior_rate * nu) + phi
}
