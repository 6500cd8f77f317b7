# Transcription of src/sampler/coordinate.*: one coordinate update, a local move
# or a large jump (blind or informed), and its counters.

# A normal step of slab scale (a large jump) or of the adapted local scale:
# one normal, and a uniform only when the proposed log posterior is finite.
oracle_random_walk_update <- function(st, cfg, k, j, large_jump) {
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  sd <- if (large_jump) {
    cfg$tau * s
  } else {
    (cfg$coef_scales[j] * st$proposal_scale[k]) * s
  }
  b <- st$beta[k, j]
  b_new <- b + oracle_draw_normal(sd)
  prop <- oracle_evaluate_coordinate_change(st, cfg, k, j, b_new)
  if (is.finite(prop$logpost)) {
    u2 <- oracle_draw_uniform()
    a <- oracle_tempered_log_ratio(cfg, k, prop$logpost, prop$loglik, st$logpost[k],
                                   st$loglik[k])
    if (!is.na(a) && a > log(u2)) {
      oracle_commit_coordinate_change(st, cfg, k, j, prop)
      return(TRUE)
    }
  }
  FALSE
}

# One Metropolis update of coefficient j of chain k: a uniform for the kind of
# move, then a random-walk step, or with informed moves on, an informed large
# jump (helper-oracle-informed.R).
oracle_update_coordinate <- function(st, cfg, k, j) {
  u <- oracle_draw_uniform()
  large_jump <- !is.na(cfg$large_jump_prob) && cfg$large_jump_prob > u
  accepted <- if (large_jump && cfg$informed_jumps) {
    oracle_informed_jump(st, cfg, k, j)
  } else {
    oracle_random_walk_update(st, cfg, k, j, large_jump)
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
