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
#   updates_per_s     coordinate updates per second
#   ns_per_term       sampler time per observation term (updates x n)
#   floor_ratio       floor time / sampler time (1 = at the floor)
#   sample_int_share  share of the sampler's time spent in sample.int
#   speedup           sparse cell only: time of the dense path on the same data /
#                     time of the sparse path
# The table is also written to bench/results/benchmark-<date>-<time>.csv.
#
# log1p takes longer for larger arguments, so the floor works on residuals of
# the size the sampler's chains have: each chain's starting residuals (the
# chains start at the true coefficients, then all but the first are jittered
# exactly as the sampler jitters them), with one step per proposal drawn at the
# sampler's proposal sizes (local moves and large jumps, widened by
# temperature).
#
# The dense path on the sparse data: every zero of X becomes 1e-200. That is a
# nonzero entry, so no shortcut applies, yet x * delta is then far below the
# last bit of any residual and every residual, term, decision and result stays
# the same; the script checks that the two results are identical.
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
  list(X = X, y = as.numeric(X %*% beta) + noise, noise = noise, beta = beta)
}

ladder <- 0.8^(0:(K - 1))
tau <- 0.35
spike_sd <- 0.05
large_jump_prob <- 0.1

sampler_args <- function(d, n_iter) {
  p <- ncol(d$X)
  # Chains start at the true coefficients, so the timing is that of sampling
  # the posterior, with residuals of the noise's size, as in the floor kernel.
  list(beta_init = d$beta, y = d$y, X = d$X, inverse_temperatures = ladder,
       coef_scales = rep(sqrt(sigma2 / nrow(d$X)), p), nu = nu, sigma2 = sigma2,
       spike_sd = spike_sd, tau = tau, prior_inclusion = 0.5, n_iter = as.integer(n_iter),
       burn_in = as.integer(n_iter %/% 5), thin = 1L, n_runs = 1L, n_temps = K,
       large_jump_prob = large_jump_prob, swap_every = 1L)
}

# The chains' starting residuals: chain 1 at the true coefficients, the others
# jittered as the sampler's first run jitters them (same draws from the same seed).
starting_residuals <- function(d, seed) {
  set.seed(seed)
  p <- ncol(d$X)
  beta <- matrix(d$beta, p, K)
  for (k in seq_len(K)[-1]) {
    included <- (k - 1) / K > runif(p)
    for (j in which(included)) beta[j, k] <- rnorm(1, 0, tau) + beta[j, k]
    for (j in which(!included)) beta[j, k] <- rnorm(1, 0, spike_sd) + beta[j, k]
  }
  d$y - d$X %*% beta
}

# One step per proposal, at the sampler's proposal sizes (scales before
# adaptation), in the order iterations, chains, columns.
proposal_steps <- function(p, n, n_iter) {
  widen <- rep(rep(1 / sqrt(ladder), each = p), n_iter)
  large <- runif(length(widen)) < large_jump_prob
  sd <- ifelse(large, tau, 2.4 * sqrt(sigma2 / n)) * widen
  rnorm(length(sd), 0, sd)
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
  resid <- starting_residuals(d, seed = 1)
  steps <- proposal_steps(p, n, n_iter)
  floor <- elapsed(floor_kernel(d$X, resid, steps, n_iter, t_log_const, t_exponent, t_inv))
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

# Sparse design: 90% zeros, against the dense path on the same data.
sparse_data <- make_data(10000L, 50L, zero_fraction = 0.9)
sparse_iter <- iterations_for(10000L, 50L, seconds = 0.3)
sparse <- time_cell(10000L, 50L, sparse_data, n_iter = sparse_iter)
filled <- sparse_data
filled$X[filled$X == 0] <- 1e-200
set.seed(1)
dense_seconds <- elapsed(dense_result <- do.call(tevka:::mom_parallel_tempering_cpp,
                                                 sampler_args(filled, sparse_iter)))
set.seed(1)
sparse_result <- do.call(tevka:::mom_parallel_tempering_cpp, sampler_args(sparse_data, sparse_iter))
if (!identical(dense_result, sparse_result)) stop("sparse and dense paths disagree")
sparse$speedup <- dense_seconds / sparse$seconds
table <- rbind(table, sparse)

# Peak memory of the largest dense cell, in a fresh R process: the process's
# high-water mark is reset just before the call (Linux: /proc/self/clear_refs)
# and read after it, against the resident size before it.
# nolint start: line_length_linter.
peak_memory <- function(n, p, n_iter) {
  script <- sprintf('
    status <- function(key) as.numeric(gsub("[^0-9]", "", grep(key, readLines("/proc/self/status"), value = TRUE)))
    suppressPackageStartupMessages(library(tevka))
    set.seed(1); X <- matrix(rnorm(%d * %d), %d); y <- rnorm(%d)
    args <- list(rep(0, %d), y, X, 0.8^(0:3), rep(0.01, %d), 4, 0.5, 0.05, 0.35, 0.5,
                 %dL, 0L, 1L, 1L, 4L, 0.1, 1L)
    invisible(gc())
    writeLines("5", "/proc/self/clear_refs")
    before <- status("^VmRSS:")
    res <- do.call(tevka:::mom_parallel_tempering_cpp, args)
    cat(status("^VmHWM:") - before, (object.size(X) + object.size(y)) / 1024, "\n")',
    n, p, n, n, p, p, n_iter)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(script)), stdout = TRUE)
  as.numeric(strsplit(trimws(out[length(out)]), " ")[[1]])
}
# nolint end
if (file.exists("/proc/self/clear_refs")) {
  largest <- table[table$n == 10000 & table$p == 50 & table$zeros == 0, ]
  mem <- peak_memory(10000L, 50L, largest$n_iter)
  cat(sprintf("Peak memory of the n = 10000, p = 50 call: %.0f KiB above the process's size before it (inputs: %.0f KiB)\n\n", # nolint: line_length_linter.
              mem[1], mem[2]))
}

options(width = 150)
source(file.path(bench_dir, "helpers.R"))
write_timed_result(table, "benchmark", bench_dir)
