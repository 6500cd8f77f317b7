# The CPU cost of one predictor swap attempt at n = 200, p = 20000: a short
# fit with 20 attempts per iteration minus the same fit without swaps, over
# the attempts made. Run it against two builds to compare them:
#
#   R_LIBS=<library> Rscript bench/swap-attempt.R [repeats]
suppressPackageStartupMessages(library(tevka))
repeats <- as.integer(commandArgs(TRUE)[1])
if (is.na(repeats)) repeats <- 3L

set.seed(1)
n <- 200
p <- 20000
x <- matrix(rnorm(n * p), n, p, dimnames = list(NULL, paste0("x", seq_len(p))))
y <- drop(x[, 7 * (1:5)] %*% c(1, -0.8, 0.7, 0.6, -0.9)) + rnorm(n)

fit_seconds <- function(swaps) {
  set.seed(2)
  t <- system.time(suppressWarnings(mom_pt(x, y, n_runs = 1, n_iter = 40, burn_in = 30,
                                           predictor_swaps = swaps)))
  t[["user.self"]] + t[["sys.self"]]
}

ms <- replicate(repeats, 1000 * (fit_seconds(20) - fit_seconds(0)) / (40 * 20))
cat(sprintf("one swap attempt: %.2f ms (median of %d; each %s)\n", stats::median(ms), repeats,
            paste(sprintf("%.2f", ms), collapse = ", ")))
