# Inclusion probabilities given the rest (Rao-Blackwellised, the default)
# against those given each coefficient's value, on the panel of
# bench/panel.R at its three priors: from the same replicate single-run fits
# of 3000 iterations, the Monte Carlo variance of each estimate (spread across
# replicates, squared, averaged over predictors) times the CPU seconds it
# costs (the fit; the fit plus the conditional probabilities). `gain` is the
# first figure over the second (above 1: the conditional estimate wins).
#
#   Rscript bench/conditional-inclusion.R [design ...]
#
# TEVKA_BENCH_REPS sets the replicates (default 6).
# Written to bench/results/conditional-inclusion-<date>.csv.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "panel.R"))
source(file.path("bench", "helpers.R"))
reps <- as.integer(Sys.getenv("TEVKA_BENCH_REPS", "6"))

cpu <- function(expr) {
  t <- system.time(expr)
  t[["user.self"]] + t[["sys.self"]]
}

replicate_fit <- function(seed, d, prior) {
  set.seed(seed)
  if (identical(prior, "beta_binomial")) prior <- tevka::beta_binomial(1, 1)
  fit_cpu <- cpu(fit <- suppressWarnings(tevka::mom_pt(
    d$x, d$y, n_iter = 3000, n_runs = 1, prior_inclusion = prior, rao_blackwell = FALSE)))
  scaled <- tevka:::scale_data(d$x, d$y, TRUE)
  run <- fit$draws[c("beta_draws", "intercept_draws", "sigma2_draws", "prior_inclusion_draws",
                     "nu_draws")]
  rb_cpu <- cpu(rb <- tevka:::conditional_inclusion_draws(run, scaled$x, scaled$y,
                                                          fit$settings))
  list(value = fit$inclusion, conditional = colMeans(rb), fit_cpu = fit_cpu, rb_cpu = rb_cpu)
}

cell <- function(design, d, prior_name, prior) {
  fits <- lapply(seq_len(reps), replicate_fit, d = d, prior = prior)
  take <- function(part) do.call(rbind, lapply(fits, `[[`, part))
  value <- take("value")
  conditional <- take("conditional")
  fit_cpu <- mean(take("fit_cpu"))
  rb_cpu <- mean(take("rb_cpu"))
  variance <- function(m) mean(apply(m, 2, stats::var))
  data.frame(design = design, prior = prior_name, fit_cpu = round(fit_cpu, 2),
             rb_cpu = round(rb_cpu, 2), value_var = signif(variance(value), 3),
             conditional_var = signif(variance(conditional), 3),
             value_worst_sd = round(max(apply(value, 2, stats::sd)), 3),
             conditional_worst_sd = round(max(apply(conditional, 2, stats::sd)), 3),
             gain = round(variance(value) * fit_cpu /
                            (variance(conditional) * (fit_cpu + rb_cpu)), 2),
             max_mean_difference = round(max(abs(colMeans(value) - colMeans(conditional))), 3))
}

args <- commandArgs(trailingOnly = TRUE)
rows <- list()
for (design in if (length(args)) args else names(designs)) {
  d <- designs[[design]]()
  for (prior_name in names(priors(ncol(d$x)))) {
    rows[[length(rows) + 1]] <- cell(design, d, prior_name, priors(ncol(d$x))[[prior_name]])
    print(rows[[length(rows)]], row.names = FALSE)
  }
}
write_result(do.call(rbind, rows), "conditional-inclusion")
