# Sends a fit's runs through the future framework, one call of the sampler
# routine per run, so that the user's future::plan() decides where they run;
# reports their progress through progressr and binds their results together.

# Each run is one future, labelled with its number, so that the label names
# the run whose worker died.
run_label <- "mom_pt run "

# Each run draws from its own L'Ecuyer-CMRG stream derived from the seed set
# before the call (future.seed), so the fit is the same under every plan.
# `label` becomes the message of every progress report. The
# worker gets only x, y, the settings and the progressor: sample_run lives in
# the namespace, so no calling frame travels with it, and needs nothing else
# from outside the package, so its code is not searched for globals.
dispatch_runs <- function(x, y, settings, label = character(0)) {
  n_runs <- settings$n_runs
  progress <- progressr::progressor(steps = as.numeric(n_runs) * settings$n_iter, message = label)
  time_limit$session <- Sys.getpid()
  on.exit({
    time_limit$reached <- FALSE
    time_limit$session <- NULL
  }, add = TRUE)
  runs <- tryCatch(
    withCallingHandlers(
      future.apply::future_lapply(
        seq_len(n_runs), sample_run, x = x, y = y, settings = settings, progress = progress,
        future.seed = TRUE, future.globals = FALSE, future.packages = "tevka",
        future.chunk.size = 1, future.label = paste0(run_label, "%d")),
      interrupt = function(cnd) say_workers_may_be_busy()),
    FutureError = function(e) {
      run <- labelled_run(attr(e, "future"))
      if (is.na(run)) stop(e)
      run_failed(run, n_runs, e, worker_lost_hint)
    })
  failed <- vapply(runs, inherits, NA, "tevka_failed_run")
  limited <- failed & vapply(runs, function(r) is_time_limit(r$cause), NA)
  if (any(limited)) stop(runs[[which(limited)[1]]]$cause)
  if (any(failed)) stop_with_finished_runs(runs, failed)
  bind_runs(runs)
}

# Whether a time limit of setTimeLimit() or setSessionTimeLimit() was
# reached in the runs this session makes. R lifts a limit once it is
# reached, and a plan that makes the runs in this session (sequential)
# would then start each later run afresh: those runs see the flag and do
# not start, and the fit stops with the limit's error (measured: a 2 s
# limit took effect after 73 s, at the end of the first of four runs). Only
# the session that sends the runs (`session`, its process id) keeps the
# flag: a background worker's copy of it is never reset by the fit.
time_limit <- new.env(parent = emptyenv())
time_limit$reached <- FALSE
time_limit$session <- NULL

# R's errors for a reached time limit, in the session's language.
is_time_limit <- function(e) {
  limits <- c("reached elapsed time limit", "reached CPU time limit",
              "reached session elapsed time limit", "reached session CPU time limit")
  inherits(e, "error") && conditionMessage(e) %in% vapply(limits, gettext, "", domain = "R")
}

# A run that failed in its worker, after the others have run: the error of
# the first that failed, with the runs that finished (`finished`, their
# numbers, and `draws`, bound as for a fit) so that their work is not lost.
stop_with_finished_runs <- function(runs, failed) {
  first <- runs[[which(failed)[1]]]
  finished <- which(!failed)
  kept <- if (length(finished)) {
    sprintf("; the %d %s that finished %s kept in the error's `fit` (e.g. `tryCatch(mom_pt(...), tevka_error_run = function(e) e$fit)`).", # nolint: line_length_linter.
            length(finished), plural(length(finished), "run"),
            plural(length(finished), "is", "are"))
  } else {
    ""
  }
  run_failed(first$run, length(runs), first$cause, kept,
             list(finished = finished, draws = if (length(finished)) bind_runs(runs[finished])))
}

# An interrupt stops the session's wait for the runs, not the background
# workers making them, which then delay the next fit until they finish: say
# how to get fresh ones (measured: after setting the plan again, the next
# fit took its usual time). Nothing to say when the runs are made in this
# session.
say_workers_may_be_busy <- function() {
  if (inherits(future::plan(), "sequential")) return(invisible())
  inform_tevka("Interrupted: the plan's background workers may still be making this fit's runs, which would delay the next fit until they finish. Set the plan again (e.g. `future::plan(future::multisession)`): the next fit then gets fresh workers, and the old ones stop once their runs end.") # nolint: line_length_linter.
}

# Run `run` of settings$n_runs as one call of the sampler routine, its chains
# started exactly as in one call making all runs.
sample_run <- function(run, x, y, settings, progress) {
  here <- identical(time_limit$session, Sys.getpid())
  if (here && time_limit$reached) return(structure(list(run = run), class = "tevka_skipped_run"))
  s <- settings
  options <- c(sampler_options(s),
               list(first_run = run - 1L, total_runs = s$n_runs,
                    progress = function(iterations) progress(amount = iterations)))
  # The inclusion probabilities given the rest need the coefficients.
  options$record_coefficients <- s$keep_draws || isTRUE(s$rao_blackwell)
  # A failure comes back as a value, so that the runs after it still run
  # and those that finish are kept (stop_with_finished_runs()).
  tryCatch({
    result <- call_sampler_routine(x, y, s, options)
    # In the run's own worker and random-number stream, so that the fit is
    # the same under every plan; the coefficients it needs leave with the
    # result only when kept.
    if (isTRUE(s$rao_blackwell)) {
      result$conditional_pip_draws <- list(conditional_inclusion_draws(result, x, y, s))
      if (!s$keep_draws) result$beta_draws <- NULL
    }
    result
  }, error = function(e) {
    if (here && is_time_limit(e)) time_limit$reached <- TRUE
    structure(list(run = run, cause = e), class = "tevka_failed_run")
  })
}

