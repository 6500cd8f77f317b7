# Statistical checks that exact comparison cannot make: the sampler targets the
# right distribution. Seeds are fixed, so the checks are deterministic; the
# tolerances are four standard errors of the estimate.

batch_means_se <- function(x, batches = 50) {
  size <- floor(length(x) / batches)
  means <- colMeans(matrix(x[seq_len(size * batches)], size))
  sd(means) / sqrt(batches)
}

# Standard error of the mean of the runs' means, from the batch means of each run.
pooled_se <- function(series) sqrt(sum(vapply(series, batch_means_se, 0)^2)) / length(series)

test_that("without data the recorded inclusion probabilities average the prior weight", {
  for (w in c(0.2, 0.6)) {
    set.seed(31)
    res <- tevka:::mom_parallel_tempering_cpp(
      beta_init = rep(0.5, 2), y = numeric(0), X = matrix(0, 0, 2),
      inverse_temperatures = c(1, 0.5), coef_scales = rep(0.5, 2), nu = 3, sigma2 = 1,
      spike_sd = 0.1, tau = 1, prior_inclusion = w, n_iter = 20000L, burn_in = 1000L,
      thin = 1L, n_runs = 2L, n_temps = 2L, large_jump_prob = 0.3, swap_every = 1L)
    series <- lapply(res$pip_draws, rowMeans)
    estimate <- mean(vapply(series, mean, 0))
    expect_lt(abs(estimate - w), 4 * pooled_se(series))
  }
})

test_that("a one-coefficient posterior matches numerical integration", {
  set.seed(3)
  n <- 15
  x <- rnorm(n)
  y <- 0.45 * x + rt(n, 3)
  nu <- 3
  sigma2 <- 1
  spike_sd <- 0.05
  tau <- 0.5
  w <- 0.5

  # Exact posterior on a fine grid: Student-t likelihood times the spike/slab prior.
  grid <- seq(-4, 4, length.out = 400001)
  log_const <- lgamma((1 + nu) / 2) - lgamma(nu / 2) - 0.5 * log(nu * pi * sigma2)
  loglik <- vapply(grid, function(b) {
    sum(log_const - (1 + nu) / 2 * log1p((y - x * b)^2 / (nu * sigma2)))
  }, 0)
  likelihood <- exp(loglik - max(loglik))
  spike <- (1 - w) * dnorm(grid, 0, spike_sd)
  slab <- w * grid^2 / tau^2 * dnorm(grid, 0, tau)
  posterior <- likelihood * (spike + slab)
  exact_mean <- sum(grid * posterior) / sum(posterior)
  exact_inclusion <- sum(likelihood * slab) / sum(posterior)

  set.seed(10)
  res <- tevka:::mom_parallel_tempering_cpp(
    beta_init = 0, y = y, X = matrix(x), inverse_temperatures = c(1, 0.6, 0.3),
    coef_scales = 1, nu = nu, sigma2 = sigma2, spike_sd = spike_sd, tau = tau,
    prior_inclusion = w, n_iter = 12000L, burn_in = 1000L, thin = 1L, n_runs = 10L,
    n_temps = 3L, large_jump_prob = 0.2, swap_every = 1L)

  series <- lapply(res$pip_draws, function(d) d[, 1])
  inclusion <- mean(vapply(series, mean, 0))
  expect_lt(abs(inclusion - exact_inclusion), 4 * pooled_se(series))

  # Only the means of the coefficient are returned, so its standard error comes
  # from the spread of the ten independent runs.
  run_means <- res$beta_means[, 1]
  expect_lt(abs(mean(run_means) - exact_mean), 4 * sd(run_means) / sqrt(length(run_means)))
})
