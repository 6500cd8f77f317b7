# Transcription of src/sampler/rows.*: the Student-t term of a residual, the
# log-likelihood sum, and the term constants of an error scale.

# Student-t log density of residuals (vectorised; each element evaluated as
# r*r, times 1/(nu sigma2), log1p, times (1+nu)/2, subtracted from the
# constant).
oracle_obs_loglik <- function(r, cfg) {
  cfg$t_log_const -
    cfg$t_exponent * suppressWarnings(log1p((r * r) * cfg$t_inv_nu_sigma2))
}

# Log-likelihood sum over a residual column: the terms are added in
# increasing i in an extended-precision accumulator and rounded once, which
# is exactly what R's sum() does for a double vector (0 for no terms).
oracle_loglik_sum <- function(r, cfg) {
  sum(oracle_obs_loglik(r, cfg))
}

# The Student-t constants of sigma2 = exp(theta).
oracle_scale_constants <- function(theta, cfg) {
  sigma2 <- exp(theta)
  list(t_inv_nu_sigma2 = 1 / (cfg$nu * sigma2),
       t_log_const = cfg$t_lgamma_diff - 0.5 * log((cfg$nu * 3.141592653589793) * sigma2))
}
