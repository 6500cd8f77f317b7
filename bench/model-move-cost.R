# The cost of the model moves at a fixed length: one fit of a data set of
# data_sets() (helpers.R) with every default but `n_iter` (burn-in a third),
# `runs` runs in this session, with the moves' attempts and candidates as
# given ("default" leaves them to the package). Timed from outside as a whole
# process, paired against the same call with "0" attempts:
#   Rscript bench/model-move-cost.R <data set> <n_iter> <attempts|default> [candidates] [runs]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
d <- data_sets()[[args[[1]]]]()
n_iter <- as.integer(args[[2]])
moves <- if (args[[3]] == "default") list() else list(model_moves = as.integer(args[[3]]))
if (length(args) >= 4 && args[[4]] != "default") {
  moves$model_move_candidates <- as.integer(args[[4]])
}
runs <- if (length(args) >= 5) as.integer(args[[5]]) else 2L
set.seed(1)
fit <- suppressWarnings(do.call(mom_pt, c(list(d$x, d$y, n_iter = n_iter, n_runs = runs), moves)))
cat(sprintf("%s: model moves %d, candidates %d, largest run sd %.3f\n", args[[1]],
            fit$settings$model_moves, fit$settings$model_move_candidates,
            max(apply(fit$inclusion_by_run, 2, stats::sd))))
