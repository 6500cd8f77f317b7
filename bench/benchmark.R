# Speed of the sampler against its arithmetic floor.
#
#   Rscript bench/benchmark.R            (or: make bench)
#
# For each cell of the grid (n in 100, 1000, 10000; p in 10, 50; K = 4; dense
# Gaussian X) and for a sparse design (90% zeros), the script times one call of
# the native routine with about a second of work, times the floor kernel
# (bench/floor_kernel.cpp: only the per-observation arithmetic every proposal
# needs on a dense design, over the same number of terms) and the sample.int
# evaluations alone (K per iteration), and prints one table:
#   updates_per_s   coordinate updates per second
#   ns_per_term     sampler time per observation term (updates x n)
#   floor_ratio     floor time / sampler time (1 = at the floor)
#   sample_int_share  share of the sampler's time spent in sample.int
#   speedup         sparse cell only: dense-path time on the same shape / sparse time
# The table is also written to bench/results/benchmark-<date>.csv.
suppressPackageStartupMessages(library(tevka))

bench_dir <- local({
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) dirname(normalizePath(file)) else "bench"
})
Sys.setenv(PKG_CXXFLAGS = "-ffp-contract=off")
Rcpp::sourceCpp(file.path(bench_dir, "floor_kernel.cpp"), rebuild = TRUE)

K <- 4L
nu <- 4
sigma2 <- 0.5
t_exponent <- (1 + nu) * 0.5
t_inv <- 1 / (nu * sigma2)
t_log_const <- lgamma(t_exponent) - lgamma(0.5 * nu) - 0.5 * log(nu * pi * sigma2)

make_data <- function(n, p, zero_fraction = 0) {
  X <- matrix(rnorm(n * p), n, p)
  if (zero_fraction > 0) X[runif(n * p) < zero_fraction] <- 0
  beta <- c(1, -0.7, 0.5, rep(0, p - 3))
  noise <- rt(n, df = 4)
  list(X = X, y = as.numeric(X %*% beta) + noise, noise = noise)
}

sampler_args <- function(d, n_iter) {
  p <- ncol(d$X)
  list(beta_init = rep(0, p), y = d$y, X = d$X, inverse_temperatures = 0.8^(0:(K - 1)),
       coef_scales = rep(sqrt(sigma2 / nrow(d$X)), p), nu = nu, sigma2 = sigma2,
       spike_sd = 0.05, tau = 0.35, prior_inclusion = 0.5, n_iter = as.integer(n_iter),
       burn_in = as.integer(n_iter %/% 5), thin = 1L, n_runs = 1L, n_temps = K,
       large_jump_prob = 0.1, swap_every = 1L)
}

elapsed <- function(expr) {
  gc(FALSE)
  system.time(expr)[["elapsed"]]
}

# Iterations for about `seconds` of work, from a guess of 12 ns per term and
# 4 microseconds per sample.int evaluation.
iterations_for <- function(n, p, seconds = 1) {
  per_iteration <- K * p * n * 12e-9 + K * 4e-6
  max(10L, as.integer(ceiling(seconds / per_iteration)))
}

time_cell <- function(n, p, d = make_data(n, p), n_iter = iterations_for(n, p)) {
  args <- sampler_args(d, n_iter)
  set.seed(1)
  sampler <- elapsed(do.call(tevka:::mom_parallel_tempering_cpp, args))
  # Residuals of the size the sampler sees once it has found the signal.
  resid <- matrix(d$noise, n, K)
  floor <- elapsed(floor_kernel(d$X, resid, n_iter, t_log_const, t_exponent, t_inv))
  draws <- K * n_iter
  sample_int <- elapsed(for (i in seq_len(draws)) sample.int(p))
  updates <- K * p * n_iter
  data.frame(n = n, p = p, K = K, zeros = mean(d$X == 0), n_iter = n_iter,
             seconds = sampler, updates_per_s = updates / sampler,
             ns_per_term = 1e9 * sampler / (updates * n),
             floor_ratio = floor / sampler, sample_int_share = sample_int / sampler)
}

set.seed(2026)
grid <- expand.grid(p = c(10L, 50L), n = c(100L, 1000L, 10000L))
rows <- lapply(seq_len(nrow(grid)), function(i) time_cell(grid$n[i], grid$p[i]))
table <- do.call(rbind, rows)
table$speedup <- NA_real_

# Sparse design: 90% zeros, against the dense path on the same shape.
sparse <- time_cell(10000L, 50L, make_data(10000L, 50L, zero_fraction = 0.9),
                    n_iter = iterations_for(10000L, 50L, seconds = 0.3))
dense_seconds_per_iter <- table$seconds[table$n == 10000 & table$p == 50] /
  table$n_iter[table$n == 10000 & table$p == 50]
sparse$speedup <- dense_seconds_per_iter / (sparse$seconds / sparse$n_iter)
table <- rbind(table, sparse)

# Peak memory of the largest dense call, as the rise of the process's
# high-water mark (Linux only).
peak_kb <- function() {
  status <- "/proc/self/status"
  if (!file.exists(status)) return(NA_real_)
  line <- grep("^VmHWM:", readLines(status), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line))
}

printed <- table
num <- vapply(printed, is.numeric, logical(1))
printed[num] <- lapply(printed[num], function(v) signif(v, 3))
print(printed, row.names = FALSE)

out <- file.path(bench_dir, "results", sprintf("benchmark-%s.csv", format(Sys.time(), "%Y%m%d-%H%M%S")))
dir.create(dirname(out), showWarnings = FALSE, recursive = TRUE)
utils::write.csv(table, out, row.names = FALSE)
cat("\nWritten to", out, "\n")
