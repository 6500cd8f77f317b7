# Transcription of src/sampler/twins.*: finding the twin pairs, the moves between
# them and their summaries.

# Pairs of searched columns (a < b, in increasing order) whose correlation
# exceeds the threshold in magnitude, with its sign and the ratio of the
# columns' centred norms; the p most correlated when there are more (earlier
# pairs first on ties). None without a threshold. The searched columns are all
# of them, or with more than `max_columns` the max_columns most correlated with
# y in magnitude (earlier columns first on ties). Sums are plain double sums in
# row order.
oracle_find_twin_pairs <- function(X, threshold, y = NULL, max_columns = Inf) {
  none <- list(a = integer(0), b = integer(0), sign = numeric(0), ratio = numeric(0))
  p <- ncol(X)
  n <- nrow(X)
  if (is.null(threshold) || p < 2 || n < 2) return(none)
  mean <- numeric(p)
  norm <- numeric(p)
  for (j in seq_len(p)) {
    total <- 0
    for (i in seq_len(n)) total <- total + X[i, j]
    mean[j] <- total / n
    squares <- 0
    for (i in seq_len(n)) squares <- squares + (X[i, j] - mean[j]) * (X[i, j] - mean[j])
    norm[j] <- sqrt(squares)
  }
  searched <- oracle_searched_columns(X, y, mean, norm, max_columns)
  found <- list()
  for (a in searched) {
    for (b in searched[searched > a]) {
      r <- 0
      if (norm[a] > 0 && norm[b] > 0) {
        products <- 0
        for (i in seq_len(n)) products <- products + (X[i, a] - mean[a]) * (X[i, b] - mean[b])
        r <- (products / norm[a]) / norm[b]
      }
      if (abs(r) > threshold) {
        found[[length(found) + 1L]] <- list(a = a, b = b, sign = if (r > 0) 1 else -1,
                                            ratio = norm[b] / norm[a], strength = abs(r))
      }
    }
  }
  if (!length(found)) return(none)
  if (length(found) > p) {
    strength <- vapply(found, `[[`, 0, "strength")
    found <- found[sort(order(-strength, seq_along(found))[seq_len(p)])]
  }
  list(a = vapply(found, `[[`, 0L, "a"), b = vapply(found, `[[`, 0L, "b"),
       sign = vapply(found, `[[`, 0, "sign"), ratio = vapply(found, `[[`, 0, "ratio"))
}

# All columns, or the max_columns with the largest |x_j' (y - mean(y))| / |x_j|
# (0 for a constant column), earlier columns first on ties, in increasing order.
oracle_searched_columns <- function(X, y, mean, norm, max_columns) {
  p <- ncol(X)
  n <- nrow(X)
  if (p <= max_columns) return(seq_len(p))
  total <- 0
  for (i in seq_len(n)) total <- total + y[i]
  y_mean <- total / n
  score <- numeric(p)
  for (j in seq_len(p)) {
    if (!(norm[j] > 0)) next
    products <- 0
    for (i in seq_len(n)) products <- products + (X[i, j] - mean[j]) * (y[i] - y_mean)
    score[j] <- abs(products) / norm[j]
  }
  sort(order(-score, seq_len(p))[seq_len(max_columns)])
}

# Whether a pair may be moved or proposed at (b_a, b_b): always with
# twins_when_out, otherwise only with one of them in.
oracle_pair_movable <- function(cfg, b_a, b_b) {
  cfg$twins_when_out || oracle_in_slab(b_a, cfg) || oracle_in_slab(b_b, cfg)
}

# Tempered Metropolis test of the pair change, rejected without a draw when
# the pair could not be moved from there (neither in, without twins_when_out); a uniform only when the proposed log posterior is
# finite. Returns whether it was accepted.
oracle_try_pair_change <- function(st, cfg, k, a, b, new_a, new_b) {
  if (!oracle_pair_movable(cfg, new_a, new_b)) return(FALSE)
  prop <- oracle_evaluate_pair_change(st, cfg, k, a, b, new_a, new_b)
  if (!oracle_tempered_accept(cfg, k, prop$logpost, prop$loglik, st$logpost[k], st$loglik[k])) {
    return(FALSE)
  }
  oracle_commit_pair_change(st, k, a, b, prop)
  TRUE
}

# Every pair in turn that may be moved (oracle_pair_movable): the exchange (b_a, b_b) -> (s c b_b, s b_a / c), then a
# shift (d, -s d / c) along the ridge, d normal of sd
# tau / sqrt(inverse temperature).
oracle_update_twins <- function(st, cfg, k) {
  counted <- st$t > cfg$burn_in
  pairs <- cfg$twin_pairs
  for (q in seq_along(pairs$a)) {
    a <- pairs$a[q]
    b <- pairs$b[q]
    s <- pairs$sign[q]
    c <- pairs$ratio[q]
    if (!oracle_pair_movable(cfg, st$beta[k, a], st$beta[k, b])) next
    swapped <- oracle_try_pair_change(st, cfg, k, a, b, (s * c) * st$beta[k, b],
                                      (s * st$beta[k, a]) / c)
    if (counted) {
      st$twin_attempts[k] <- st$twin_attempts[k] + 1
      if (swapped) st$twin_accepts[k] <- st$twin_accepts[k] + 1
    }
    shift <- oracle_draw_normal(cfg$tau / sqrt(cfg$inverse_temperatures[k]))
    moved <- oracle_try_pair_change(st, cfg, k, a, b, st$beta[k, a] + shift,
                                    st$beta[k, b] - (s * shift) / c)
    if (counted) {
      st$ridge_attempts[k] <- st$ridge_attempts[k] + 1
      if (moved) st$ridge_accepts[k] <- st$ridge_accepts[k] + 1
    }
  }
  invisible(st)
}

oracle_summarise_twins <- function(st, cfg, res, r) {
  for (k in seq_len(cfg$K)) {
    res$twin_acceptance[r, k] <- oracle_rate_or_na(st$twin_accepts[k], st$twin_attempts[k])
    res$ridge_acceptance[r, k] <- oracle_rate_or_na(st$ridge_accepts[k], st$ridge_attempts[k])
  }
  invisible(res)
}
