# How often the runs of a fit move between the sets of predictors they hold
# (summary()'s "Moves between sets of predictors"), per CPU second, on data
# where several sets explain the response: riboflavin (n = 71, p = 4088; not
# shipped, see read_riboflavin()) and the gasoline NIR spectra of pls
# (n = 60, p = 401). One pass of `n_iter` iterations per fit (default 3000),
# 4 runs on 2 background sessions, every other setting at its default. Run
# from the package's root:
#   Rscript bench/set-moves.R [label] [n_iter] [seeds]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
n_iter <- if (length(args) >= 2) as.integer(args[[2]]) else 3000L
seeds <- if (length(args) >= 3) as.integer(strsplit(args[[3]], ",")[[1]]) else 1:2

data("gasoline", package = "pls", envir = environment())
riboflavin <- read_riboflavin()
sets <- list(
  riboflavin = list(x = riboflavin$x, y = riboflavin$y),
  gasoline = list(x = unclass(gasoline$NIR), y = gasoline$octane)
)
plan_two_sessions()
rows <- list()
for (name in names(sets)) {
  d <- sets[[name]]
  colnames(d$x) <- make.names(colnames(d$x), unique = TRUE)
  for (seed in seeds) {
    set.seed(seed)
    seconds <- system.time(fit <- suppressWarnings(suppressMessages(
      mom_pt(d$x, d$y, n_iter = n_iter))))[["elapsed"]]
    moves <- tevka:::set_moves(fit)
    spread <- apply(fit$inclusion_by_run, 2, stats::sd)
    rows[[length(rows) + 1]] <- data.frame(
      data = name, seed = seed, n_iter = n_iter, seconds = seconds,
      changes = paste(moves[, "changes"], collapse = " "),
      sets = paste(moves[, "sets"], collapse = " "),
      shared = paste(round(moves[, "shared"], 2), collapse = " "),
      changes_per_cpu_second = sum(moves[, "changes"]) / (2 * seconds),
      largest_run_sd = max(spread))
  }
}
write_result(do.call(rbind, rows), sprintf("set-moves-%s", label))
