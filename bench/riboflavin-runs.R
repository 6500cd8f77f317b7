# Why riboflavin's runs disagree: the default fit of bench/many-predictors.R
# (max_iter = 6000, same seed), then per run the summed log-likelihood of its
# draws, its model size and the genes it puts above 0.5 that another run puts
# below 0.1. Runs whose log-likelihoods are as good as each other's while their
# genes differ sit in different modes of comparable weight, which the sampler
# must move between; a run far below the others would be stuck in a poor one.
#
#   Rscript bench/riboflavin-runs.R [riboflavin.rds]
#
# Written to bench/results/riboflavin-runs-<date>.csv.
suppressPackageStartupMessages({
  library(tevka)
  library(future)
})
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
plan_two_sessions()
ribo <- read_riboflavin(args[1])
set.seed(2026)
fit <- suppressWarnings(mom_pt(ribo$x, ribo$y, max_iter = 6000))
plan(sequential)

by_run <- fit$inclusion_by_run
loglik <- rowSums(log_lik(fit))
draws <- nrow(fit$draws$pip_draws[[1]])
result <- do.call(rbind, lapply(seq_len(nrow(by_run)), function(r) {
  l <- loglik[(r - 1) * draws + seq_len(draws)]
  own <- colnames(by_run)[by_run[r, ] > 0.5 & apply(by_run[-r, , drop = FALSE], 2, min) < 0.1]
  data.frame(run = r, loglik_mean = round(mean(l), 1), loglik_sd = round(stats::sd(l), 1),
             model_size = round(mean(rowSums(fit$draws$pip_draws[[r]] > 0.5)), 1),
             genes_above_0.5 = sum(by_run[r, ] > 0.5),
             own_genes = paste(sprintf("%s:%.2f", own, by_run[r, own]), collapse = " "))
}))
write_result(result, "riboflavin-runs")
