# A spike that means "out": the default spike against the widest spike at
# which the spikes of all the predictors fit at most one effective degree of
# freedom between them (error variance: the squared median absolute
# deviation of the least-squares residuals on the standardised scale), that
# spike with two model moves per iteration. Per data set and setting: the
# spike, seconds, the predictors above 0.5, the model size, elpd_loo and its
# difference from the default's (with its se), and the mean run-to-run
# variance of the inclusion probabilities. Default fits otherwise (their run
# length chosen for agreement), 4 runs on 2 background sessions, seed 1.
# Run from the package's root:
#   Rscript bench/spike-rule.R [label]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"

# The spike of the one-degree-of-freedom rule for design x and response y.
one_df_spike <- function(x, y) {
  scaling <- tevka:::scale_data(x, y, TRUE)
  variance <- stats::mad(scaling$residuals)^2
  d2 <- tevka:::design_eigenvalues(scaling$x)
  excess <- function(log_sd) tevka:::spike_degrees_of_freedom(d2, exp(log_sd), variance) - 1
  if (excess(log(0.05)) <= 0) return(0.05)
  signif(exp(stats::uniroot(excess, c(log(0.05) - 30, log(0.05)), tol = 1e-10)$root), 3)
}

plan_two_sessions()
panel <- panel_data()
data("diabetes", package = "lars", envir = environment())
panel$diabetes64 <- list(x = unclass(diabetes$x2), y = diabetes$y)
rows <- list()
for (name in names(panel)) {
  d <- panel[[name]]
  colnames(d$x) <- make.names(colnames(d$x), unique = TRUE)
  spike <- one_df_spike(d$x, d$y)
  settings <- list(default = list(), one_df = list(spike_sd = spike),
                   one_df_moves = list(spike_sd = spike, model_moves = 2))
  fits <- list()
  for (setting in names(settings)) {
    set.seed(1)
    seconds <- system.time(fit <- suppressWarnings(suppressMessages(
      do.call(mom_pt, c(list(d$x, d$y), settings[[setting]])))))[["elapsed"]]
    fits[[setting]] <- suppressWarnings(loo::loo(fit))
    compared <- loo::loo_compare(list(default = fits$default, this = fits[[setting]]))
    gap <- fits[[setting]]$estimates["elpd_loo", 1] - fits$default$estimates["elpd_loo", 1]
    rows[[length(rows) + 1]] <- data.frame(
      data = name, setting = setting, spike_sd = fit$settings$spike_sd, seconds = seconds,
      n_iter = fit$settings$n_iter,
      above_half = paste(names(which(fit$inclusion > 0.5)), collapse = " "),
      model_size = round(sum(fit$inclusion), 1),
      elpd_loo = round(fits[[setting]]$estimates["elpd_loo", 1], 1),
      elpd_gain = round(gap, 1), gain_se = round(max(compared[, "se_diff"]), 1),
      mean_run_variance = mean(apply(fit$inclusion_by_run, 2, stats::var)))
  }
}
write_result(do.call(rbind, rows), sprintf("spike-rule-%s", label))
