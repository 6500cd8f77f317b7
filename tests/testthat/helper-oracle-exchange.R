# Transcription of src/sampler/exchange.*: one exchange sweep between neighbouring
# temperatures, which swaps whole chain states, learnt hyperparameters included.

# Exchange sweep: pairs (m, m + 1) with 0-based m = parity, parity + 2, ...;
# one uniform per pair examined, in increasing pair order, burn-in or not.
oracle_exchange_sweep <- function(st, cfg, parity) {
  K <- cfg$K
  m0 <- parity
  while (m0 < K - 1) {
    a <- m0 + 1
    b <- m0 + 2
    # With the likelihood tempered alone the priors cancel.
    gain <- if (isTRUE(cfg$temper_likelihood)) st$loglik[b] - st$loglik[a] else
      st$logpost[b] - st$logpost[a]
    q <- (cfg$inverse_temperatures[a] - cfg$inverse_temperatures[b]) * gain
    after_burn_in <- st$t > cfg$burn_in
    if (after_burn_in) st$swap_attempts[a] <- st$swap_attempts[a] + 1
    u <- oracle_draw_uniform()
    if (!is.na(q) && q > log(u)) {
      tmp <- st$beta[a, ]
      st$beta[a, ] <- st$beta[b, ]
      st$beta[b, ] <- tmp
      tmp <- st$resid[, a]
      st$resid[, a] <- st$resid[, b]
      st$resid[, b] <- tmp
      tmp <- st$coef_logprior[a, ]
      st$coef_logprior[a, ] <- st$coef_logprior[b, ]
      st$coef_logprior[b, ] <- tmp
      tmp <- st$loglik[a]
      st$loglik[a] <- st$loglik[b]
      st$loglik[b] <- tmp
      tmp <- st$logprior[a]
      st$logprior[a] <- st$logprior[b]
      st$logprior[b] <- tmp
      tmp <- st$logpost[a]
      st$logpost[a] <- st$logpost[b]
      st$logpost[b] <- tmp
      # the learnt hyperparameters go with the rest of the state
      scale_fields <- c("log_sigma2", "sigma_logprior", "t_log_const", "t_inv_nu_sigma2")
      inclusion_fields <- c("log_w", "log1p_neg_w", "logit_w", "inclusion_logprior")
      nu_fields <- c("nu", "t_exponent", "t_lgamma_diff", "weight_scale", "log_nu_excess",
                     "nu_logprior", "t_log_const", "t_inv_nu_sigma2")
      fields <- unique(c(if (isTRUE(cfg$learn_sigma2)) scale_fields,
                         if (isTRUE(cfg$learn_inclusion)) inclusion_fields,
                         if (isTRUE(cfg$learn_nu)) nu_fields))
      if (isTRUE(cfg$learn_intercept)) fields <- c(fields, "intercept", "intercept_logprior")
      for (field in fields) {
        tmp <- st[[field]][a]
        st[[field]][a] <- st[[field]][b]
        st[[field]][b] <- tmp
      }
      if (after_burn_in) st$swap_accepts[a] <- st$swap_accepts[a] + 1
    }
    m0 <- m0 + 2
  }
  invisible(st)
}
