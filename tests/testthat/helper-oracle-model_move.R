# Transcription of src/sampler/model_move.*: the model move, a coefficient added
# to the set that is in, deleted from it, swapped for one that is out, or a pair
# swapped for a pair, with the new set's coefficients drawn jointly from a normal
# approximation (the evaluation and commit of the block change are in
# helper-oracle-chain_state.R, the chain's informed proposals in
# helper-oracle-swap.R).
#
# Every sum of this move (the Gram entries, the cross products, the weights and
# their running sums, the Cholesky loops, the densities) is a plain double sum in
# the order written, so none of them uses sum() or cumsum(), which accumulate in
# long double. Positions in a set and coefficient numbers are 1-based; 0 stands
# for none. The kinds keep the C++ codes: 0 add, 1 delete, 2 swap, 3 pair swap.

ORACLE_LARGEST_MODEL_MOVE_SET <- 40L

# sum_i a_i b_i, added in row order in double precision.
oracle_row_sum <- function(a, b) {
  total <- 0.0
  for (v in a * b) total <- total + v
  total
}

# The kinds a state of s coefficients in (of p) can make, in the order add,
# delete, swap, pair swap.
oracle_model_kinds <- function(s, p) {
  kinds <- integer(0)
  if (s < p && s < ORACLE_LARGEST_MODEL_MOVE_SET) kinds <- c(kinds, 0L)
  if (s >= 1) kinds <- c(kinds, 1L)
  if (s >= 1 && s < p) kinds <- c(kinds, 2L)
  if (s >= 2 && s <= p - 2) kinds <- c(kinds, 3L)
  kinds
}

# The Cholesky factor of P with the shift h, and what follows from it; ok is
# FALSE (the rest unset) unless P is positive definite to working precision.
oracle_factorise <- function(P, h) {
  size <- length(h)
  f <- list(size = size, ok = FALSE)
  L <- matrix(0, size, size)
  for (a in seq_len(size)) {
    for (b in seq_len(a)) {
      total <- P[a, b]
      for (q in seq_len(b - 1)) total <- total - L[a, q] * L[b, q]
      if (a == b) {
        if (!isTRUE(total > 0.0) || !is.finite(total)) return(f)
        L[a, a] <- sqrt(total)
      } else {
        L[a, b] <- total / L[b, b]
      }
    }
  }
  z <- numeric(size)
  for (a in seq_len(size)) {
    t <- h[a]
    for (q in seq_len(a - 1)) t <- t - L[a, q] * z[q]
    z[a] <- t / L[a, a]
  }
  mu <- numeric(size)
  for (a in rev(seq_len(size))) {
    t <- z[a]
    for (q in seq_len(size - a) + a) t <- t - L[q, a] * mu[q]
    mu[a] <- t / L[a, a]
  }
  inv <- matrix(0, size, size)
  vdiag <- numeric(size)
  for (cc in seq_len(size)) {
    for (a in cc:size) {
      t <- if (a == cc) 1.0 else 0.0
      for (q in seq_len(a - cc) + (cc - 1)) t <- t - L[a, q] * inv[q, cc]
      inv[a, cc] <- t / L[a, a]
    }
    v <- 0.0
    for (a in cc:size) v <- v + inv[a, cc] * inv[a, cc]
    vdiag[cc] <- v
  }
  log_diag <- 0.0
  zz <- 0.0
  for (a in seq_len(size)) {
    log_diag <- log_diag + log(L[a, a])
    zz <- zz + z[a] * z[a]
  }
  list(size = size, ok = TRUE, L = L, z = z, mu = mu, vdiag = vdiag,
       log_det = 2.0 * log_diag, zz = zz)
}

# ev of the factored set.
oracle_set_evidence <- function(f) {
  if (!f$ok) return(-Inf)
  mom <- 0.0
  for (a in seq_len(f$size)) mom <- mom + log(f$mu[a] * f$mu[a] + f$vdiag[a])
  ev <- 0.5 * (f$zz - f$log_det) + mom
  if (is.finite(ev)) ev else -Inf
}

