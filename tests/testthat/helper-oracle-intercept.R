# Transcription of src/sampler/intercept.* (and the intercept's prior in
# config.h): the update of a chain's intercept (its step adapts as every
# random-walk move's).

# The intercept's normal log prior, of sd intercept_prior_sd.
oracle_intercept_log_prior <- function(a, cfg) {
  z <- a / cfg$intercept_prior_sd
  -((0.5 * z) * z) - cfg$intercept_log_norm
}

# Every chain starts a run with its intercept at 0, its residuals y - X beta,
# its log posterior gaining the intercept's prior (after every other prior),
# and the step 2.4 sqrt(sigma2 / n).
oracle_init_intercept <- function(st, cfg) {
  st$intercept <- numeric(cfg$K)
  st$intercept_logprior <- rep(oracle_intercept_log_prior(0, cfg), cfg$K)
  st$logpost <- st$logpost + st$intercept_logprior
  st$intercept_step <- rep(2.4 * sqrt(cfg$sigma2 / max(cfg$n, 1)), cfg$K)
  st$intercept_accepts <- numeric(cfg$K)
  st$intercept_attempts <- numeric(cfg$K)
  st$intercept_batch_accepts <- numeric(cfg$K)
  st$intercept_batch_attempts <- numeric(cfg$K)
  st$intercept_draws <- numeric(cfg$n_saved)
  invisible(st)
}

# Random-walk Metropolis update of chain k's intercept: a normal, and a
# uniform only when the proposed log posterior is finite. Every residual
# moves by the change, as for a coefficient of a column of ones.
oracle_update_intercept <- function(st, cfg, k) {
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  proposed <- st$intercept[k] + oracle_draw_normal(st$intercept_step[k] * s)
  delta <- proposed - st$intercept[k]
  resid <- st$resid[seq_len(cfg$n), k] - 1.0 * delta
  loglik <- oracle_loglik_sum(resid, cfg)
  intercept_logprior <- oracle_intercept_log_prior(proposed, cfg)
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, st$logprior[k],
                                  intercept_logprior = intercept_logprior)
  accepted <- oracle_tempered_accept(cfg, k, logpost, loglik, st$logpost[k], st$loglik[k])
  if (accepted) {
    st$intercept[k] <- proposed
    st$intercept_logprior[k] <- intercept_logprior
    st$resid[seq_len(cfg$n), k] <- resid
    st$loglik[k] <- loglik
    st$logpost[k] <- logpost
  }
  oracle_count_hyper_update(st, cfg, "intercept", k, accepted)
  invisible(st)
}

oracle_summarise_intercept <- function(st, cfg, res, r) {
  for (k in seq_len(cfg$K)) {
    res$intercept_acceptance[r, k] <-
      oracle_rate_or_na(st$intercept_accepts[k], st$intercept_attempts[k])
  }
  invisible(res)
}
