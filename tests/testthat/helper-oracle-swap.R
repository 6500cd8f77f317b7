# Transcription of src/sampler/swap.*: the predictor swap, a coefficient that is
# in taken out and one that is out brought in, in one Metropolis-Hastings step
# through a mid state where both are out.

# Coefficient j's informed proposal at value b from the full residual vector
# `resid` (the weights those residuals' own).
oracle_swap_proposal <- function(cfg, j, resid, b, itemp, sigma2) {
  rows <- oracle_informed_rows(cfg, j)
  oracle_informed_proposal(cfg, oracle_weighted_sums(cfg, j, rows, resid[rows], b), itemp, sigma2)
}

# predictor_swaps attempts of chain k, each counted after burn-in unless no
# coefficient is in.
oracle_update_swaps <- function(st, cfg, k) {
  for (attempt in seq_len(cfg$predictor_swaps)) {
    in_now <- vapply(st$beta[k, ], oracle_in_slab, logical(1), cfg = cfg)
    if (!any(in_now)) next
    accepted <- oracle_try_swap(st, cfg, k, in_now)
    if (st$t > cfg$burn_in) {
      st$predictor_swap_attempts[k] <- st$predictor_swap_attempts[k] + 1
      if (accepted) st$predictor_swap_accepts[k] <- st$predictor_swap_accepts[k] + 1
    }
  }
  invisible(st)
}

# One attempt, in the steps of swap.h; TRUE when accepted.
oracle_try_swap <- function(st, cfg, k, in_now) {
  itemp <- cfg$inverse_temperatures[k]
  sigma2 <- exp(if (cfg$learn_sigma2) st$log_sigma2[k] else log(cfg$sigma2))
  resid <- st$resid[seq_len(cfg$n), k]
  beta <- st$beta[k, ]
  # 1. j uniformly among those in.
  in_set <- which(in_now)
  count <- length(in_set)
  j <- in_set[min(count, floor(oracle_draw_uniform() * count) + 1)]
  # 2. j's spike draw from the current state.
  start_j <- oracle_swap_proposal(cfg, j, resid, beta[j], itemp, sigma2)
  new_j <- oracle_draw_informed_spike(start_j)
  if (!is.finite(new_j) || oracle_in_slab(new_j, cfg)) return(FALSE)
  # 3. The mid state: g of every coefficient out there.
  mid_resid <- resid - cfg$X[seq_len(cfg$n), j] * (new_j - beta[j])
  mid_beta <- replace(beta, j, new_j)
  out_mid <- replace(!in_now, j, TRUE)
  g <- numeric(cfg$p)
  for (m in which(out_mid)) {
    g[m] <- exp(oracle_swap_proposal(cfg, m, mid_resid, mid_beta[m], itemp, sigma2)$log_slab)
  }
  # 4. l in proportion to g among the others out; sum() and cumsum() are 80-bit.
  candidates <- which(out_mid & seq_len(cfg$p) != j)
  norm_j <- sum(g[candidates])
  target <- oracle_draw_uniform() * norm_j
  l <- candidates[which(cumsum(g[candidates]) > target)[1]]
  if (is.na(l)) return(FALSE)
  # 5. l's slab draw from the mid state.
  mid_l <- oracle_swap_proposal(cfg, l, mid_resid, beta[l], itemp, sigma2)
  new_l <- oracle_draw_informed_slab(mid_l)
  if (!is.finite(new_l) || !oracle_in_slab(new_l, cfg)) return(FALSE)
  # 6. The pair change.
  prop <- oracle_evaluate_pair_change(st, cfg, k, j, l, new_j, new_l)
  # 7. The Hastings ratio: l's reverse spike from the proposed residuals, j's
  # slab from the mid state.
  end_l <- oracle_swap_proposal(cfg, l, prop$resid, new_l, itemp, sigma2)
  mid_j <- oracle_swap_proposal(cfg, j, mid_resid, new_j, itemp, sigma2)
  norm_l <- sum(g[which(out_mid & seq_len(cfg$p) != l)])
  log_q_forward <- (oracle_informed_spike_log_density(start_j, new_j) + log(g[l] / norm_j)) +
    oracle_informed_slab_log_density(mid_l, new_l)
  log_q_reverse <- (oracle_informed_spike_log_density(end_l, beta[l]) + log(g[j] / norm_l)) +
    oracle_informed_slab_log_density(mid_j, beta[j])
  if (!(is.finite(prop$logpost) && is.finite(log_q_reverse) && is.finite(log_q_forward))) {
    return(FALSE)
  }
  u <- oracle_draw_uniform()
  a <- (oracle_tempered_log_ratio(cfg, k, prop$logpost, prop$loglik, st$logpost[k],
                                  st$loglik[k]) + log_q_reverse) - log_q_forward
  if (is.na(a) || !(a > log(u))) return(FALSE)
  oracle_commit_pair_change(st, k, j, l, prop)
  TRUE
}

oracle_summarise_swaps <- function(st, cfg, res, r) {
  for (k in seq_len(cfg$K)) {
    res$predictor_swap_acceptance[r, k] <-
      oracle_rate_or_na(st$predictor_swap_accepts[k], st$predictor_swap_attempts[k])
  }
  invisible(res)
}
