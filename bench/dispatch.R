# Cost and gain of sending runs through the future framework, and the cost of
# progress signals, on a Boston-sized fit (MASS::Boston, medv ~ ., default
# settings: 4 runs of 3000 iterations).
#
#   Rscript bench/dispatch.R [--reps N]     (default 5 repetitions per timing)
#
# Times, as the median of N repetitions (workers started and warmed up first):
#   direct        one call of the native routine making all 4 runs
#   sequential    the runs through future.apply under plan(sequential)
#   multisession  the same under plan(multisession, workers = 2)
# and prints, with the table written to bench/results/dispatch-<date>.csv:
#   overhead      (sequential - direct) / direct
#   speedup       sequential / multisession
# Progress: every timing runs with progressr enabled, so the signals are made
# and relayed; their cost is the number of signals a fit makes times the time
# of one signal, measured inside a sequential future (as mom_pt signals) with
# no handler and with a text bar writing to the null device.
suppressPackageStartupMessages({
  library(tevka)
  library(future)
})
options(progressr.enable = TRUE)

option <- function(name, default) {
  args <- commandArgs(trailingOnly = TRUE)
  at <- match(name, args)
  if (is.na(at)) default else args[at + 1]
}
reps <- as.integer(option("--reps", "5"))
bench_dir <- local({
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) dirname(normalizePath(file)) else "bench"
})

data("Boston", package = "MASS")
set.seed(1)
settings <- mom_pt(medv ~ ., data = Boston, n_iter = 20, burn_in = 10)$settings
settings$n_iter <- 3000L
settings$burn_in <- 1000L
x <- as.matrix(Boston[setdiff(names(Boston), "medv")])
scaled <- tevka:::scale_data(x, Boston$medv, TRUE)
s <- settings

direct <- function() {
  tevka:::mom_pt_sample_cpp(
    s$beta_init, scaled$y, scaled$x, s$inverse_temperatures, s$coef_scales, s$nu, s$sigma2,
    s$spike_sd, s$tau, s$prior_inclusion, s$n_iter, s$burn_in, s$thin, s$n_runs, s$n_temps,
    s$large_jump_prob, s$swap_every, options = list(record_coefficients = s$keep_draws))
}
dispatched <- function() tevka:::run_sampler(scaled$x, scaled$y, s)

median_seconds <- function(f) {
  times <- vapply(seq_len(reps), function(i) {
    set.seed(i)
    system.time(f())[["elapsed"]]
  }, numeric(1))
  stats::median(times)
}

plan(sequential)
t_direct <- median_seconds(direct)
signals <- 0
invisible(withCallingHandlers(dispatched(), progression = function(p) {
  if (p$type == "update") signals <<- signals + 1
}))
t_sequential <- median_seconds(dispatched)

plan(multisession, workers = 2)
invisible(dispatched())
t_multisession <- median_seconds(dispatched)
set.seed(3)
on_workers <- dispatched()
plan(sequential)
set.seed(3)
stopifnot(identical(on_workers, dispatched()))

# One signal, as the sampler's callback makes it inside a sequential future.
signal_seconds <- function(handlers) {
  n <- 2000
  time_signals <- function() {
    p <- progressr::progressor(steps = n)
    system.time(for (i in seq_len(n)) p(amount = 1))[["elapsed"]] / n
  }
  in_future <- function() future::value(future::future(time_signals(), seed = TRUE))
  if (is.null(handlers)) in_future() else progressr::with_progress(in_future(), handlers = handlers)
}
null_device <- file(nullfile(), open = "w")
per_signal <- c(none = signal_seconds(NULL),
                text_bar = signal_seconds(progressr::handler_txtprogressbar(file = null_device)))
close(null_device)

table <- data.frame(
  measure = c("direct (one native call, 4 runs)", "sequential plan", "multisession, 2 workers"),
  seconds = c(t_direct, t_sequential, t_multisession),
  relative = c(1, t_sequential / t_direct, t_multisession / t_direct))
summary_table <- data.frame(
  quantity = c("dispatch overhead, sequential", "speed-up, multisession 2 workers",
               "progress signals per fit", "us per signal, no handler",
               "us per signal, text bar", "progress share of a fit, text bar"),
  value = c(sprintf("%.1f%%", 100 * (t_sequential - t_direct) / t_direct),
            sprintf("%.2f", t_sequential / t_multisession),
            sprintf("%d", signals), sprintf("%.0f", 1e6 * per_signal[["none"]]),
            sprintf("%.0f", 1e6 * per_signal[["text_bar"]]),
            sprintf("%.2f%%", 100 * signals * per_signal[["text_bar"]] / t_sequential)))
print(table, row.names = FALSE, digits = 3)
cat("\n")
print(summary_table, row.names = FALSE, right = FALSE)
cat(sprintf("\n%d repetitions per timing, medians; %d cores\n", reps, parallel::detectCores()))

results_dir <- file.path(bench_dir, "results")
dir.create(results_dir, showWarnings = FALSE)
out <- file.path(results_dir, sprintf("dispatch-%s.csv", format(Sys.time(), "%Y%m%d-%H%M%S")))
utils::write.csv(rbind(setNames(data.frame(table$measure, format(table$seconds, digits = 3)),
                                c("quantity", "value")), summary_table),
                 out, row.names = FALSE)
cat("written to", out, "\n")