# log N(b; mu, P^-1) of the factored set at values b.
oracle_set_log_density <- function(f, b) {
  size <- f$size
  log_diag <- 0.0
  quad <- 0.0
  for (a in seq_len(size)) {
    t <- 0.0
    for (q in a:size) t <- t + f$L[q, a] * (b[q] - f$mu[q])
    quad <- quad + t * t
    log_diag <- log_diag + log(f$L[a, a])
  }
  (size * ORACLE_MOM_LOG_CONST + log_diag) - 0.5 * quad
}

# What the scores of one state are computed with: its weights, kappa and
# 1 / tau^2.
oracle_model_scoring <- function(cfg, weight, kappa) {
  list(cfg = cfg, weight = weight, kappa = kappa, inv_tau_sq = 1.0 / (cfg$tau * cfg$tau))
}

# P and h of `set` from residuals e, with the weighted columns.
oracle_fill_gram <- function(sc, set, e) {
  cfg <- sc$cfg
  rows <- seq_len(cfg$n)
  count <- length(set)
  wx <- lapply(set, function(j) sc$weight * cfg$X[rows, j])
  P <- matrix(0, count, count)
  h <- numeric(count)
  for (a in seq_len(count)) {
    for (b in a:count) {
      entry <- sc$kappa * oracle_row_sum(wx[[a]], cfg$X[rows, set[b]])
      if (a == b) entry <- entry + sc$inv_tau_sq
      P[a, b] <- entry
      P[b, a] <- entry
    }
    h[a] <- sc$kappa * oracle_row_sum(wx[[a]], e)
  }
  list(P = P, h = h, wx = wx)
}

# The factor of the Gram's set less its positions `left`, with the weighted
# columns of what stays.
oracle_factor_less <- function(gram, left) {
  keep <- setdiff(seq_along(gram$h), left)
  f <- oracle_factorise(gram$P[keep, keep, drop = FALSE], gram$h[keep])
  f$base_wx <- gram$wx[keep]
  f
}

# ev of the factored set bordered by candidate m at value b_m, against the
# residuals `scored`.
oracle_bordered_evidence <- function(sc, f, m, b_m, scored) {
  if (!f$ok) return(-Inf)
  cfg <- sc$cfg
  kappa <- sc$kappa
  s <- f$size
  x <- cfg$X[seq_len(cfg$n), m]
  wx <- sc$weight * x
  dd <- oracle_row_sum(wx, x)
  ee <- oracle_row_sum(wx, scored)
  g <- numeric(s)
  for (a in seq_len(s)) g[a] <- kappa * oracle_row_sum(f$base_wx[[a]], x)
  y <- numeric(s)
  yy <- 0.0
  yz <- 0.0
  for (a in seq_len(s)) {
    t <- g[a]
    for (q in seq_len(a - 1)) t <- t - f$L[a, q] * y[q]
    y[a] <- t / f$L[a, a]
    yy <- yy + y[a] * y[a]
    yz <- yz + y[a] * f$z[a]
  }
  d <- (kappa * dd + sc$inv_tau_sq) - yy
  if (!isTRUE(d > 0.0)) return(-Inf)
  h_m <- kappa * (ee + b_m * dd)
  t <- h_m - yz
  mu_m <- t / d
  u <- numeric(s)
  for (a in rev(seq_len(s))) {
    v <- y[a]
    for (q in seq_len(s - a) + a) v <- v - f$L[q, a] * u[q]
    u[a] <- v / f$L[a, a]
  }
  mom <- 0.0
  for (a in seq_len(s)) {
    mean <- f$mu[a] - u[a] * mu_m
    mom <- mom + log(mean * mean + (f$vdiag[a] + (u[a] * u[a]) / d))
  }
  mom <- mom + log(mu_m * mu_m + 1.0 / d)
  ev <- 0.5 * ((f$zz + (t * t) / d) - (f$log_det + log(d))) + mom
  if (is.finite(ev)) ev else -Inf
}