# One run of the sampler routine with the settings `s` and `options`.
call_sampler_routine <- function(x, y, s, options) {
  mom_pt_sample_cpp(
    s$beta_init, y, x, s$inverse_temperatures, s$coef_scales, s$nu, s$sigma2, s$spike_sd,
    s$tau, s$prior_inclusion, s$n_iter, s$burn_in, s$thin, 1L, s$n_temps,
    s$large_jump_prob, s$exchange_every, options = options)
}

# What the fit asks of the sampler beyond the plain routine.
sampler_options <- function(s) {
  options <- list(record_coefficients = s$keep_draws, threads = s$threads)
  if (s$learn_sigma2) {
    options <- c(options, list(learn_sigma2 = TRUE, sigma_floor = s$sigma_floor,
                               sigma_scale = s$sigma_scale))
  }
  if (isTRUE(s$learn_nu)) {
    options <- c(options, list(learn_nu = TRUE, nu_prior_shape = s$nu_prior[["shape"]],
                               nu_prior_rate = s$nu_prior[["rate"]]))
  }
  if (!is.null(s$twin_threshold)) {
    options <- c(options, list(twin_moves = TRUE, twin_threshold = s$twin_threshold))
    if (isTRUE(s$twins_when_out)) options$twins_when_out <- TRUE
  }
  if (!is.null(s$run_starts)) options$run_starts <- s$run_starts
  if (isTRUE(s$learn_intercept)) {
    options <- c(options, list(learn_intercept = TRUE, intercept_prior_sd = s$intercept_prior_sd))
  }
  if (isTRUE(s$informed_jumps)) options$informed_jumps <- TRUE
  # Only when on, so that fits without swaps make the calls they always made.
  if (isTRUE(s$predictor_swaps > 0L)) options$predictor_swaps <- s$predictor_swaps
  if (isTRUE(s$pair_swaps > 0L)) options$pair_swaps <- s$pair_swaps
  if (isTRUE(s$model_moves > 0L)) {
    options$model_moves <- s$model_moves
    if (isTRUE(s$model_move_candidates > 0L)) {
      options$model_move_candidates <- s$model_move_candidates
    }
  }
  if (isTRUE(s$adaptive_scan)) options$adaptive_scan <- TRUE
  # Tempered chains temper the likelihood only; a single chain has nothing
  # to temper, and makes the calls it always made.
  if (s$n_temps > 1L) options$temper_likelihood <- TRUE
  if (!is.null(s$inclusion_prior)) {
    options <- c(options, list(learn_inclusion = TRUE, inclusion_prior_a = s$inclusion_prior$a,
                               inclusion_prior_b = s$inclusion_prior$b))
  }
  options
}

# The number of the run a future made, NA for a future that is none of them.
labelled_run <- function(future) {
  label <- future$label
  if (!is.character(label) || !startsWith(label, run_label)) return(NA_integer_)
  as.integer(substring(label, nchar(run_label) + 1L))
}

# What to do after the future framework lost a worker: the plan's other
# workers may still be busy with runs of this fit, and the lost one stays
# lost, so the next fit on the same plan would fail or wait.
worker_lost_hint <- " The plan's workers may be left broken or busy with this fit's other runs: set the plan again (e.g. `future::plan(future::multisession)`) before the next fit." # nolint: line_length_linter.

# The error of a failed run: class `tevka_error_run`, the run's number in
# `run`, the condition that ended it in `parent`, and `fields`; `hint`
# follows the condition's message.
run_failed <- function(run, n_runs, cause, hint = "", fields = list()) {
  stop(tevka_error_condition(sprintf("Run %d of %d failed: %s%s", run, n_runs,
                                     conditionMessage(cause), hint),
                             class = "tevka_error_run",
                             fields = c(list(run = run, parent = cause), fields)))
}

# The one-run results bound into the list one call making all runs returns:
# the draw lists joined, the one-row summary matrices stacked. (rbind would
# give a zero-column matrix empty dimnames, which the routine's have not.)
bind_runs <- function(runs) {
  parts <- names(runs[[1L]])
  bound <- lapply(parts, function(part) {
    pieces <- lapply(runs, `[[`, part)
    # The same for every run: found from the design alone.
    if (part == "twin_pairs") return(pieces[[1L]])
    if (is.list(pieces[[1L]])) return(do.call(c, pieces))
    matrix(unlist(pieces), nrow = length(pieces), ncol = ncol(pieces[[1L]]), byrow = TRUE)
  })
  stats::setNames(bound, parts)
}
