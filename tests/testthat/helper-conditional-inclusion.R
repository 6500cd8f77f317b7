# A Gamma(shape, 1) draw by Marsaglia and Tsang's method, from rnorm and runif.
unit_gamma_draw <- function(shape) {
  a <- if (shape < 1) shape + 1 else shape
  d <- a - 1 / 3
  c <- 1 / sqrt(9 * d)
  repeat {
    repeat {
      x <- rnorm(1)
      v <- 1 + c * x
      if (v > 0) break
    }
    v <- v^3
    u <- runif(1)
    if (u < 1 - 0.0331 * x^4 || log(u) < 0.5 * x^2 + d * ((1 - v) + log(v))) break
  }
  if (shape < 1) d * v * runif(1)^(1 / shape) else d * v
}

# The inclusion probabilities given the rest, written with R's matrix algebra
# from the formulas of R/conditional-inclusion.R: the weights drawn draw by
# draw, then the sums of every draw and coefficient at once.
slab_given_rest_in_r <- function(x, y, beta, intercept, sigma2, w, nu, spike_sd, tau) {
  resid <- sweep(y - x %*% t(beta), 2L, intercept, check.margin = FALSE)
  weights <- array(1, dim(resid))
  if (!all(is.infinite(nu))) {
    rate <- (rep(nu, each = nrow(x)) + sweep(resid^2, 2L, sigma2, "/")) / 2
    unit <- vapply(seq_along(nu), function(d) {
      vapply(seq_len(nrow(x)), function(i) unit_gamma_draw((nu[d] + 1) / 2), 0)
    }, numeric(nrow(x)))
    weights <- unit / rate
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
