# The agreement check between runs on the same chains recorded at several
# `thin`: riboflavin's default first pass (3000 iterations, fixed, seed 1;
# thinning changes what is recorded, not the chains), and for each `thin`
# the draws per run, the verdict, how many genes the runs disagree on and
# how many are imprecise, the smallest agreement p-value and the largest
# run-to-run sd. Run from the package's root:
#   Rscript bench/thinned-agreement.R [thins] [riboflavin.rds]   (1,4,5,20)
# Writes bench/results/thinned-agreement-<date>.csv.
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
thins <- if (length(args) >= 1) as.integer(strsplit(args[[1]], ",")[[1]]) else c(1L, 4L, 5L, 20L)
d <- read_riboflavin(if (length(args) >= 2) args[[2]] else NA)

rows <- lapply(thins, function(thin) {
  set.seed(1)
  seconds <- system.time(fit <- suppressWarnings(suppressMessages(
    mom_pt(d$x, d$y, n_iter = 3000, thin = thin))))[["elapsed"]]
  verdict <- fit$convergence
  data.frame(thin = thin, draws_per_run = nrow(fit$draws$pip_draws[[1]]),
             status = verdict$status, disagreeing = length(verdict$disagreeing),
             imprecise = length(verdict$imprecise),
             smallest_p = min(verdict$agreement_p, na.rm = TRUE),
             largest_run_sd = max(apply(fit$inclusion_by_run, 2, stats::sd)),
             seconds = seconds, disagreeing_genes = paste(verdict$disagreeing, collapse = " "))
})
write_result(do.call(rbind, rows), "thinned-agreement")
