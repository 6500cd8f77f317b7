# Transcription of src/sampler/pair_swap.*: the pair swap, two coefficients that
# are in taken out and two that are out brought in, in one Metropolis-Hastings
# step through a mid state where all four are out (its evaluation and commit are
# in helper-oracle-chain_state.R, the chain's informed proposals in
# helper-oracle-swap.R).

# pair_approximation of pair_swap.h, formula by formula.
oracle_pair_approximation <- function(cfg, itemp, sigma2, S_aa, S_mm, S_am, T_a, T_m) {
  tau_sq <- cfg$tau * cfg$tau
  p11 <- (itemp * S_aa) / sigma2 + 1.0 / tau_sq
  p22 <- (itemp * S_mm) / sigma2 + 1.0 / tau_sq
  p12 <- (itemp * S_am) / sigma2
  h1 <- (itemp * T_a) / sigma2
  h2 <- (itemp * T_m) / sigma2
  det <- p11 * p22 - p12 * p12
  m1 <- (p22 * h1 - p12 * h2) / det
  m2 <- (p11 * h2 - p12 * h1) / det
  v11 <- p22 / det
  v22 <- p11 / det
  v12 <- -p12 / det
  moment <- ((v11 + m1 * m1) * (v22 + m2 * m2) + 2.0 * (v12 * v12)) + 4.0 * ((m1 * m2) * v12)
  log_evidence <- -Inf
  # is.finite() first, so that a NaN never reaches a comparison.
  if (is.finite(det) && det > 0 && is.finite(moment) && moment > 0) {
    log_evidence <- (0.5 * ((m1 * h1 + m2 * h2) - log(det)) + log(moment)) - 3.0 * log(tau_sq)
  }
  list(m1 = m1, m2 = m2, p11 = p11, p12 = p12, p22 = p22, det = det,
       log_evidence = log_evidence)
}

# log N(b; m, P^-1) of a pair's proposal.
oracle_pair_log_density <- function(a, b1, b2) {
  d1 <- b1 - a$m1
  d2 <- b2 - a$m2
  quad <- ((a$p11 * d1) * d1 + 2.0 * ((a$p12 * d1) * d2)) + (a$p22 * d2) * d2
  (2.0 * ORACLE_MOM_LOG_CONST + 0.5 * suppressWarnings(log(a$det))) - 0.5 * quad
}

# The approximation of the pair (a, m) from the mid state's sums and the cross
# products `cross` given a.
oracle_pair_of <- function(cfg, mid, cross, a, m) {
  s_am <- cross[m]
  oracle_pair_approximation(cfg, mid$itemp, mid$sigma2, mid$S[a], mid$S[m], s_am,
                            mid$T[a] + mid$beta[m] * s_am, mid$T[m] + mid$beta[a] * s_am)
}

# Given a: S_am = sum (w_i x_a,i) x_m,i over every row (80-bit, by sum()) and
# D_a(m) for every m out at the mid state other than a, minus infinity
# elsewhere.
oracle_pair_evidence <- function(cfg, mid, a) {
  rows <- seq_len(cfg$n)
  wx <- mid$weight * cfg$X[rows, a]
  cross <- numeric(cfg$p)
  evidence <- rep(-Inf, cfg$p)
  for (m in which(mid$out)) {
    if (m == a) next
    cross[m] <- sum(wx * cfg$X[rows, m])
    evidence[m] <- oracle_pair_of(cfg, mid, cross, a, m)$log_evidence
  }
  list(cross = cross, evidence = evidence)
}

# A set's weights exp(D(m) - M), M the largest D(m) of the members (NaNs never
# the largest), and their 80-bit sum (0 without a finite M).
oracle_set_weights <- function(evidence, members) {
  d <- evidence[members]
  largest <- max(c(-Inf, d[!is.na(d)]))
  list(largest = largest, sum = if (is.finite(largest)) sum(exp(d - largest)) else 0)
}

# The weight of m in a set, over the set's sum.
oracle_set_conditional <- function(evidence, weights, m) {
  exp(evidence[m] - weights$largest) / weights$sum
}

