# Speed of a whole fit (the sampler and the inclusion probabilities given the
# rest that follow it) with `threads = 2` against one thread: n = 20000,
# p = 10 and n = 2000, p = 500, one run of 300 iterations, with and without
# `rao_blackwell`. The four calls of a cell alternate, `reps` rounds, and
# the fastest time of each is kept (the machine may be shared); results must
# be identical, or the script stops.
#   Rscript bench/fit-threads.R [label] [reps]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
reps <- if (length(args) >= 2) as.integer(args[[2]]) else 5L

cell <- function(n, p) {
  set.seed(1)
  x <- matrix(rnorm(n * p), n, p)
  list(x = x, y = drop(x[, 1:3] %*% c(0.5, -0.3, 0.2)) + rt(n, 4))
}
fit_with <- function(d, threads, rao_blackwell) {
  set.seed(2)
  seconds <- system.time(fit <- mom_pt(d$x, d$y, n_iter = 300, burn_in = 100, n_runs = 1,
                                       threads = threads, rao_blackwell = rao_blackwell))
  list(seconds = seconds[["elapsed"]], fit = fit[c("inclusion", "coefficients", "draws")])
}
rows <- list()
for (shape in list(c(20000, 10), c(2000, 500))) {
  d <- cell(shape[1], shape[2])
  # Each round makes the four calls in turn, so that a busy moment of the
  # machine slows calls of every kind alike.
  times <- array(NA_real_, c(reps, 2, 2))
  for (r in seq_len(reps)) {
    for (with_pass in 1:2) {
      one <- fit_with(d, 1L, with_pass == 1)
      two <- fit_with(d, 2L, with_pass == 1)
      if (!identical(one$fit, two$fit)) stop("threads = 2 changed the fit")
      times[r, with_pass, ] <- c(one$seconds, two$seconds)
    }
  }
  for (with_pass in 1:2) {
    best <- apply(times[, with_pass, , drop = FALSE], 3, min)
    rows[[length(rows) + 1]] <- data.frame(n = shape[1], p = shape[2],
                                           what = if (with_pass == 1) "fit" else "fit, no pass",
                                           seconds_1 = best[1], seconds_2 = best[2],
                                           speedup = best[1] / best[2])
  }
  beta <- matrix(stats::rnorm(200 * shape[2], sd = 0.01), 200, shape[2])
  pass <- function(threads) {
    set.seed(3)
    seconds <- system.time(out <- tevka:::slab_given_rest_cpp(
      d$x, d$y, beta, rep(0, 200), rep(1, 200), rep(0.3, 200), rep(4, 200), 0.01, 0.35,
      threads))[["elapsed"]]
    list(seconds = seconds, out = out)
  }
  times <- matrix(NA_real_, reps, 2)
  for (r in seq_len(reps)) {
    one <- pass(1L)
    two <- pass(2L)
    if (!identical(one$out, two$out)) stop("threads = 2 changed the pass")
    times[r, ] <- c(one$seconds, two$seconds)
  }
  best <- apply(times, 2, min)
  rows[[length(rows) + 1]] <- data.frame(n = shape[1], p = shape[2], what = "pass alone",
                                         seconds_1 = best[1], seconds_2 = best[2],
                                         speedup = best[1] / best[2])
}
write_result(do.call(rbind, rows), sprintf("fit-threads-%s", label))
