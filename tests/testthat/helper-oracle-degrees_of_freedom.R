# Transcription of src/sampler/degrees_of_freedom.*: the update of a chain's
# learnt degrees of freedom (its step adapts as every random-walk move's).

# The step every chain starts a run with.
ORACLE_NU_INITIAL_STEP <- 2.4 * 0.4

# Random-walk Metropolis update of chain k's log(nu - 1): a normal, and a
# uniform only when the proposed log posterior is finite. cfg carries chain
# k's nu constants; the terms are evaluated afresh at the chain's residuals
# and error scale (the call's own sigma2 while the scale is fixed).
oracle_update_nu <- function(st, cfg, k) {
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  phi <- st$log_nu_excess[k] + oracle_draw_normal(st$nu_step[k] * s)
  nu <- 1.0 + exp(phi)
  tail <- oracle_tail_constants(nu)
  proposed_cfg <- modifyList(cfg, tail)
  sigma2 <- if (cfg$learn_sigma2) exp(st$log_sigma2[k]) else cfg$sigma2
  constants <- oracle_error_constants(sigma2, proposed_cfg)
  loglik <- oracle_loglik_sum(st$resid[seq_len(cfg$n), k], modifyList(proposed_cfg, constants))
  nu_logprior <- oracle_nu_log_prior(phi, nu, cfg)
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, st$logprior[k], nu_logprior = nu_logprior)
  accepted <- oracle_tempered_accept(cfg, k, logpost, loglik, st$logpost[k], st$loglik[k])
  if (accepted) {
    st$log_nu_excess[k] <- phi
    st$nu[k] <- nu
    st$t_exponent[k] <- tail$t_exponent
    st$t_lgamma_diff[k] <- tail$t_lgamma_diff
    st$weight_scale[k] <- tail$weight_scale
    st$nu_logprior[k] <- nu_logprior
    oracle_commit_error_model(st, k, constants, loglik, logpost)
  }
  oracle_count_hyper_update(st, cfg, "nu", k, accepted)
  invisible(st)
}

oracle_summarise_nu <- function(st, cfg, res, r) {
  for (k in seq_len(cfg$K)) {
    res$nu_acceptance[r, k] <- oracle_rate_or_na(st$nu_accepts[k], st$nu_attempts[k])
  }
  invisible(res)
}
