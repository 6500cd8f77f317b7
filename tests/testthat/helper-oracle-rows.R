# Transcription of src/sampler/rows.*: the Student-t term of a residual, the
# log-likelihood sum, and the term constants of degrees of freedom and of an
# error scale.

# Student-t log density of residuals (vectorised; each element evaluated as
# r*r, times 1/(nu sigma2), log1p, times (1+nu)/2, subtracted from the
# constant). Normal errors: r*r times 1/(2 sigma2), subtracted from the
# normal constant.
oracle_obs_loglik <- function(r, cfg) {
  if (isTRUE(cfg$normal_errors)) {
    return(cfg$t_log_const - cfg$t_exponent * ((r * r) * cfg$t_inv_nu_sigma2))
  }
  cfg$t_log_const -
    cfg$t_exponent * suppressWarnings(log1p((r * r) * cfg$t_inv_nu_sigma2))
}

# Log-likelihood sum over a residual column: the terms are added in
# increasing i in an extended-precision accumulator and rounded once, which
# is exactly what R's sum() does for a double vector (0 for no terms).
oracle_loglik_sum <- function(r, cfg) {
  sum(oracle_obs_loglik(r, cfg))
}

# The Student-t (or normal) constants of sigma2 = exp(theta), at cfg's nu.
oracle_scale_constants <- function(theta, cfg) oracle_error_constants(exp(theta), cfg)

# The constants of nu: the exponent, the lgamma difference (the C library's
# lgamma) and the informed weights' scale.
oracle_tail_constants <- function(nu) {
  list(nu = nu, t_exponent = (1.0 + nu) * 0.5, t_lgamma_diff = c_t_lgamma_diff(nu),
       weight_scale = (nu + 1.0) / nu)
}

# The Student-t (or normal) constants of sigma2, at cfg's nu.
oracle_error_constants <- function(sigma2, cfg) {
  if (isTRUE(cfg$normal_errors)) {
    return(list(t_inv_nu_sigma2 = 0.5 / sigma2,
                t_log_const = ORACLE_MOM_LOG_CONST - 0.5 * log(sigma2)))
  }
  list(t_inv_nu_sigma2 = 1 / (cfg$nu * sigma2),
       t_log_const = cfg$t_lgamma_diff - 0.5 * log((cfg$nu * 3.141592653589793) * sigma2))
}
