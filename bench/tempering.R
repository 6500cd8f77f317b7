# Tempered chains on riboflavin: 4 runs of five chains on the ladder 0.8^(0:4)
# (3000 iterations, seed 1) under future::plan(multisession) on 2 cores, with
# the time, the exchange rates between neighbours, how far the runs are apart
# and the genes they disagree on. Run it with a library of the package from
# before tempered chains tempered the likelihood only to see the whole
# posterior tempered:
#
#   Rscript bench/tempering.R [riboflavin.rds]
#   R_LIBS=<older library> Rscript bench/tempering.R [riboflavin.rds]
#
# Written to bench/results/tempering-<tempered>-<date>.csv.
suppressPackageStartupMessages({
  library(tevka)
  library(future)
})
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
tempered <- if (any(grepl("temper_likelihood", deparse(tevka:::sampler_options)))) "likelihood" else
  "posterior"
ribo <- read_riboflavin(args[1])
plan_two_sessions()
set.seed(1)
seconds <- system.time(fit <- suppressWarnings(
  mom_pt(ribo$x, ribo$y, n_iter = 3000, inverse_temperatures = 0.8^(0:4))))[["elapsed"]]
plan(sequential)

by_run <- fit$inclusion_by_run
rates <- fit$draws$swap_acceptance
top <- utils::head(sort(fit$inclusion, decreasing = TRUE), 4)
result <- data.frame(
  tempered = tempered, seconds = round(seconds),
  exchange_min = round(min(rates), 2), exchange_max = round(max(rates), 2),
  max_run_sd = round(max(apply(by_run, 2, stats::sd)), 3),
  disagreeing = length(tevka:::disagreeing_coefficients(fit)),
  top = paste(sprintf("%s:%.2f", names(top), top), collapse = " "))
write_result(result, paste0("tempering-", tempered))
