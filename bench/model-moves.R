# What the model moves buy: for each data set, configuration and seed, one
# pass of `n_iter` iterations (default 3000) by 4 runs on 2 background
# sessions, every other setting at its default: the fit's time, the largest
# run-to-run sd of an inclusion probability and the mean run-to-run
# variance, the moves between frequent sets per CPU second (summary()'s
# "Moves between sets of predictors"), the model moves' acceptance by kind,
# the predictors above 0.5, and for the simulated design the effects found
# and the largest noise; `agree` is the fit's verdict on its runs. `t2` and
# the `t2_*` configurations give every run two tempered chains, as the later
# passes of a default fit with p >= n have. Riboflavin (n = 71, p = 4088) is
# not shipped: see read_riboflavin(). Run from the package's root:
#   Rscript bench/model-moves.R [label] [n_iter] [data sets] [configurations] [seeds]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
n_iter <- if (length(args) >= 2) as.integer(args[[2]]) else 3000L
chosen <- if (length(args) >= 3) strsplit(args[[3]], ",")[[1]] else
  c("Boston", "diabetes64", "gasoline", "riboflavin")
configs <- list(
  default = list(),
  off = list(model_moves = 0),
  moves1 = list(model_moves = 1, predictor_swaps = 0),
  moves2 = list(model_moves = 2, predictor_swaps = 0),
  moves1_swaps = list(model_moves = 1),
  moves2_swaps = list(model_moves = 2),
  moves5 = list(model_moves = 5),
  moves10 = list(model_moves = 10),
  moves2_spike01 = list(model_moves = 2, spike_sd = 0.01),
  moves2_spike005 = list(model_moves = 2, spike_sd = 0.005),
  spike01 = list(spike_sd = 0.01),
  c20x10 = list(model_moves = 10, model_move_candidates = 20),
  c50x2 = list(model_moves = 2, model_move_candidates = 50),
  c50x5 = list(model_moves = 5, model_move_candidates = 50),
  c200x2 = list(model_moves = 2, model_move_candidates = 200),
  c10x20 = list(model_moves = 20, model_move_candidates = 10),
  c20x20 = list(model_moves = 20, model_move_candidates = 20),
  c40x10 = list(model_moves = 10, model_move_candidates = 40),
  c5x40 = list(model_moves = 40, model_move_candidates = 5),
  c20x10_noswaps = list(model_moves = 10, model_move_candidates = 20, predictor_swaps = 0),
  c20x20_noswaps = list(model_moves = 20, model_move_candidates = 20, predictor_swaps = 0),
  c10x40_noswaps = list(model_moves = 40, model_move_candidates = 10, predictor_swaps = 0),
  t2 = list(n_temps = 2),
  t2_c50x10 = list(n_temps = 2, model_moves = 10, model_move_candidates = 50),
  t2_c20x20 = list(n_temps = 2, model_moves = 20, model_move_candidates = 20),
  t2_noswaps = list(n_temps = 2, predictor_swaps = 0),
  t2_c20x20_noswaps = list(n_temps = 2, model_moves = 20, model_move_candidates = 20,
                           predictor_swaps = 0),
  t2_c50x10_noswaps = list(n_temps = 2, model_moves = 10, model_move_candidates = 50,
                           predictor_swaps = 0))
if (length(args) >= 4) configs <- configs[strsplit(args[[4]], ",")[[1]]]
seeds <- if (length(args) >= 5) as.integer(strsplit(args[[5]], ",")[[1]]) else 1L

# The model moves' acceptance rates by kind, averaged over runs and chains.
acceptance_by_kind <- function(rates) {
  paste(vapply(rates, function(r) format(mean(r), digits = 2), ""), collapse = " ")
}

# loo's effective number of parameters.
effective_parameters <- function(fit) {
  round(suppressWarnings(loo::loo(fit))$estimates["p_loo", 1], 1)
}

plan_two_sessions()
sets <- data_sets()
rows <- list()
for (name in chosen) {
  d <- sets[[name]]()
  colnames(d$x) <- make.names(colnames(d$x), unique = TRUE)
  for (config in names(configs)) for (seed in seeds) {
    set.seed(seed)
    seconds <- system.time(fit <- suppressWarnings(suppressMessages(
      do.call(mom_pt, c(list(d$x, d$y, n_iter = n_iter), configs[[config]])))))[["elapsed"]]
    moves <- tevka:::set_moves(fit)
    rates <- fit$draws[grep("^model_.*_acceptance$", names(fit$draws))]
    rows[[length(rows) + 1]] <- data.frame(
      data = name, config = config, seed = seed, n_iter = n_iter, seconds = seconds,
      agree = fit$convergence$status == "agree",
      largest_run_sd = max(apply(fit$inclusion_by_run, 2, stats::sd)),
      mean_run_variance = mean(apply(fit$inclusion_by_run, 2, stats::var)),
      changes_per_cpu_second = sum(moves[, "changes"]) / (2 * seconds),
      model_acceptance = acceptance_by_kind(rates),
      above_half = paste(names(which(fit$inclusion > 0.5)), collapse = " "),
      true_found = if (is.null(d$truth)) NA else sum(fit$inclusion[d$truth] > 0.5),
      largest_noise = if (is.null(d$truth)) NA else max(fit$inclusion[-d$truth]),
      p_loo = if (ncol(d$x) < 100) effective_parameters(fit) else NA,
      model_size = round(sum(fit$inclusion), 1),
      spike_sd = fit$settings$spike_sd)
  }
}
write_result(do.call(rbind, rows), sprintf("model-moves-%s", label))