# ev of every candidate other than `skip` bordering f, at the values `beta`;
# minus infinity for the other coefficients, whose weights of zero leave every
# sum of the pick unchanged.
oracle_score_candidates <- function(sc, f, beta, scored, skip, candidates) {
  ev <- rep(-Inf, sc$cfg$p)
  for (m in candidates) {
    if (m != skip) ev[m] <- oracle_bordered_evidence(sc, f, m, beta[m], scored)
  }
  ev
}

# The candidates' number out of the N coefficients out: min(K, N) for an add,
# a swap or a pair swap, min(K, N + 1) - 1 for a delete, N when K is 0.
oracle_candidate_count <- function(K, N, kind) {
  if (K == 0L) return(N)
  if (kind == 1L) min(K, N + 1L) - 1L else min(K, N)
}

# `size` of the increasing coefficients `out`, increasing: all of them without
# a draw when size is their number, otherwise a uniform subset by a partial
# Fisher-Yates shuffle, one uniform per position.
oracle_model_candidates <- function(out, size) {
  N <- length(out)
  if (size >= N) return(out)
  for (q in seq_len(size) - 1L) {
    at <- q + min(N - q - 1, floor(oracle_draw_uniform() * (N - q)))
    kept <- out[q + 1L]
    out[q + 1L] <- out[at + 1L]
    out[at + 1L] <- kept
  }
  sort(out[seq_len(size)])
}

# The largest of the scores (std::max from minus infinity, so a NaN is never
# taken) and the double sum of exp(ev - largest) in increasing order.
oracle_model_weights <- function(ev) {
  largest <- -Inf
  for (e in ev) if (isTRUE(largest < e)) largest <- e
  total <- 0.0
  if (is.finite(largest)) for (e in ev) total <- total + exp(e - largest)
  list(largest = largest, sum = total)
}

oracle_usable_weights <- function(w) isTRUE(w$sum > 0.0) && is.finite(w$sum)

# The candidate one uniform picks by the weights: the first whose running
# double sum exceeds u times their sum; 0, drawing nothing, without usable
# weights.
oracle_model_pick <- function(ev, w) {
  if (!oracle_usable_weights(w)) return(0L)
  target <- oracle_draw_uniform() * w$sum
  running <- 0.0
  for (q in seq_along(ev)) {
    running <- running + exp(ev[q] - w$largest)
    if (running > target) return(q)
  }
  0L
}

oracle_log_chance <- function(ev, q, w) {
  if (!oracle_usable_weights(w)) return(-Inf)
  (ev[q] - w$largest) - log(w$sum)
}

# The residuals with the set's coefficients removed, (r + x_a1 b_a1) + ...
oracle_remove_set <- function(cfg, r, set, beta) {
  out <- r
  for (a in set) out <- out + cfg$X[seq_len(cfg$n), a] * beta[a]
  out
}

