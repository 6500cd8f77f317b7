# How long a fit will take, and saying so: a short timed call of the sampler
# routine before the runs (in this session, whatever the future plan), the
# message that announces a long fit, and the progress label of each pass of
# the run-length doubling.

# A term is one observation's share of one coefficient update of one chain;
# no machine we measured was slower per term than this (riboflavin: about
# 1e-7 s), so a fit whose terms at this pace stay within the announcement
# limit is not timed at all.
slowest_term_seconds <- 5e-7

# Iterations of the timing call: enough for two progress reports on all but
# the smallest designs (see binding/progress.cpp), which then run them all.
timing_iterations <- 100L

# Predicts the seconds of one pass of the fit (all runs of settings$n_iter
# iterations, as many at a time as the plan has workers) and, when that is
# more than getOption("tevka.long_fit", 60) seconds, says so with a message
# of class `tevka_message`. Returns the prediction, or NULL for a fit too
# small to be worth timing.
announce_long_fit <- function(xs, ys, settings, run, temper = FALSE) {
  limit <- getOption("tevka.long_fit", 60)
  s <- settings
  # Each attempt of a swap or model move per iteration costs about a sweep
  # or more, so they count as sweeps in this bound; a model move among k
  # candidates scores at most 6 k columns, so it counts as that share of a
  # sweep (a rough guide: the bound only decides whether to time the fit).
  model_move_share <- if (isTRUE(s$model_move_candidates > 0)) {
    min(1, 6 * s$model_move_candidates / ncol(xs))
  } else {
    1
  }
  sweeps <- 1 + s$predictor_swaps + s$pair_swaps + s$model_moves * model_move_share
  terms <- as.numeric(nrow(xs)) * ncol(xs) * s$n_temps * s$n_iter * s$n_runs * sweeps
  if (terms * slowest_term_seconds <= limit) return(NULL)
  at_once <- min(s$n_runs, future::nbrOfWorkers())
  seconds <- ceiling(s$n_runs / at_once) * run_seconds(xs, ys, settings)
  if (seconds > limit) {
    inform_tevka("This fit will take about %s (%d %s of %d iterations, %d at a time)%s.",
                 format_duration(seconds), s$n_runs, plural(s$n_runs, "run"), s$n_iter, at_once,
                 if (run$auto_length && 2L * s$n_iter <= run$max_iter) {
                   sprintf(", and %s while the runs disagree",
                           if (temper) "four times as long again for a second pass (twice the iterations, with a tempered chain added) and twice as long as the pass before for each one after it" else "twice as long again for each doubling of the length") # nolint: line_length_linter.
                 } else {
                   ""
                 })
  }
  seconds
}

# The seconds one run of `settings` takes, from a call of the sampler routine
# with the first run's settings cut to timing_iterations: the time to its
# first progress report holds the setup (data, pairs of twins) and the first
# iterations, the time between its first two reports the cost of an
# iteration; the call is stopped at the second report. The session's random
# stream is put back as it was, so that the fit draws exactly what it would
# have drawn without the timing.
run_seconds <- function(xs, ys, settings) {
  seed <- random_seed()
  on.exit(restore_random_seed(seed))
  n_iter <- min(settings$n_iter, timing_iterations)
  s <- with_run_length(settings, n_iter, min(settings$burn_in, n_iter - 1L), 1L)
  reports <- list(seconds = numeric(0), iterations = integer(0))
  start <- proc.time()[["elapsed"]]
  report <- function(iterations) {
    reports$seconds <<- c(reports$seconds, proc.time()[["elapsed"]] - start)
    reports$iterations <<- c(reports$iterations, iterations)
    if (length(reports$seconds) == 2) signalCondition(timing_done)
  }
  options <- c(sampler_options(s), list(first_run = 0L, total_runs = s$n_runs, progress = report))
  tryCatch(call_sampler_routine(xs, ys, s, options), tevka_timing_done = function(c) NULL)
  if (length(reports$seconds) < 2) {
    return(settings$n_iter * (proc.time()[["elapsed"]] - start) / s$n_iter)
  }
  per_iteration <- diff(reports$seconds) / reports$iterations[2]
  setup <- max(0, reports$seconds[1] - reports$iterations[1] * per_iteration)
  setup + settings$n_iter * per_iteration
}

timing_done <- structure(class = c("tevka_timing_done", "condition"),
                         list(message = "timing done", call = NULL))

restore_random_seed <- function(seed) {
  if (is.null(seed)) {
    if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
      rm(".Random.seed", envir = globalenv())
    }
  } else {
    assign(".Random.seed", seed, envir = globalenv())
  }
}

# "40 seconds", "4 minutes", "1.5 hours".
format_duration <- function(seconds) {
  if (seconds < 1.5) return("1 second")
  if (seconds < 90) return(sprintf("%d seconds", as.integer(round(seconds))))
  if (seconds < 5400) return(sprintf("%d minutes", as.integer(round(seconds / 60))))
  sprintf("%s hours", format(round(seconds / 3600, 1)))
}

# The progress message of a pass: with the run length chosen by doubling,
# "pass 2 of at most 4: 6000 iterations per run"; then the predicted
# duration of the pass, when there is one ("about 4 minutes").
pass_label <- function(run, n_iter, pass, seconds) {
  parts <- character(0)
  if (run$auto_length) {
    passes <- 1L
    while (2 * run$n_iter * 2^(passes - 1) <= run$max_iter) passes <- passes + 1L
    parts <- sprintf("pass %d of at most %d: %d iterations per run", pass, passes, n_iter)
  }
  if (!is.null(seconds)) parts <- c(parts, sprintf("about %s", format_duration(seconds)))
  if (length(parts)) paste(parts, collapse = ", ") else character(0)
}
