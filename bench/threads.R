# Speed of one run with worker threads (option `threads` of the package's
# sampler routine) against one thread.
#
#   Rscript bench/threads.R [threads, default 2]
#
# For each cell (K = 4 chains, p = 10, dense Gaussian X unless `zeros` says
# otherwise) the script makes the same call with threads = 1 and with
# `threads`, alternating, `reps` times each, and keeps each one's fastest time
# (the machine may be shared). Every call must return identical results and
# leave an identical .Random.seed, or the script stops. Columns:
#   split     whether n reaches the split threshold (kMinRowsToSplit in
#             src/sampler/row_workers.h); below it the call runs on one thread
#   seconds_1 / seconds_T   fastest time with one thread / with `threads`
#   speedup   seconds_1 / seconds_T
# The table is also written to bench/results/threads-<date>-<time>.csv.
suppressPackageStartupMessages(library(tevka))

bench_dir <- local({
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) dirname(normalizePath(file)) else "bench"
})
threads <- as.integer(commandArgs(trailingOnly = TRUE)[1])
if (is.na(threads)) threads <- 2L

split_rows <- local({
  header <- readLines(file.path(bench_dir, "..", "src", "sampler", "row_workers.h"))
  as.integer(sub(".*= *([0-9]+);.*", "\\1", grep("kMinRowsToSplit =", header, value = TRUE)))
})

K <- 4L
make_args <- function(n, p, zeros, seconds) {
  X <- matrix(rnorm(n * p), n, p)
  if (zeros > 0) X[runif(n * p) < zeros] <- 0
  beta <- c(1, -0.7, 0.5, rep(0, p - 3))
  y <- as.numeric(X %*% beta) + rt(n, df = 4)
  # Iterations for about `seconds` with one thread, from about 10.5 ns per
  # term on the dense path (the sparse path is faster).
  n_iter <- max(20L, as.integer(seconds / (K * p * n * 10.5e-9)))
  # Chains start at the true coefficients, as in bench/benchmark.R.
  list(beta_init = beta, y = y, X = X, inverse_temperatures = 0.8^(0:(K - 1)),
       coef_scales = rep(sqrt(0.5 / n), p), nu = 4, sigma2 = 0.5, spike_sd = 0.05, tau = 0.35,
       prior_inclusion = 0.5, n_iter = n_iter, burn_in = n_iter %/% 5L, thin = 1L, n_runs = 1L,
       n_temps = K, large_jump_prob = 0.1, swap_every = 1L)
}

timed_call <- function(args, threads) {
  set.seed(1)
  gc(FALSE)
  seconds <- system.time(
    result <- do.call(tevka:::mom_pt_sample_cpp,
                      c(args, list(options = list(threads = threads,
                                                  record_coefficients = TRUE)))))[["elapsed"]]
  list(seconds = seconds, result = result, seed = .Random.seed)
}

time_cell <- function(n, p = 10L, zeros = 0, seconds = 0.4, reps = 5L) {
  args <- make_args(n, p, zeros, seconds)
  one <- several <- numeric(reps)
  for (r in seq_len(reps)) {
    a <- timed_call(args, 1L)
    b <- timed_call(args, threads)
    if (!identical(a[c("result", "seed")], b[c("result", "seed")]))
      stop(sprintf("n = %d: results with %d threads differ from one thread", n, threads))
    one[r] <- a$seconds
    several[r] <- b$seconds
  }
  data.frame(n = n, p = p, K = K, zeros = round(mean(args$X == 0), 3), n_iter = args$n_iter,
             threads = threads, split = n >= split_rows, seconds_1 = min(one),
             seconds_T = min(several), speedup = min(one) / min(several), identical = TRUE)
}

set.seed(2026)
# Dense cells at n = 1000, around the split threshold and at n = 20000; then
# two sparse designs at n = 20000: 70% zeros (columns shared with the
# workers) and 90% zeros (columns evaluated on the calling thread).
dense_n <- sort(unique(c(1000L, split_rows %/% 2L, split_rows - 1L, split_rows,
                         2L * split_rows, 20000L)))
cells <- c(lapply(dense_n, function(n) list(n = n)),
           list(list(n = 20000L, zeros = 0.7, seconds = 0.2),
                list(n = 20000L, zeros = 0.9, seconds = 0.15)))
table <- do.call(rbind, lapply(cells, function(cell) do.call(time_cell, cell)))

options(width = 150)
cat(sprintf("Split threshold: n >= %d; %d core(s) reported by the system\n\n", split_rows,
            parallel::detectCores()))
source(file.path(bench_dir, "helpers.R"))
write_timed_result(table, "threads", bench_dir)
