# Grids for exact posteriors of two standardised coefficients: the trapezoid
# rule's nodes and weights, and the Student-t log-likelihood over the grid.

# Nodes of spacing `step` over [-limit, limit], four times finer over 8 spike
# sds around zero so that the narrow spike is resolved, with their trapezoid
# weights.
coefficient_grid <- function(limit, step, spike_sd) {
  b <- sort(unique(c(seq(-limit, limit, by = step),
                     seq(-8 * spike_sd, 8 * spike_sd, by = step / 4))))
  list(b = b, weight = (c(diff(b), 0) + c(0, diff(b))) / 2)
}

# loglik[k, l]: the log-likelihood (up to a constant) at coefficients
# (b[k], b[l]) of the two columns of x.
pair_loglik <- function(x, y, b, nu, sigma2) {
  loglik <- matrix(0, length(b), length(b))
  for (i in seq_along(y)) {
    residual <- y[i] - outer(x[i, 1] * b, x[i, 2] * b, "+")
    loglik <- loglik - (nu + 1) / 2 * log1p(residual^2 / (nu * sigma2))
  }
  loglik
}
