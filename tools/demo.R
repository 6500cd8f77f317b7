# Runs the sampler on a small built-in example and prints the result's structure.
library(tevka)

set.seed(1)
n <- 60
X <- cbind(x1 = rnorm(n), x2 = rnorm(n), x3 = rnorm(n))
y <- 2 * X[, "x1"] + rt(n, df = 3)

res <- tevka:::mom_parallel_tempering_cpp(
  beta_init = rep(0, 3), y = y, X = X, inverse_temperatures = c(1, 0.8, 0.64),
  coef_scales = rep(0.3, 3), nu = 3, sigma2 = 1, spike_sd = 0.05, tau = 1,
  prior_inclusion = 0.5, n_iter = 2000L, burn_in = 500L, thin = 5L, n_runs = 2L,
  n_temps = 3L, large_jump_prob = 0.1, swap_every = 1L)
str(res)
cat("\nPosterior inclusion probabilities (mean over runs):\n")
print(round(colMeans(do.call(rbind, res$pip_draws)), 3))
