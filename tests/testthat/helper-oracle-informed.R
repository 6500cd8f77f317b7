# Transcription of src/sampler/informed.*: the informed large jump of one
# coefficient, its proposal from the weighted sums of the chain's residuals,
# its draw and density, and its Metropolis-Hastings test.

# S and T over the rows of column j (its nonzero rows if it is mostly zeros),
# residuals `resid` of those rows, coefficient value b; R's sum() is the 80-bit
# sum in row order.
oracle_weighted_sums <- function(cfg, j, rows, resid, b) {
  x <- cfg$X[rows, j]
  e <- resid + x * b
  wx <- if (cfg$normal_errors) {
    x
  } else {
    (cfg$weight_scale / (1.0 + (resid * resid) * cfg$t_inv_nu_sigma2)) * x
  }
  list(S = sum(wx * x), T = sum(wx * e))
}

# The rows a column's sums run over.
oracle_informed_rows <- function(cfg, j) {
  if (cfg$sparse_column[j]) which(cfg$X[, j] != 0) else seq_len(cfg$n)
}

oracle_informed_proposal <- function(cfg, sums, itemp, sigma2) {
  precision <- (itemp * sums$S) / sigma2
  shift <- (itemp * sums$T) / sigma2
  spike_sq <- cfg$spike_sd * cfg$spike_sd
  tau_sq <- cfg$tau * cfg$tau
  v_s <- 1.0 / (precision + 1.0 / spike_sq)
  m_s <- v_s * shift
  v_t <- 1.0 / (precision + 1.0 / tau_sq)
  m_t <- v_t * shift
  log_z_spike <- 0.5 * (log(v_s / spike_sq) + (m_s * m_s) / v_s)
  log_z_slab <- 0.5 * (log(v_t / tau_sq) + (m_t * m_t) / v_t) + log((m_t * m_t + v_t) / tau_sq)
  d <- (cfg$log_w + log_z_slab) - (cfg$log1p_neg_w + log_z_spike)
  if (!is.na(d) && d >= 0) {
    tail <- log1p(exp(-d))
    log_slab <- -tail
    log_spike <- -d - tail
  } else {
    tail <- log1p(exp(d))
    log_slab <- d - tail
    log_spike <- -tail
  }
  list(m_s = m_s, v_s = v_s, m_t = m_t, v_t = v_t, log_slab = log_slab, log_spike = log_spike)
}

oracle_log_normal <- function(b, mean, var) {
  d <- b - mean
  (ORACLE_MOM_LOG_CONST - 0.5 * log(var)) - ((0.5 * d) * d) / var
}

oracle_log_sum <- function(s, t) {
  if (!is.na(s) && !is.na(t) && s >= t) s + log1p(exp(t - s)) else t + log1p(exp(s - t))
}

# Each component's own log density at b.
oracle_informed_spike_log_density <- function(q, b) oracle_log_normal(b, q$m_s, q$v_s)

oracle_informed_slab_log_density <- function(q, b) {
  log_abs_b <- log(abs(b))
  ((log_abs_b + log_abs_b) + oracle_log_normal(b, q$m_t, q$v_t)) - log(q$m_t * q$m_t + q$v_t)
}

oracle_informed_log_density <- function(q, b) {
  spike <- q$log_spike + oracle_informed_spike_log_density(q, b)
  slab <- q$log_slab + oracle_informed_slab_log_density(q, b)
  oracle_log_sum(spike, slab)
}

# The component's uniform; the spike's normal, or the slab's rejection loop.
oracle_draw_informed <- function(q) {
  u <- oracle_draw_uniform()
  if (is.na(exp(q$log_slab)) || !(u < exp(q$log_slab))) {
    return(oracle_draw_informed_spike(q))
  }
  oracle_draw_informed_slab(q)
}

oracle_draw_informed_spike <- function(q) q$m_s + oracle_draw_normal(sqrt(q$v_s))

oracle_draw_informed_slab <- function(q) {
  sd <- sqrt(q$v_t)
  a <- q$m_t / sd
  if (is.na(a) || !(abs(a) < 1e150)) return(NaN)
  a_sq <- a * a
  normal_share <- a_sq / (a_sq + 1.0)
  repeat {
    if (oracle_draw_uniform() < normal_share) {
      z <- oracle_draw_normal(1.0)
    } else {
      z1 <- oracle_draw_normal(1.0)
      z2 <- oracle_draw_normal(1.0)
      z3 <- oracle_draw_normal(1.0)
      radius <- sqrt((z1 * z1 + z2 * z2) + z3 * z3)
      z <- if (z1 < 0) -radius else radius
    }
    s <- a + z
    if (oracle_draw_uniform() < (s * s) / (2.0 * (a_sq + z * z))) break
  }
  q$m_t + sd * z
}

# The informed large jump of coefficient j of chain k; TRUE when accepted.
oracle_informed_jump <- function(st, cfg, k, j) {
  itemp <- cfg$inverse_temperatures[k]
  log_sigma2 <- if (cfg$learn_sigma2) st$log_sigma2[k] else log(cfg$sigma2)
  sigma2 <- exp(log_sigma2)
  b <- st$beta[k, j]
  rows <- oracle_informed_rows(cfg, j)
  resid <- st$resid[rows, k]
  forward <- oracle_informed_proposal(cfg, oracle_weighted_sums(cfg, j, rows, resid, b),
                                      itemp, sigma2)
  b_new <- oracle_draw_informed(forward)
  prop <- oracle_evaluate_coordinate_change(st, cfg, k, j, b_new)
  if (!is.finite(prop$logpost)) return(FALSE)
  reverse <- if (cfg$normal_errors) {
    forward
  } else {
    proposed_resid <- resid - cfg$X[rows, j] * prop$delta
    oracle_informed_proposal(cfg, oracle_weighted_sums(cfg, j, rows, proposed_resid, b_new),
                             itemp, sigma2)
  }
  log_q_reverse <- oracle_informed_log_density(reverse, b)
  log_q_forward <- oracle_informed_log_density(forward, b_new)
  if (!(is.finite(log_q_reverse) && is.finite(log_q_forward))) return(FALSE)
  u <- oracle_draw_uniform()
  a <- (oracle_tempered_log_ratio(cfg, k, prop$logpost, prop$loglik, st$logpost[k],
                                  st$loglik[k]) + log_q_reverse) - log_q_forward
  if (!is.na(a) && a > log(u)) {
    oracle_commit_coordinate_change(st, cfg, k, j, prop)
    return(TRUE)
  }
  FALSE
}
