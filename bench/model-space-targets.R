# Fits with every default, as a user makes them (the run length chosen for
# agreement between runs), on the panel of data_sets() in helpers.R: per data
# set and seed, seconds, iterations, whether the runs were left disagreeing,
# the largest run-to-run sd, the mean run-to-run variance, moves between
# frequent sets per CPU second, the predictors above 0.5 and the ten
# highest, loo's p_loo against the model size (fewer than 100 predictors),
# and for simulated designs the effects found and the largest noise. ar200
# takes the sparse prior beta_binomial(1, p). Riboflavin is not shipped
# (read_riboflavin()). Run from the package's root:
#   Rscript bench/model-space-targets.R [label] [data sets] [seeds] [arguments]
# `arguments`: further arguments of every fit, as R code, e.g. "n_temps = 1".
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
sets <- data_sets()
chosen <- if (length(args) >= 2) strsplit(args[[2]], ",")[[1]] else names(sets)
seeds <- if (length(args) >= 3) as.integer(strsplit(args[[3]], ",")[[1]]) else 1:2
given <- if (length(args) >= 4) eval(str2lang(sprintf("list(%s)", args[[4]]))) else list()

# A default fit from `seed`, its warnings' classes kept.
default_fit <- function(d, seed, ...) {
  classes <- character()
  set.seed(seed)
  seconds <- system.time(fit <- withCallingHandlers(
    suppressMessages(mom_pt(d$x, d$y, ...)),
    warning = function(w) {
      classes <<- c(classes, class(w)[1])
      invokeRestart("muffleWarning")
    }))[["elapsed"]]
  list(fit = fit, seconds = seconds, warnings = unique(classes))
}

plan_two_sessions()
rows <- list()
for (name in chosen) {
  d <- sets[[name]]()
  colnames(d$x) <- make.names(colnames(d$x), unique = TRUE)
  extra <- if (name == "ar200") list(prior_inclusion = beta_binomial(1, ncol(d$x))) else list()
  extra[names(given)] <- given
  for (seed in seeds) {
    run <- do.call(default_fit, c(list(d, seed), extra))
    fit <- run$fit
    pip <- fit$inclusion
    top <- names(utils::head(sort(pip, decreasing = TRUE), 10))
    moves <- tevka:::set_moves(fit)
    rows[[length(rows) + 1]] <- data.frame(
      data = name, seed = seed, seconds = run$seconds, n_iter = fit$settings$n_iter,
      disagree = "tevka_warning_disagreement" %in% run$warnings,
      warnings = paste(run$warnings, collapse = " "),
      largest_run_sd = max(apply(fit$inclusion_by_run, 2, stats::sd)),
      mean_run_variance = mean(apply(fit$inclusion_by_run, 2, stats::var)),
      changes_per_cpu_second = sum(moves[, "changes"]) / (2 * run$seconds),
      above_half = paste(names(which(pip > 0.5)), collapse = " "),
      top10 = paste(top, collapse = " "),
      p_loo = if (ncol(d$x) < 100) round(suppressWarnings(loo::loo(fit))$estimates["p_loo", 1], 1)
        else NA,
      model_size = round(sum(pip), 1),
      true_found = if (is.null(d$truth)) NA else sum(pip[d$truth] > 0.5),
      largest_noise = if (is.null(d$truth)) NA else max(pip[-d$truth]),
      spike_sd = fit$settings$spike_sd, model_moves = fit$settings$model_moves)
  }
}
write_result(do.call(rbind, rows), sprintf("model-space-targets-%s", label))
