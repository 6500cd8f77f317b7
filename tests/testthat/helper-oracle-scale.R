# Transcription of src/sampler/scale.*: the update of a chain's error scale (its
# step adapts as every random-walk move's, helper-oracle-random_walk_move.R).

# Random-walk Metropolis update of chain k's log(sigma2): a normal, and a
# uniform only when the proposed log posterior is finite.
oracle_update_scale <- function(st, cfg, k) {
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  theta <- st$log_sigma2[k] + oracle_draw_normal(st$sigma_step[k] * s)
  constants <- oracle_scale_constants(theta, cfg)
  loglik <- oracle_loglik_sum(st$resid[seq_len(cfg$n), k], modifyList(cfg, constants))
  sigma_logprior <- oracle_sigma2_log_prior(theta, cfg)
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, st$logprior[k], sigma_logprior)
  accepted <- oracle_tempered_accept(cfg, k, logpost, loglik, st$logpost[k], st$loglik[k])
  if (accepted) {
    st$log_sigma2[k] <- theta
    st$sigma_logprior[k] <- sigma_logprior
    oracle_commit_error_model(st, k, constants, loglik, logpost)
  }
  oracle_count_hyper_update(st, cfg, "sigma", k, accepted)
  invisible(st)
}

# What accepting a proposed error model (error scale or tails) changes in
# chain k, whichever of its parameters was proposed.
oracle_commit_error_model <- function(st, k, constants, loglik, logpost) {
  st$t_log_const[k] <- constants$t_log_const
  st$t_inv_nu_sigma2[k] <- constants$t_inv_nu_sigma2
  st$loglik[k] <- loglik
  st$logpost[k] <- logpost
  invisible(st)
}

# Counts chain k's update of a hyperparameter (`name`: "sigma", "nu",
# "inclusion"): in the batch that adapts its step during burn-in, in the
# acceptance rate after.
oracle_count_hyper_update <- function(st, cfg, name, k, accepted) {
  counters <- if (st$t <= cfg$burn_in) c("_batch_attempts", "_batch_accepts") else
    c("_attempts", "_accepts")
  attempts <- paste0(name, counters[1])
  accepts <- paste0(name, counters[2])
  st[[attempts]][k] <- st[[attempts]][k] + 1
  if (accepted) st[[accepts]][k] <- st[[accepts]][k] + 1
  invisible(st)
}