# The pair of `candidates` that comes in for the pair at positions `left` of
# the increasing set `set`, scored against `scored` at the values `beta`:
# log(P(a1) P(a2 | a1) + P(a2) P(a1 | a2)). With `draw`, a1 and a2 are picked
# (0 when either has no usable weight); otherwise they are given.
oracle_pair_choice <- function(sc, set, left, beta, scored, candidates, draw, a1 = 0L, a2 = 0L) {
  cfg <- sc$cfg
  rows <- seq_len(cfg$n)
  none <- list(log = -Inf, a1 = 0L, a2 = 0L)
  stays <- oracle_factor_less(oracle_fill_gram(sc, set, scored), left)
  ev <- oracle_score_candidates(sc, stays, beta, scored, 0L, candidates)
  first <- oracle_model_weights(ev)
  if (draw) {
    a1 <- oracle_model_pick(ev, first)
    if (a1 == 0L) return(none)
  }
  log_first <- c(oracle_log_chance(ev, a1, first),
                 oracle_log_chance(ev, if (a2 == 0L) a1 else a2, first))
  log_second <- numeric(2)
  for (order in 1:2) {
    given <- if (order == 1) a1 else a2
    with <- sort(c(set[-left], given))
    scored_with <- scored + cfg$X[rows, given] * beta[given]
    stays <- oracle_factor_less(oracle_fill_gram(sc, with, scored_with), integer(0))
    ev_second <- oracle_score_candidates(sc, stays, beta, scored_with, given, candidates)
    second <- oracle_model_weights(ev_second)
    if (order == 1 && draw) {
      a2 <- oracle_model_pick(ev_second, second)
      if (a2 == 0L) return(none)
    }
    log_second[order] <- oracle_log_chance(ev_second, if (order == 1) a2 else a1, second)
  }
  forward <- log_first[1] + log_second[1]
  backward <- (if (draw) oracle_log_chance(ev, a2, first) else log_first[2]) + log_second[2]
  top <- if (isTRUE(forward < backward)) backward else forward
  if (!is.finite(top)) return(list(log = -Inf, a1 = a1, a2 = a2))
  list(log = top + log(exp(forward - top) + exp(backward - top)), a1 = a1, a2 = a2)
}

# model_moves attempts of chain k; each that makes a kind is counted under it
# after burn-in, accepted or not.
oracle_update_model_moves <- function(st, cfg, k) {
  for (attempt in seq_len(cfg$model_moves)) {
    move <- oracle_try_model_move(st, cfg, k)
    if (move$kind >= 0L && st$t > cfg$burn_in) {
      rate <- move$kind + 1L
      st$model_move_attempts[k, rate] <- st$model_move_attempts[k, rate] + 1
      if (move$accepted) st$model_move_accepts[k, rate] <- st$model_move_accepts[k, rate] + 1
    }
  }
  invisible(st)
}

