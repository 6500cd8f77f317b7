# Transcription of src/sampler/metropolis.*: the burn-in adaptation of the local
# proposal scales.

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
