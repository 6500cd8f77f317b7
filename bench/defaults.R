# The defaults against the alternatives a user could pick, on a panel of
# designs and three priors on inclusion: the Monte Carlo variance of the
# inclusion probabilities (their spread across replicate single-run fits of
# equal length, squared, averaged over predictors) times the CPU seconds of a
# fit; lower is better. "landed" is the package as it was before the moves for
# many predictors (its library given by TEVKA_LANDED_LIB; it has no learnt
# prior inclusion), every other setting is this package with one change.
#
#   TEVKA_LANDED_LIB=<lib> Rscript bench/defaults.R [design ...]
#
# TEVKA_BENCH_REPS sets the replicates (default 4); TEVKA_BENCH_SETTINGS a
# comma-separated subset of the settings below (default all).
reps <- as.integer(Sys.getenv("TEVKA_BENCH_REPS", "4"))
chosen_settings <- Sys.getenv("TEVKA_BENCH_SETTINGS")
landed_lib <- Sys.getenv("TEVKA_LANDED_LIB")

source(file.path("bench", "panel.R"))
source(file.path("bench", "helpers.R"))

settings <- list(
  defaults = list(),
  tempered = list(n_temps = 4),
  no_twins = list(twin_threshold = NULL),
  scan = list(adaptive_scan = TRUE),
  no_scan = list(adaptive_scan = FALSE),
  swaps = list(predictor_swaps = 5),
  no_swaps = list(predictor_swaps = 0),
  # The landed package's spike everywhere: at fixed priors the same posterior as "landed".
  landed_spike = list(spike_sd = 0.05)
)

# One replicate: inclusion probabilities and CPU seconds of a single run.
replicate_fit <- function(seed, d, prior, extra) {
  set.seed(seed)
  if (identical(prior, "beta_binomial")) prior <- tevka::beta_binomial(1, 1)
  args <- c(list(d$x, d$y, n_iter = 3000, n_runs = 1, prior_inclusion = prior), extra)
  cpu <- system.time(fit <- suppressWarnings(do.call(tevka::mom_pt, args)))
  list(inclusion = fit$inclusion, cpu = cpu[["user.self"]] + cpu[["sys.self"]])
}

cell <- function(design, d, prior_name, prior, setting, extra) {
  fits <- lapply(seq_len(reps), replicate_fit, d = d, prior = prior, extra = extra)
  inclusion <- do.call(rbind, lapply(fits, `[[`, "inclusion"))
  cpu <- mean(vapply(fits, `[[`, 0, "cpu"))
  variance <- mean(apply(inclusion, 2, stats::var))
  found <- if (length(d$truth)) min(colMeans(inclusion[, d$truth, drop = FALSE]) > 0.5 &
                                      apply(inclusion[, d$truth, drop = FALSE], 2, min) > 0.5)
  data.frame(design = design, prior = prior_name, setting = setting, cpu = round(cpu, 2),
             variance = signif(variance, 3), variance_cpu = signif(variance * cpu, 3),
             worst_sd = round(max(apply(inclusion, 2, stats::sd)), 3),
             true_found = if (length(d$truth))
               sum(apply(inclusion[, d$truth, drop = FALSE], 2, min) > 0.5) else NA,
             noise_above_half = sum(colMeans(inclusion)[setdiff(colnames(d$x), d$truth)] > 0.5),
             all_found_every_replicate = if (length(d$truth)) as.logical(found) else NA)
}

measure <- function(design) {
  d <- designs[[design]]()
  rows <- list()
  for (prior_name in names(priors(ncol(d$x)))) {
    prior <- priors(ncol(d$x))[[prior_name]]
    if (nzchar(landed_lib)) {
      if (identical(prior, "beta_binomial")) next
      rows[[length(rows) + 1]] <- cell(design, d, prior_name, prior, "landed", list())
    } else {
      chosen <- names(settings)
      if (nzchar(chosen_settings)) chosen <- strsplit(chosen_settings, ",")[[1]]
      for (s in chosen) {
        rows[[length(rows) + 1]] <- cell(design, d, prior_name, prior, s, settings[[s]])
      }
    }
  }
  table <- do.call(rbind, rows)
  print(table, row.names = FALSE)
  table
}

if (nzchar(landed_lib)) {
  suppressPackageStartupMessages(library(tevka, lib.loc = landed_lib))
} else {
  suppressPackageStartupMessages(library(tevka))
}
args <- commandArgs(trailingOnly = TRUE)
table <- do.call(rbind, lapply(if (length(args)) args else names(designs), measure))
write_result(table, if (nzchar(landed_lib)) "defaults-landed" else "defaults")
