# What a default fit takes: its size in memory (object.size, the recorded
# draws apart) and on disk (saveRDS, and how long that takes), the session's
# peak memory and the fit's time, each data set fitted in a fresh process
# under the sequential plan, so that the peak is the fit's alone.
#   Rscript bench/fit-size.R [label] [data sets] [seed] [cold|warm]
# (`current`, `gasoline,sim20000` from data_sets() in helpers.R, 1, `cold`;
# `warm` makes a small fit first, so that the packages a fit loads on first
# use, the future framework's, are loaded before the session's memory is
# read, and the peak less it is the fit's own). Run
# with R_LIBS=<library> to measure another build. Peak memory: the process's
# VmHWM (Linux), also less what the session held before the fit, and R's own
# heap at its largest (gc()'s "max used"). Writes
# bench/results/fit-size-<label>-<date>.csv.
source("bench/helpers.R")

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
chosen <- if (length(args) >= 2) strsplit(args[[2]], ",")[[1]] else c("gasoline", "sim20000")
seed <- if (length(args) >= 3) as.integer(args[[3]]) else 1L
warm <- length(args) >= 4 && args[[4]] == "warm"

# One default fit of data set `name` from `seed`, measured in the calling
# process (a fresh one: callr::r() below).
measure_fit <- function(name, seed, warm) {
  source("bench/helpers.R")
  suppressPackageStartupMessages(library(tevka))
  status_mb <- function(field) {
    line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
    as.numeric(gsub("[^0-9]", "", line)) / 1024
  }
  heap_mb <- function(g) sum(g[, ncol(g)])
  mb <- function(bytes) as.numeric(bytes) / 2^20
  # The estimate made before the runs, at the length the fit ended with (NA
  # for a build without it).
  estimate_mb <- function(fit, x) {
    if (!exists("fit_bytes", asNamespace("tevka"))) return(NA_real_)
    s <- fit$settings
    run <- list(n_runs = s$n_runs, auto_length = FALSE, n_iter = s$n_iter,
                burn_in = s$burn_in, thin = s$thin)
    quantities <- tevka:::recorded_quantities(s$keep_draws, s$rao_blackwell, s$learn_sigma2,
                                              isTRUE(s$learn_nu), !is.null(s$inclusion_prior))
    mb(tevka:::fit_bytes(run, x, quantities))
  }
  d <- data_sets()[[name]]()
  if (warm) invisible(mom_pt(d$x[1:20, 1:5], d$y[1:20], n_iter = 3000))
  before_mb <- status_mb("VmRSS")
  invisible(gc(reset = TRUE))
  set.seed(seed)
  seconds <- system.time(fit <- suppressWarnings(suppressMessages(mom_pt(d$x, d$y))))[["elapsed"]]
  heap_peak <- heap_mb(gc())
  fit_peak <- status_mb("VmHWM")
  summary_seconds <- system.time(capture.output(print(summary(fit))))[["elapsed"]]
  file <- tempfile(fileext = ".rds")
  rds_seconds <- system.time(saveRDS(fit, file))[["elapsed"]]
  draw_parts <- c("pip_draws", "conditional_pip_draws", "beta_draws")
  s <- fit$settings
  out <- data.frame(
    data = name, n = nrow(d$x), p = ncol(d$x), seed = seed, warm = warm, seconds = seconds,
    n_iter = s$n_iter, burn_in = s$burn_in, thin = s$thin,
    draws_per_run = nrow(fit$draws$pip_draws[[1]]), runs = s$n_runs,
    fit_mb = mb(utils::object.size(fit)),
    per_predictor_draws_mb = mb(sum(vapply(draw_parts, function(k) {
      as.numeric(utils::object.size(fit$draws[[k]]))
    }, 0))),
    estimate_mb = estimate_mb(fit, d$x),
    rds_mb = mb(file.size(file)), rds_seconds = rds_seconds,
    session_before_mb = before_mb, peak_mb = fit_peak, peak_added_mb = fit_peak - before_mb,
    heap_peak_mb = heap_peak, summary_seconds = summary_seconds,
    peak_after_summary_mb = status_mb("VmHWM"),
    largest_run_sd = max(apply(fit$inclusion_by_run, 2, stats::sd)),
    above_half = paste(names(which(fit$inclusion > 0.5)), collapse = " "))
  unlink(file)
  out
}

rows <- lapply(chosen, function(name) {
  callr::r(measure_fit, list(name, seed, warm), wd = getwd())
})
write_result(do.call(rbind, rows), sprintf("fit-size-%s", label))
