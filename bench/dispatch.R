# Cost and gain of sending runs through the future framework, and the cost of
# progress signals, on a Boston-sized fit (MASS::Boston, medv ~ ., default
# settings: 4 runs of 3000 iterations).
#
#   Rscript bench/dispatch.R [--reps N]     (default 7 repetitions per timing)
#
# Times, as the fastest of N repetitions (other load on the machine only ever
# adds time; workers started and warmed up first; direct and sequential
# alternate):
#   direct        one call of the native routine making all 4 runs, with the
#                 options the fit passes (sampler_options())
#   sequential    the runs through future.apply under plan(sequential)
#   multisession  the same under plan(multisession, workers = 2), with R's
#                 default sockets and with options(socketOptions = "no-delay")
#                 set before the workers start: without it, every message the
#                 session sends a worker waits some 40 ms for TCP's delayed
#                 acknowledgement (x alone makes each run's message large
#                 enough), which the workers' side of parallelly avoids but
#                 the session's side does not
#   two halves    the machine's own ceiling: 2 futures on the same workers,
#                 taken in turn with the no-delay timings, each making 2 runs
#                 in one native call (the least the framework can add): two
#                 busy cores of a virtual machine need not each be as fast as
#                 one alone
# and prints, with the table written to bench/results/dispatch-<date>-<time>.csv:
#   overhead      what the dispatch adds to a fit under plan(sequential), as a
#                 share of the direct call: measured on runs of 2 iterations
#                 (the mean of 50 paired calls), where the sampler's own time
#                 cannot drown it in the machine's noise
#   speedup       sequential / multisession
# with the load average before and after (the speed-up needs both cores free).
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
reps <- as.integer(option("--reps", "7"))
bench_dir <- local({
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) dirname(normalizePath(file)) else "bench"
})

data("Boston", package = "MASS")
set.seed(1)
short_fit <- mom_pt(medv ~ ., data = Boston, n_iter = 20, burn_in = 10)
settings <- tevka:::with_run_length(short_fit$settings, 3000L, 1000L, 1L)
x <- as.matrix(Boston[setdiff(names(Boston), "medv")])
scaled <- tevka:::scale_data(x, Boston$medv, TRUE)

direct <- function(s = settings) {
  tevka:::mom_pt_sample_cpp(
    s$beta_init, scaled$y, scaled$x, s$inverse_temperatures, s$coef_scales, s$nu, s$sigma2,
    s$spike_sd, s$tau, s$prior_inclusion, s$n_iter, s$burn_in, s$thin, s$n_runs, s$n_temps,
    s$large_jump_prob, s$exchange_every, options = tevka:::sampler_options(s))
}
dispatched <- function(s = settings) tevka:::dispatch_runs(scaled$x, scaled$y, s)

seconds <- function(f, seed) {
  set.seed(seed)
  system.time(f())[["elapsed"]]
}
load_average <- function() {
  if (file.exists("/proc/loadavg")) strsplit(readLines("/proc/loadavg"), " ")[[1]][1] else "?"
}
load_before <- load_average()

plan(sequential)
pairs <- vapply(seq_len(reps), function(i) c(seconds(direct, i), seconds(dispatched, i)),
                numeric(2))
t_direct <- min(pairs[1, ])
t_sequential <- min(pairs[2, ])
short <- tevka:::with_run_length(settings, 2L, 1L, 1L)
overhead <- mean(vapply(1:50, function(i) {
  seconds(function() dispatched(short), i) - seconds(function() direct(short), i)
}, numeric(1)))
signals <- 0
invisible(withCallingHandlers(dispatched(), progression = function(p) {
  if (p$type == "update") signals <<- signals + 1
}))

# Two of the four runs, from the first two runs' starts.
half <- utils::modifyList(settings, list(n_runs = 2L, run_starts = settings$run_starts[, 1:2]))
two_halves <- function() {
  value(list(future(direct(half), seed = TRUE), future(direct(half), seed = TRUE)))
}

# Fastest times of the functions fs, taken in turn, on 2 fresh, warmed-up
# multisession workers; checks the dispatched fit equals the sequential one.
multisession_seconds <- function(fs) {
  plan(multisession, workers = 2)
  on.exit(plan(sequential))
  for (f in fs) invisible(f())
  times <- vapply(seq_len(reps), function(i) vapply(fs, seconds, 0, seed = i),
                  numeric(length(fs)))
  set.seed(3)
  on_workers <- dispatched()
  plan(sequential)
  set.seed(3)
  stopifnot(identical(on_workers, dispatched()))
  apply(matrix(times, nrow = length(fs)), 1, min)
}
t_multisession_default <- multisession_seconds(list(dispatched))
options(socketOptions = "no-delay")
no_delay <- multisession_seconds(list(dispatched, two_halves))
t_multisession <- no_delay[1]
t_two_halves <- no_delay[2]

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
  measure = c("direct (one native call, 4 runs)", "sequential plan",
              "multisession, 2 workers, default sockets", "multisession, 2 workers, no-delay",
              "two halves, 2 runs per worker in one call"),
  seconds = c(t_direct, t_sequential, t_multisession_default, t_multisession, t_two_halves),
  relative = c(t_direct, t_sequential, t_multisession_default, t_multisession, t_two_halves) /
    t_direct)
summary_table <- data.frame(
  quantity = c("dispatch overhead per fit, ms", "dispatch overhead, share of the fit",
               "speed-up, multisession 2 workers, no-delay",
               "speed-up, multisession 2 workers, default sockets",
               "machine's ceiling (direct / two halves)",
               "progress signals per fit", "us per signal, no handler",
               "us per signal, text bar", "progress share of a fit, text bar"),
  value = c(sprintf("%.0f", 1000 * overhead), sprintf("%.1f%%", 100 * overhead / t_direct),
            sprintf("%.2f", t_sequential / t_multisession),
            sprintf("%.2f", t_sequential / t_multisession_default),
            sprintf("%.2f", t_direct / t_two_halves),
            sprintf("%d", signals), sprintf("%.0f", 1e6 * per_signal[["none"]]),
            sprintf("%.0f", 1e6 * per_signal[["text_bar"]]),
            sprintf("%.2f%%", 100 * signals * per_signal[["text_bar"]] / t_sequential)))
print(table, row.names = FALSE, digits = 3)
cat(sprintf("\n%d repetitions per timing, fastest; %d cores; load average %s before, %s after\n\n",
            reps, parallel::detectCores(), load_before, load_average()))
source(file.path(bench_dir, "helpers.R"))
write_timed_result(rbind(setNames(data.frame(table$measure, format(table$seconds, digits = 3)),
                                  c("quantity", "value")), summary_table),
                   "dispatch", bench_dir)
