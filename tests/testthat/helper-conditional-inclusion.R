# The starting state of a draw's stream (MRG32k3a's two components, three
# values each) from six of the session's uniforms, as the native pass seeds it.
draw_stream_state <- function(u) {
  s1 <- floor(u[1:3] * 4294967087)
  s2 <- floor(u[4:6] * 4294944443)
  if (all(s1 == 0)) s1[1] <- 1
  if (all(s2 == 0)) s2[1] <- 1
  c(s1, s2)
}

# One draw's stream of uniforms: L'Ecuyer's MRG32k3a in double arithmetic,
# from draw_stream_state(u).
draw_stream <- function(u) {
  m1 <- 4294967087
  m2 <- 4294944443
  state <- draw_stream_state(u)
  s1 <- state[1:3]
  s2 <- state[4:6]
  spare <- NULL
  uniform <- function() {
    p1 <- (1403580 * s1[2] - 810728 * s1[1]) %% m1
    s1 <<- c(s1[2:3], p1)
    p2 <- (527612 * s2[3] - 1370589 * s2[1]) %% m2
    s2 <<- c(s2[2:3], p2)
    norm <- 2.328306549295727688e-10
    if (p1 > p2) (p1 - p2) * norm else ((p1 - p2) + m1) * norm
  }
  # Marsaglia's polar method: the first of each pair, then the second.
  normal <- function() {
    if (!is.null(spare)) {
      z <- spare
      spare <<- NULL
      return(z)
    }
    repeat {
      a <- 2 * uniform() - 1
      b <- 2 * uniform() - 1
      s <- a * a + b * b
      if (s > 0 && s < 1) {
        factor <- sqrt(-2 * log(s) / s)
        spare <<- b * factor
        return(a * factor)
      }
    }
  }
  list(uniform = uniform, normal = normal)
}

# A Gamma(shape, 1) draw by Marsaglia and Tsang's method, from a draw's stream.
unit_gamma_draw <- function(shape, stream) {
  a <- if (shape < 1) shape + 1 else shape
  d <- a - 1 / 3
  c <- 1 / sqrt(9 * d)
  repeat {
    repeat {
      x <- stream$normal()
      v <- 1 + c * x
      if (v > 0) break
    }
    v <- v * v * v
    u <- stream$uniform()
    x_sq <- x * x
    if (u < 1 - 0.0331 * (x_sq * x_sq) || log(u) < 0.5 * x_sq + d * ((1 - v) + log(v))) break
  }
  if (shape < 1) d * v * stream$uniform()^(1 / shape) else d * v
}

# The inclusion probabilities given the rest, written with R's matrix algebra
# from the formulas of R/conditional-inclusion.R: the weights drawn draw by
# draw, each draw's from its own stream, then the sums of every draw and
# coefficient at once.
slab_given_rest_in_r <- function(x, y, beta, intercept, sigma2, w, nu, spike_sd, tau) {
  resid <- sweep(y - x %*% t(beta), 2L, intercept, check.margin = FALSE)
  weights <- array(1, dim(resid))
  if (!all(is.infinite(nu))) {
    rate <- (rep(nu, each = nrow(x)) + sweep(resid^2, 2L, sigma2, "/")) / 2
    unit <- vapply(seq_along(nu), function(d) {
      if (is.infinite(nu[d])) return(rep(1, nrow(x)))
      stream <- draw_stream(runif(6))
      vapply(seq_len(nrow(x)), function(i) unit_gamma_draw((nu[d] + 1) / 2, stream), 0)
    }, numeric(nrow(x)))
    finite <- is.finite(nu)
    weights[, finite] <- unit[, finite] / rate[, finite]
  }
  s_sum <- crossprod(x * x, weights)
  t_sum <- crossprod(x, weights * resid) + t(beta) * s_sum
  precision <- sweep(s_sum, 2L, sigma2, "/")
  shift <- sweep(t_sum, 2L, sigma2, "/")
  v_spike <- 1 / (precision + 1 / spike_sd^2)
  v_slab <- 1 / (precision + 1 / tau^2)
  log_spike <- (log(v_spike / spike_sd^2) + v_spike * shift^2) / 2
  log_slab <- (log(v_slab / tau^2) + v_slab * shift^2) / 2 +
    log(((v_slab * shift)^2 + v_slab) / tau^2)
  t(plogis(sweep(log_slab - log_spike, 2L, qlogis(w), "+")))
}
