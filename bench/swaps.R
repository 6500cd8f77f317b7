# Predictor swaps at p >> n: riboflavin (n = 71, p = 4088) and a simulated
# design of its shape (n = 71, p = 4000, five effects of 1.0), 4 runs x 600
# iterations (burn-in 200), every other setting at its default, with
# predictor_swaps = 0, 1 and 5. Runs one after another on one core
# (future's sequential plan), so that the time per iteration is the sampler's.
# The cost of one attempt comes from paired timings (one run of 300
# iterations, without and with 5 attempts, called in turn 5 times each), less
# noisy on a shared machine than the fits' own times.
#
#   Rscript bench/swaps.R [riboflavin.rds] [cells] [swaps]
#
# cells: a comma-separated subset of riboflavin,sim4000; swaps: a
# comma-separated list of predictor_swaps values.
# Written to bench/results/swaps-<date>.csv.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
cells <- if (length(args) >= 2) strsplit(args[2], ",")[[1]] else c("riboflavin", "sim4000")
swaps <- if (length(args) >= 3) as.integer(strsplit(args[3], ",")[[1]]) else c(0L, 1L, 5L)
future::plan(future::sequential)

# One fit; per run the genes above 0.5 and the five first, and across runs the
# largest sd of an inclusion probability.
measure <- function(name, x, y, predictor_swaps, truth = NULL) {
  set.seed(2026)
  seconds <- system.time(fit <- suppressWarnings(
    mom_pt(x, y, n_iter = 600, burn_in = 200, predictor_swaps = predictor_swaps)
  ))[["elapsed"]]
  by_run <- fit$inclusion_by_run
  top_of_run <- apply(by_run, 1, function(p) {
    paste(names(utils::head(sort(p, decreasing = TRUE), 5)), collapse = " ")
  })
  rates <- fit$draws$predictor_swap_acceptance
  data.frame(
    data = name, predictor_swaps = predictor_swaps, n_temps = fit$settings$n_temps,
    ms_per_iteration = round(1000 * seconds / (fit$settings$n_runs * fit$settings$n_iter), 1),
    above_half_per_run = paste(rowSums(by_run > 0.5), collapse = "/"),
    max_run_sd = round(max(apply(by_run, 2, stats::sd)), 3),
    true_above_half = if (is.null(truth)) NA else sum(fit$inclusion[truth] > 0.5),
    swap_acceptance_chain1 = if (is.null(rates)) NA else round(mean(rates[, 1]), 3),
    sigma = signif(stats::median(sqrt(unlist(fit$draws$sigma2_draws))) * fit$scaling$y_scale, 3),
    top5_per_run = paste(top_of_run, collapse = " | "))
}

# Milliseconds per attempt: the paired medians' difference over 5 x 300.
attempt_cost <- function(x, y) {
  fit_with <- function(predictor_swaps) {
    function(args) {
      suppressWarnings(suppressMessages(
        mom_pt(x, y, n_iter = 300, burn_in = 100, n_runs = 1, predictor_swaps = predictor_swaps)
      ))
    }
  }
  medians <- paired_medians(fit_with(0), fit_with(5), NULL, times = 5)
  round(1000 * (medians[2] - medians[1]) / (5 * 300), 2)
}

rows <- list()
if ("riboflavin" %in% cells) {
  ribo <- read_riboflavin(args[1])
  for (s in swaps) rows[[length(rows) + 1]] <- measure("riboflavin", ribo$x, ribo$y, s)
  cat(sprintf("riboflavin: %s ms per attempt\n", attempt_cost(ribo$x, ribo$y)))
}
if ("sim4000" %in% cells) {
  d <- simulated(71, 4000, rep(1, 5), 71)
  for (s in swaps) rows[[length(rows) + 1]] <- measure("sim n71 p4000", d$x, d$y, s, d$truth)
  cat(sprintf("sim n71 p4000: %s ms per attempt\n", attempt_cost(d$x, d$y)))
}
result <- do.call(rbind, rows)
for (i in seq_len(nrow(result))) {
  cat(sprintf("%s, swaps %d: %s\n", result$data[i], result$predictor_swaps[i],
              result$top5_per_run[i]))
}
write_result(result, "swaps")
