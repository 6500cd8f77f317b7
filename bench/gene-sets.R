# Which gene sets riboflavin's runs visit: 4 runs of seven chains on the
# ladder 1, 0.9, 0.8, 0.7, 0.6, 0.45, 0.3 (one predictor swap attempt per
# iteration, 3000 iterations) under future::plan(multisession) on 2 cores,
# for the given seeds, with the adaptive scan as by default or off. Per fit:
# the time and how far the runs are apart; per run: the distinct sets of genes
# in the slab among its recorded draws (a gene is in when its standardised
# coefficient is beyond 10 spike sds), how often the set changes between
# draws, the share of draws that hold each of the two genes on which the
# runs disagree most, and the run's most frequent set with its share; and how
# far apart the runs' fitted values are (the largest root-mean-square
# difference between two runs' posterior-mean fits, in the response's units).
#
#   Rscript bench/gene-sets.R [riboflavin.rds] [seeds, e.g. 1,2,3] [scan: default|off]
#
# Written to bench/results/gene-sets-<scan>-<date>.csv.
suppressPackageStartupMessages({
  library(tevka)
  library(future)
})
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
ribo <- read_riboflavin(if (length(args) >= 1) args[1] else NA)
seeds <- if (length(args) >= 2) as.integer(strsplit(args[2], ",")[[1]]) else 1L
scan <- if (length(args) >= 3) args[3] else "default"
stopifnot(scan %in% c("default", "off"))
ladder <- c(1, 0.9, 0.8, 0.7, 0.6, 0.45, 0.3)

# The genes in the slab at each recorded draw of each run (the draws are of
# the standardised coefficients, the spike's scale).
slab_sets <- function(fit, x) {
  lapply(fit$draws$beta_draws, function(b) {
    inside <- abs(b) > 10 * fit$settings$spike_sd
    colnames(inside) <- colnames(x)
    inside
  })
}

# The largest root-mean-square difference between two runs' fitted values at
# their posterior-mean coefficients.
fitted_apart <- function(fit, x) {
  fitted <- vapply(tevka:::coefficient_draws_by_run(fit),
                   function(b) drop(cbind(1, x) %*% colMeans(b)), numeric(nrow(x)))
  pairs <- utils::combn(ncol(fitted), 2)
  max(apply(pairs, 2, function(ab) sqrt(mean((fitted[, ab[1]] - fitted[, ab[2]])^2))))
}

describe_runs <- function(fit, x, seed, seconds) {
  by_run <- fit$inclusion_by_run
  variance <- apply(by_run, 2, stats::var)
  apart <- names(sort(variance, decreasing = TRUE))[1:2]
  sets <- slab_sets(fit, x)
  rows <- lapply(seq_along(sets), function(r) {
    inside <- sets[[r]]
    key <- apply(inside, 1, function(v) paste(colnames(x)[v], collapse = " "))
    counts <- table(key)
    data.frame(seed = seed, run = r, distinct_sets = length(unique(key)),
               set_changes = sum(key[-1] != key[-length(key)]),
               first = round(mean(inside[, apart[1]]), 2),
               second = round(mean(inside[, apart[2]]), 2),
               top_set = names(which.max(counts)),
               top_share = round(max(counts) / length(key), 2))
  })
  cbind(scan = scan, seconds = round(seconds), max_run_sd = round(sqrt(max(variance)), 3),
        sum_run_var = round(sum(variance), 3),
        disagreeing = length(fit$convergence$disagreeing),
        fitted_apart = round(fitted_apart(fit, x), 3), genes = paste(apart, collapse = " "),
        do.call(rbind, rows))
}

plan_two_sessions()
result <- do.call(rbind, lapply(seeds, function(seed) {
  set.seed(seed)
  seconds <- system.time(fit <- suppressWarnings(mom_pt(
    ribo$x, ribo$y, n_iter = 3000, inverse_temperatures = ladder, predictor_swaps = 1,
    adaptive_scan = if (scan == "off") FALSE else NULL)))[["elapsed"]]
  describe_runs(fit, ribo$x, seed, seconds)
}))
plan(sequential)
write_result(result, paste0("gene-sets-", scan))