# One attempt, in the steps of model_move.h: the kind it made (-1 for none)
# and whether it was accepted.
oracle_try_model_move <- function(st, cfg, k) {
  n <- cfg$n
  p <- cfg$p
  rows <- seq_len(n)
  itemp <- cfg$inverse_temperatures[k]
  sigma2 <- exp(if (cfg$learn_sigma2) st$log_sigma2[k] else log(cfg$sigma2))
  resid <- st$resid[rows, k]
  beta <- st$beta[k, ]
  kappa <- itemp / sigma2
  omega <- function(r) {
    if (cfg$normal_errors) return(rep(1.0, length(r)))
    cfg$weight_scale / (1.0 + (r * r) * cfg$t_inv_nu_sigma2)
  }
  rejected <- function(kind) list(kind = kind, accepted = FALSE)

  # 1. The kind.
  in_mark <- vapply(beta, oracle_in_slab, logical(1), cfg = cfg)
  set_in <- which(in_mark)
  s <- length(set_in)
  if (s > ORACLE_LARGEST_MODEL_MOVE_SET) return(rejected(-1L))
  kinds <- oracle_model_kinds(s, p)
  if (length(kinds) == 0L) return(rejected(-1L))
  kind <- kinds[min(length(kinds) - 1, floor(oracle_draw_uniform() * length(kinds))) + 1]
  log_q_forward <- -log(length(kinds))
  # The candidates: C for an add, a swap or a pair swap, D for a delete (used
  # by its reverse only); `subset` when they were drawn.
  out <- which(!in_mark)
  N <- length(out)
  size <- oracle_candidate_count(cfg$model_move_candidates, N, kind)
  subset <- size < N
  candidates <- oracle_model_candidates(out, size)
  if (kind == 0L && subset) log_q_forward <- log_q_forward + log(size / N)

  # 2. The change, scored at the current state.
  sc <- oracle_model_scoring(cfg, omega(resid), kappa)
  scored <- oracle_remove_set(cfg, resid, set_in, beta)
  leaving <- integer(0)
  entering <- integer(0)
  if (kind == 1L) {
    gram <- oracle_fill_gram(sc, set_in, scored)
    ev <- vapply(seq_len(s), function(q) oracle_set_evidence(oracle_factor_less(gram, q)), 0)
    w <- oracle_model_weights(ev)
    at <- oracle_model_pick(ev, w)
    if (at == 0L) return(rejected(kind))
    log_q_forward <- log_q_forward + oracle_log_chance(ev, at, w)
    leaving <- set_in[at]
  } else if (kind == 3L) {
    first <- min(s - 1, floor(oracle_draw_uniform() * s))
    second <- min(s - 2, floor(oracle_draw_uniform() * (s - 1)))
    if (second >= first) second <- second + 1
    left <- c(first, second) + 1
    log_q_forward <- log_q_forward + log(2.0 / (s * (s - 1)))
    leaving <- set_in[left]
    pair <- oracle_pair_choice(sc, set_in, left, beta, scored, candidates, draw = TRUE)
    if (pair$a1 == 0L || pair$a2 == 0L) return(rejected(kind))
    log_q_forward <- log_q_forward + pair$log
    entering <- c(pair$a1, pair$a2)
  } else {
    gram <- oracle_fill_gram(sc, set_in, scored)
    at <- integer(0)
    if (kind == 2L) {
      at <- min(s - 1, floor(oracle_draw_uniform() * s)) + 1
      leaving <- set_in[at]
      log_q_forward <- log_q_forward - log(s)
    }
    stays <- oracle_factor_less(gram, at)
    ev <- oracle_score_candidates(sc, stays, beta, scored, 0L, candidates)
    w <- oracle_model_weights(ev)
    m <- oracle_model_pick(ev, w)
    if (m == 0L) return(rejected(kind))
    log_q_forward <- log_q_forward + oracle_log_chance(ev, m, w)
    entering <- m
  }

  # 3. The spike draws of what leaves, in the order picked.
  new_leaving <- numeric(length(leaving))
  for (q in seq_along(leaving)) {
    j <- leaving[q]
    start <- oracle_swap_proposal(cfg, j, resid, beta[j], itemp, sigma2)
    new_leaving[q] <- oracle_draw_informed_spike(start)
    if (!is.finite(new_leaving[q]) || oracle_in_slab(new_leaving[q], cfg)) return(rejected(kind))
    log_q_forward <- log_q_forward + oracle_informed_spike_log_density(start, new_leaving[q])
  }

  # 4. The joint draw of the new set T.
  set_new <- sort(c(setdiff(set_in, leaving), entering))
  t <- length(set_new)
  partial <- oracle_remove_set(cfg, resid, set_new, beta)
  for (q in seq_along(leaving)) {
    partial <- partial - cfg$X[rows, leaving[q]] * (new_leaving[q] - beta[leaving[q]])
  }
  gram <- oracle_fill_gram(sc, set_new, partial)
  drawn <- oracle_factorise(gram$P, gram$h)
  if (!drawn$ok) return(rejected(kind))
  z <- numeric(t)
  for (q in seq_len(t)) z[q] <- oracle_draw_normal(1.0)
  y <- numeric(t)
  for (a in rev(seq_len(t))) {
    v <- z[a]
    for (q in seq_len(t - a) + a) v <- v - drawn$L[q, a] * y[q]
    y[a] <- v / drawn$L[a, a]
  }
  values <- numeric(t)
  for (a in seq_len(t)) {
    values[a] <- drawn$mu[a] + y[a]
    if (!is.finite(values[a]) || !oracle_in_slab(values[a], cfg)) return(rejected(kind))
  }
  log_q_forward <- log_q_forward + oracle_set_log_density(drawn, values)

  # 5. I and T together, increasing; what leaves takes its spike draw.
  changed <- sort(union(set_in, set_new))
  changed_values <- numeric(length(changed))
  for (q in seq_along(changed)) {
    a <- changed[q]
    changed_values[q] <- if (a %in% set_new) {
      values[match(a, set_new)]
    } else {
      new_leaving[match(a, leaving)]
    }
  }
  prop <- oracle_evaluate_block_change(st, cfg, k, changed, changed_values)

  # 6. The reverse move at the proposed state.
  after <- replace(beta, changed, changed_values)
  proposed <- prop$resid
  log_q_reverse <- -log(length(oracle_model_kinds(t, p)))
  if (kind == 1L && subset) log_q_reverse <- log_q_reverse + log((size + 1) / (N + 1))
  # The reverse move's candidates: those it would have drawn, what left in
  # place of what came in.
  back_candidates <- sort(c(setdiff(candidates, entering), leaving))
  sc <- oracle_model_scoring(cfg, omega(proposed), kappa)
  scored <- oracle_remove_set(cfg, proposed, set_new, after)
  if (kind == 0L) {
    gram <- oracle_fill_gram(sc, set_new, scored)
    ev <- vapply(seq_len(t), function(q) oracle_set_evidence(oracle_factor_less(gram, q)), 0)
    log_q_reverse <- log_q_reverse +
      oracle_log_chance(ev, match(entering, set_new), oracle_model_weights(ev))
  } else if (kind == 3L) {
    left <- match(entering, set_new)
    log_q_reverse <- log_q_reverse + log(2.0 / (t * (t - 1)))
    pair <- oracle_pair_choice(sc, set_new, left, after, scored, back_candidates, draw = FALSE,
                               a1 = leaving[1], a2 = leaving[2])
    log_q_reverse <- log_q_reverse + pair$log
  } else {
    gram <- oracle_fill_gram(sc, set_new, scored)
    at <- integer(0)
    if (kind == 2L) {
      at <- match(entering, set_new)
      log_q_reverse <- log_q_reverse - log(t)
    }
    stays <- oracle_factor_less(gram, at)
    ev <- oracle_score_candidates(sc, stays, after, scored, 0L, back_candidates)
    log_q_reverse <- log_q_reverse + oracle_log_chance(ev, leaving[1], oracle_model_weights(ev))
  }
  for (m in entering) {
    end <- oracle_swap_proposal(cfg, m, proposed, after[m], itemp, sigma2)
    log_q_reverse <- log_q_reverse + oracle_informed_spike_log_density(end, beta[m])
  }
  if (s > 0) {
    partial <- oracle_remove_set(cfg, proposed, set_in, after)
    for (m in entering) partial <- partial - cfg$X[rows, m] * (beta[m] - after[m])
    gram <- oracle_fill_gram(sc, set_in, partial)
    back <- oracle_factorise(gram$P, gram$h)
    log_q_reverse <- log_q_reverse +
      if (back$ok) oracle_set_log_density(back, beta[set_in]) else -Inf
  }

  # 7. The test.
  if (!(is.finite(prop$logpost) && is.finite(log_q_reverse) && is.finite(log_q_forward))) {
    return(rejected(kind))
  }
  u <- oracle_draw_uniform()
  a <- (oracle_tempered_log_ratio(cfg, k, prop$logpost, prop$loglik, st$logpost[k],
                                  st$loglik[k]) + log_q_reverse) - log_q_forward
  if (is.na(a) || !(a > log(u))) return(rejected(kind))
  oracle_commit_block_change(st, k, prop)
  list(kind = kind, accepted = TRUE)
}

ORACLE_MODEL_MOVE_RATES <- c("model_add_acceptance", "model_delete_acceptance",
                             "model_swap_acceptance", "model_pair_swap_acceptance")

oracle_summarise_model_moves <- function(st, cfg, res, r) {
  for (rate in seq_along(ORACLE_MODEL_MOVE_RATES)) {
    for (k in seq_len(cfg$K)) {
      res[[ORACLE_MODEL_MOVE_RATES[rate]]][r, k] <-
        oracle_rate_or_na(st$model_move_accepts[k, rate], st$model_move_attempts[k, rate])
    }
  }
  invisible(res)
}
