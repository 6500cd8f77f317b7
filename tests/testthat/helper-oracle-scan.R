# Transcription of src/sampler/scan.*: the adaptive scan's visit
# probabilities, learnt from chain 1's inclusion probabilities in the second
# half of burn-in and frozen at its end, and the visit of each coefficient.

ORACLE_MIN_VISIT <- 0.1
ORACLE_VISIT_UNCERTAINTY <- 1 / 16

# Every coefficient visited, nothing accumulated: the state at a run's start.
oracle_reset_scan <- function(st, cfg) {
  st$inclusion_sums <- numeric(cfg$p)
  st$visit <- rep(1, cfg$p)
  st$accumulated <- 0L
  invisible(st)
}

# Whether coefficient j is updated at its place in the sweep: a uniform below
# r_j, drawn only with the scan on and r_j below 1.
oracle_visits <- function(st, cfg, j) {
  if (!isTRUE(cfg$adaptive_scan)) return(TRUE)
  r <- st$visit[j]
  r >= 1 || r > oracle_draw_uniform()
}

# min(1, max(r_min, pi (1 - pi) / u0)), 1 for a NaN mean.
oracle_visit_probability <- function(pi) {
  uncertainty <- (pi * (1.0 - pi)) / ORACLE_VISIT_UNCERTAINTY
  if (is.na(uncertainty) || !(uncertainty < 1.0)) return(1.0)
  if (uncertainty > ORACLE_MIN_VISIT) uncertainty else ORACLE_MIN_VISIT
}

# After burn-in iteration t: from t > burn_in %/% 2 on, chain 1's inclusion
# probabilities at its own odds are added in increasing j; at t = burn_in the
# visit probabilities are frozen from their means.
oracle_learn_visit_probabilities <- function(st, cfg, t) {
  if (t <= cfg$burn_in %/% 2L) return(invisible(st))
  prior_cfg <- if (isTRUE(cfg$learn_inclusion)) oracle_chain_inclusion_cfg(cfg, st, 1L) else cfg
  for (j in seq_len(cfg$p)) {
    st$inclusion_sums[j] <- st$inclusion_sums[j] +
      oracle_inclusion_probability(st$beta[1, j], prior_cfg)
  }
  st$accumulated <- st$accumulated + 1L
  if (t == cfg$burn_in) {
    for (j in seq_len(cfg$p)) {
      st$visit[j] <- oracle_visit_probability(st$inclusion_sums[j] / as.double(st$accumulated))
    }
  }
  invisible(st)
}