# pair_swaps attempts of chain k when at least two coefficients are in, each
# counted after burn-in. An accepted swap keeps the number in.
oracle_update_pair_swaps <- function(st, cfg, k) {
  for (attempt in seq_len(cfg$pair_swaps)) {
    in_now <- vapply(st$beta[k, ], oracle_in_slab, logical(1), cfg = cfg)
    if (sum(in_now) < 2) next
    accepted <- oracle_try_pair_swap(st, cfg, k, in_now)
    if (st$t > cfg$burn_in) {
      st$pair_swap_attempts[k] <- st$pair_swap_attempts[k] + 1
      if (accepted) st$pair_swap_accepts[k] <- st$pair_swap_accepts[k] + 1
    }
  }
  invisible(st)
}

# One attempt, in the steps of pair_swap.h; TRUE when accepted.
oracle_try_pair_swap <- function(st, cfg, k, in_now) {
  n <- cfg$n
  p <- cfg$p
  rows <- seq_len(n)
  itemp <- cfg$inverse_temperatures[k]
  sigma2 <- exp(if (cfg$learn_sigma2) st$log_sigma2[k] else log(cfg$sigma2))
  resid <- st$resid[rows, k]
  beta <- st$beta[k, ]
  # 1. j1 uniformly among those in, j2 among the others.
  in_set <- which(in_now)
  count <- length(in_set)
  first <- min(count, floor(oracle_draw_uniform() * count) + 1)
  second <- min(count - 1, floor(oracle_draw_uniform() * (count - 1)) + 1)
  if (second >= first) second <- second + 1
  j1 <- in_set[first]
  j2 <- in_set[second]
  # 2. Both spike draws from the current state.
  start_j1 <- oracle_swap_proposal(cfg, j1, resid, beta[j1], itemp, sigma2)
  start_j2 <- oracle_swap_proposal(cfg, j2, resid, beta[j2], itemp, sigma2)
  new_j1 <- oracle_draw_informed_spike(start_j1)
  if (!is.finite(new_j1) || oracle_in_slab(new_j1, cfg)) return(FALSE)
  new_j2 <- oracle_draw_informed_spike(start_j2)
  if (!is.finite(new_j2) || oracle_in_slab(new_j2, cfg)) return(FALSE)
  # 3. The mid state: residuals, weights, values, and the sums and g of every
  # coefficient out there.
  mid_resid <- (resid - cfg$X[rows, j1] * (new_j1 - beta[j1])) -
    cfg$X[rows, j2] * (new_j2 - beta[j2])
  mid <- list(
    itemp = itemp, sigma2 = sigma2, resid = mid_resid,
    weight = if (cfg$normal_errors) {
      rep(1.0, n)
    } else {
      cfg$weight_scale / (1.0 + (mid_resid * mid_resid) * cfg$t_inv_nu_sigma2)
    },
    beta = replace(beta, c(j1, j2), c(new_j1, new_j2)),
    out = replace(!in_now, c(j1, j2), TRUE),
    S = numeric(p), T = numeric(p))
  g <- numeric(p)
  for (m in which(mid$out)) {
    m_rows <- oracle_informed_rows(cfg, m)
    sums <- oracle_weighted_sums(cfg, m, m_rows, mid_resid[m_rows], mid$beta[m])
    mid$S[m] <- sums$S
    mid$T[m] <- sums$T
    g[m] <- exp(oracle_informed_proposal(cfg, sums, itemp, sigma2)$log_slab)
  }
  # 4. l1 in proportion to g among those out at the current state; the
  # uniform is drawn even when the sum is not positive.
  in_f <- !in_now
  candidates <- which(in_f)
  norm_f <- sum(g[candidates])
  target_1 <- oracle_draw_uniform() * norm_f
  if (!isTRUE(norm_f > 0)) return(FALSE)
  l1 <- candidates[which(cumsum(g[candidates]) > target_1)[1]]
  if (is.na(l1)) return(FALSE)
  # 5. l2 given l1; no uniform without a positive finite sum.
  given_l1 <- oracle_pair_evidence(cfg, mid, l1)
  f_less_l1 <- replace(in_f, l1, FALSE)
  second_f <- oracle_set_weights(given_l1$evidence, f_less_l1)
  if (!isTRUE(second_f$sum > 0) || !is.finite(second_f$sum)) return(FALSE)
  target_2 <- oracle_draw_uniform() * second_f$sum
  candidates <- which(f_less_l1)
  running <- cumsum(exp(given_l1$evidence[candidates] - second_f$largest))
  l2 <- candidates[which(running > target_2)[1]]
  if (is.na(l2)) return(FALSE)
  # 6. The pair choices' probabilities, forward and reverse.
  given_l2 <- oracle_pair_evidence(cfg, mid, l2)
  given_j1 <- oracle_pair_evidence(cfg, mid, j1)
  given_j2 <- oracle_pair_evidence(cfg, mid, j2)
  in_r <- replace(mid$out, c(l1, l2), FALSE)
  norm_r <- sum(g[in_r])
  weights_l2 <- oracle_set_weights(given_l2$evidence, replace(in_f, l2, FALSE))
  weights_j1 <- oracle_set_weights(given_j1$evidence, replace(in_r, j1, FALSE))
  weights_j2 <- oracle_set_weights(given_j2$evidence, replace(in_r, j2, FALSE))
  choice_f <- (g[l1] / norm_f) * oracle_set_conditional(given_l1$evidence, second_f, l2) +
    (g[l2] / norm_f) * oracle_set_conditional(given_l2$evidence, weights_l2, l1)
  choice_r <- (g[j1] / norm_r) * oracle_set_conditional(given_j1$evidence, weights_j1, j2) +
    (g[j2] / norm_r) * oracle_set_conditional(given_j2$evidence, weights_j2, j1)
  # 7. The pair that comes in, drawn jointly given the smaller of l1, l2.
  lo <- min(l1, l2)
  hi <- max(l1, l2)
  in_pair <- oracle_pair_of(cfg, mid, if (lo == l1) given_l1$cross else given_l2$cross, lo, hi)
  v11 <- in_pair$p22 / in_pair$det
  v12 <- -in_pair$p12 / in_pair$det
  v22 <- in_pair$p11 / in_pair$det
  l11 <- suppressWarnings(sqrt(v11))
  l21 <- v12 / l11
  l22 <- suppressWarnings(sqrt(v22 - l21 * l21))
  z1 <- oracle_draw_normal(1.0)
  z2 <- oracle_draw_normal(1.0)
  new_lo <- in_pair$m1 + l11 * z1
  new_hi <- in_pair$m2 + (l21 * z1 + l22 * z2)
  if (!is.finite(new_lo) || !is.finite(new_hi) || !oracle_in_slab(new_lo, cfg) ||
        !oracle_in_slab(new_hi, cfg)) {
    return(FALSE)
  }
  # 8. The proposed state, from the mid state's residuals.
  prop <- oracle_evaluate_pair_swap(st, cfg, k, c(j1, j2, lo, hi),
                                    c(new_j1, new_j2, new_lo, new_hi), mid_resid)
  # 9. The Hastings ratio: the reverse spikes from the proposed residuals, the
  # reverse pair's density given the smaller of j1, j2.
  end_lo <- oracle_swap_proposal(cfg, lo, prop$resid, new_lo, itemp, sigma2)
  end_hi <- oracle_swap_proposal(cfg, hi, prop$resid, new_hi, itemp, sigma2)
  out_lo <- min(j1, j2)
  out_hi <- max(j1, j2)
  out_pair <- oracle_pair_of(cfg, mid, if (out_lo == j1) given_j1$cross else given_j2$cross,
                             out_lo, out_hi)
  log_q_forward <- ((oracle_informed_spike_log_density(start_j1, new_j1) +
                       oracle_informed_spike_log_density(start_j2, new_j2)) + log(choice_f)) +
    oracle_pair_log_density(in_pair, new_lo, new_hi)
  log_q_reverse <- ((oracle_informed_spike_log_density(end_lo, beta[lo]) +
                       oracle_informed_spike_log_density(end_hi, beta[hi])) + log(choice_r)) +
    oracle_pair_log_density(out_pair, beta[out_lo], beta[out_hi])
  if (!(is.finite(prop$logpost) && is.finite(log_q_reverse) && is.finite(log_q_forward))) {
    return(FALSE)
  }
  u <- oracle_draw_uniform()
  a <- (oracle_tempered_log_ratio(cfg, k, prop$logpost, prop$loglik, st$logpost[k],
                                  st$loglik[k]) + log_q_reverse) - log_q_forward
  if (is.na(a) || !(a > log(u))) return(FALSE)
  oracle_commit_pair_swap(st, k, prop)
  TRUE
}

oracle_summarise_pair_swaps <- function(st, cfg, res, r) {
  for (k in seq_len(cfg$K)) {
    res$pair_swap_acceptance[r, k] <-
      oracle_rate_or_na(st$pair_swap_accepts[k], st$pair_swap_attempts[k])
  }
  invisible(res)
}
