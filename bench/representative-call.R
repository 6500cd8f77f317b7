# Wall time of one representative call of the native routine:
# n = 500, p = 20, K = 4, n_iter = 2000, 2 runs.  Run: Rscript bench/representative-call.R
library(tevka)

set.seed(1)
n <- 500
p <- 20
K <- 4
X <- matrix(rnorm(n * p), n, p)
y <- as.numeric(X[, 1:3] %*% c(1, -0.8, 0.5)) + rt(n, df = 3)
args <- list(beta_init = rep(0, p), y = y, X = X, inverse_temperatures = 0.8^(0:(K - 1)),
             coef_scales = rep(0.05, p), nu = 3, sigma2 = 1, spike_sd = 0.05, tau = 1,
             prior_inclusion = 0.2, n_iter = 2000L, burn_in = 500L, thin = 1L, n_runs = 2L,
             n_temps = as.integer(K), large_jump_prob = 0.1, swap_every = 1L)
times <- replicate(3, system.time(do.call(tevka:::mom_parallel_tempering_cpp, args))[["elapsed"]])
cat(sprintf("n = %d, p = %d, K = %d, n_iter = 2000, 2 runs: median %.3f s over 3 calls (%s)\n",
            n, p, K, median(times), paste(sprintf("%.3f", times), collapse = ", ")))
