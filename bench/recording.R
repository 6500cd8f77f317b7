# Cost of recording coefficient draws: the package's own routine with
# record_coefficients = TRUE against the plain routine on the same arguments
# and seed (results identical but for the recorded draws).
#
#   Rscript bench/recording.R
#
# Each cell (n in 1000, 10000; p in 10, 50; K = 4) records every iteration
# after a burn-in of 10% and takes about a second per call. The two calls
# alternate, 11 times each; the table shows their median times and the
# slowdown in percent. Written to bench/results/recording-<date>.csv.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))

plain <- function(a) do.call(tevka:::mom_parallel_tempering_cpp, a)
recording <- function(a) {
  do.call(tevka:::mom_pt_sample_cpp, c(a, list(options = list(record_coefficients = TRUE))))
}

cells <- expand.grid(p = c(10, 50), n = c(1000, 10000))
rows <- lapply(seq_len(nrow(cells)), function(i) {
  n <- cells$n[i]
  p <- cells$p[i]
  args <- cell_args(n, p, n_iter = round(8e7 / (n * p * 4)), sigma2 = 1)
  set.seed(2)
  a <- plain(args)
  set.seed(2)
  b <- recording(args)
  stopifnot(identical(a, b[1:6]))
  med <- paired_medians(plain, recording, args)
  data.frame(n = n, p = p, K = 4, n_iter = args$n_iter, plain_s = med[1], recording_s = med[2],
             slowdown_pct = round(100 * (med[2] / med[1] - 1), 1))
})
write_result(do.call(rbind, rows), "recording")
