# Transcription of src/sampler/coordinate.*: one coordinate update, a local move
# or a large jump, and its counters.

# One Metropolis update of coefficient j of chain k: uniform for the kind of
# move, one normal, and a second uniform only when the proposed log
# posterior is finite.
oracle_update_coordinate <- function(st, cfg, k, j) {
  u <- oracle_draw_uniform()
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  large_jump <- !is.na(cfg$large_jump_prob) && cfg$large_jump_prob > u
  sd <- if (large_jump) {
    cfg$tau * s
  } else {
    (cfg$coef_scales[j] * st$proposal_scale[k]) * s
  }
  b <- st$beta[k, j]
  b_new <- b + oracle_draw_normal(sd)
  prop <- oracle_evaluate_coordinate_change(st, cfg, k, j, b_new)

  accepted <- FALSE
  if (is.finite(prop$logpost)) {
    u2 <- oracle_draw_uniform()
    a <- (prop$logpost - st$logpost[k]) * itemp
    if (!is.na(a) && a > log(u2)) {
      oracle_commit_coordinate_change(st, cfg, k, j, prop)
      accepted <- TRUE
    }
  }

  if (st$t <= cfg$burn_in) {
    if (!large_jump) {
      st$batch_attempts[k] <- st$batch_attempts[k] + 1
      if (accepted) st$batch_accepts[k] <- st$batch_accepts[k] + 1
    }
  } else {
    st$move_attempts[k] <- st$move_attempts[k] + 1
    if (accepted) st$move_accepts[k] <- st$move_accepts[k] + 1
    if (large_jump) {
      st$large_jump_attempts[k] <- st$large_jump_attempts[k] + 1
      if (accepted) st$large_jump_accepts[k] <- st$large_jump_accepts[k] + 1
    }
  }
  invisible(st)
}
