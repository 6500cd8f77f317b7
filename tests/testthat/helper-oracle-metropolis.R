# Transcription of src/sampler/metropolis.*: the tempered Metropolis test and
# the burn-in adaptation of the local proposal scales and of the moves'
# random-walk steps.

# The tempered log ratio of chain k's change from (current, current_loglik)
# to (proposed, proposed_loglik): the log posteriors' difference times the
# inverse temperature; with temper_likelihood and an inverse temperature
# below 1, the log-likelihoods' difference times it plus the priors'
# difference.
oracle_tempered_log_ratio <- function(cfg, k, proposed, proposed_loglik, current,
                                      current_loglik) {
  itemp <- cfg$inverse_temperatures[k]
  if (!isTRUE(cfg$temper_likelihood) || itemp == 1) return((proposed - current) * itemp)
  itemp * (proposed_loglik - current_loglik) +
    ((proposed - proposed_loglik) - (current - current_loglik))
}

# The tempered Metropolis test: FALSE, drawing nothing, when the proposed log
# posterior is not finite; otherwise one uniform u and the tempered log ratio
# > log(u).
oracle_tempered_accept <- function(cfg, k, proposed, proposed_loglik, current, current_loglik) {
  if (!is.finite(proposed)) return(FALSE)
  u <- oracle_draw_uniform()
  a <- oracle_tempered_log_ratio(cfg, k, proposed, proposed_loglik, current, current_loglik)
  !is.na(a) && a > log(u)
}

# Each step moved towards an acceptance rate of 0.44 from its batch (a rate of
# 0 for an empty batch), by a factor between exp(-0.5) and exp(0.5).
oracle_adapted_steps <- function(step, accepts, attempts) {
  for (k in seq_along(step)) {
    rate <- if (attempts[k] > 0) accepts[k] / attempts[k] else 0
    d <- min(0.5, max(rate - 0.44, -0.5))
    step[k] <- exp(d) * step[k]
  }
  step
}

# Burn-in adaptation of the local proposal scales from the batch counters.
oracle_adapt_proposal_scales <- function(st, cfg) {
  for (k in seq_len(cfg$K)) {
    rate <- if (st$batch_attempts[k] > 0) {
      st$batch_accepts[k] / st$batch_attempts[k]
    } else {
      0
    }
    d <- rate - 0.44
    if (d >= 0.5) {
      d <- 0.5
    } else {
      d <- max(d, -0.5)
    }
    st$proposal_scale[k] <- exp(d) * st$proposal_scale[k]
    st$batch_attempts[k] <- 0
    st$batch_accepts[k] <- 0
  }
  invisible(st)
}
