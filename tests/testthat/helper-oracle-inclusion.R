# Transcription of src/sampler/inclusion.*: the update of a chain's learnt
# prior inclusion probability (its step adapts as every random-walk move's).

# The step every chain starts a run with: 2.4 / sqrt(max(1, a + p w)) at the
# call's w.
oracle_initial_inclusion_step <- function(cfg) {
  expected_in <- cfg$p * exp(cfg$log_w)
  2.4 / sqrt(max(1, cfg$inclusion_prior_a + expected_in))
}

# Random-walk Metropolis update of chain k's logit(w): a normal, and a uniform
# only when the proposed log posterior is finite. The p log priors are
# evaluated afresh and summed in increasing j; the likelihood is unchanged.
oracle_update_inclusion <- function(st, cfg, k) {
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  logit_w <- st$logit_w[k] + oracle_draw_normal(st$inclusion_step[k] * s)
  odds <- oracle_odds_from_logit(logit_w)
  proposed_cfg <- modifyList(cfg, odds)
  coef_logprior <- numeric(cfg$p)
  logprior <- 0.0
  for (j in seq_len(cfg$p)) {
    coef_logprior[j] <- oracle_coef_log_prior(st$beta[k, j], proposed_cfg)
    logprior <- logprior + coef_logprior[j]
  }
  inclusion_logprior <- oracle_inclusion_log_prior(odds, cfg)
  logpost <- oracle_chain_logpost(st, cfg, k, st$loglik[k], logprior,
                                  inclusion_logprior = inclusion_logprior)
  accepted <- oracle_tempered_accept(cfg, k, logpost, st$loglik[k], st$logpost[k], st$loglik[k])
  if (accepted) {
    st$logit_w[k] <- logit_w
    st$log_w[k] <- odds$log_w
    st$log1p_neg_w[k] <- odds$log1p_neg_w
    st$coef_logprior[k, ] <- coef_logprior
    st$logprior[k] <- logprior
    st$inclusion_logprior[k] <- inclusion_logprior
    st$logpost[k] <- logpost
  }
  oracle_count_hyper_update(st, cfg, "inclusion", k, accepted)
  invisible(st)
}
