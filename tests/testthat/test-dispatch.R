# Runs go through the future framework and progress through progressr: the
# plan decides where runs execute, never what they return; progress reaches
# the caller's handlers; a failed run or a dead worker ends the fit by name.

test_that("one-run results bound together equal one call making all runs", {
  cases <- list(
    list(args = native_args(n_runs = 3L, K = 3), record = TRUE),
    list(args = native_args(n_runs = 3L, K = 1), record = FALSE),
    list(args = native_args(n_runs = 3L, n_iter = 8L, burn_in = 3L, thin = 2L), record = TRUE),
    list(args = native_args(n_runs = 3L, p = 5, n_iter = 30L), record = TRUE,
         moves = list(model_moves = 2L, pair_swaps = 1L)),
    list(args = native_args(n_runs = 3L, p = 5, n_iter = 30L), record = TRUE,
         moves = list(model_moves = 3L, model_move_candidates = 2L)))
  for (case in cases) {
    options <- c(list(record_coefficients = case$record), case$moves)
    together <- run_from_seed(function(a) call_sampler(a, options), case$args, seed = 6)
    set.seed(6)
    apart <- lapply(0:2, function(r) {
      call_sampler(replace(case$args, "n_runs", list(1L)),
                   c(options, list(first_run = r, total_runs = 3L)))
    })
    expect_identical(tevka:::bind_runs(apart), together$value)
  }
})

dispatch_data <- known_answer_data(n = 50)
dispatch_formula <- y ~ big + small + n1
runs_per_fit <- 3
iterations_per_run <- 300

dispatch_fit <- function() {
  set.seed(11)
  mom_pt(dispatch_formula, data = dispatch_data, n_iter = iterations_per_run, burn_in = 100,
         n_runs = runs_per_fit)
}

# The fit, the generator state after it and the progress signals it raised.
fit_with_signals <- function() {
  withr::local_options(progressr.enable = TRUE)
  signals <- list()
  fit <- withCallingHandlers(dispatch_fit(),
                             progression = function(p) signals[[length(signals) + 1L]] <<- p)
  list(fit = fit, seed = .Random.seed, signals = signals)
}

test_that("a fit is identical under sequential, multisession and cluster plans", {
  skip_on_cran()
  old_plan <- future::plan(future::sequential)
  withr::defer(future::plan(old_plan))
  reference <- dispatch_fit()
  reference_seed <- .Random.seed
  steps <- runs_per_fit * iterations_per_run

  plans <- list(sequential = list(future::sequential),
                multisession = list(future::multisession, workers = 2),
                cluster = list(future::cluster, workers = 2))
  for (name in names(plans)) {
    do.call(future::plan, plans[[name]])
    got <- fit_with_signals()
    expect_identical(got$fit, reference, info = name)
    expect_identical(got$seed, reference_seed, info = name)
    types <- vapply(got$signals, function(p) p$type, "")
    expect_identical(types[c(1, length(types))], c("initiate", "finish"), info = name)
    expect_identical(got$signals[[1]]$steps, steps, info = name)
    updates <- got$signals[types == "update"]
    expect_identical(sum(vapply(updates, function(p) p$amount, 0)), steps, info = name)
    expect_gte(length(updates), runs_per_fit)
  }
})

test_that("an error in a progress handler ends the fit with that error", {
  # The handler runs in the caller's context, so its error jumps from the
  # sampler's progress callback straight out of the fit.
  withr::local_options(progressr.enable = TRUE)
  expect_error(
    withCallingHandlers(
      dispatch_fit(),
      progression = function(p) if (p$type == "update") stop("the bar broke")),
    "^the bar broke$")
  expect_identical(fit_with_signals()$fit, dispatch_fit())
})

test_that("a run that fails in its worker, or whose worker dies, ends the fit by name", {
  skip_on_cran()
  old_plan <- future::plan(future::cluster, workers = 1)
  withr::defer(future::plan(old_plan))
  # One worker makes the runs one after another, so the calls of sample.int
  # for the 3 coefficients number n_iter x n_temps a run (one chain by
  # default), and call `at` is the first of run 2. There, sample.int fails,
  # or kills its process.
  at <- iterations_per_run + 1
  break_worker_sample_int <- function(fault) {
    future::value(future::future({
      # The worker removes the globals after the future; keep them here.
      fail_at <- at
      how <- fault
      original <- get("sample.int", envir = baseenv())
      calls <- 0
      replacement <- function(n, ...) {
        if (n == 3) calls <<- calls + 1
        if (calls == fail_at && how == "error") stop("no coordinate order today")
        if (calls == fail_at && how == "death") tools::pskill(Sys.getpid(), tools::SIGKILL)
        original(n, ...)
      }
      unlockBinding("sample.int", baseenv())
      assign("sample.int", replacement, envir = baseenv())
      lockBinding("sample.int", baseenv())
    }, globals = list(at = at, fault = fault)))
  }

  whole <- dispatch_fit()
  break_worker_sample_int("error")
  failure <- expect_error(dispatch_fit(), "^Run 2 of 3 failed: no coordinate order today; the 2 runs that finished are kept in the error's `fit`", # nolint: line_length_linter.
                          class = "tevka_error_run")
  expect_identical(failure$run, 2L)
  expect_identical(conditionMessage(failure$parent), "no coordinate order today")
  # The runs after the failed one still ran, and the fit of those that
  # finished is the unbroken fit's runs 1 and 3.
  expect_s3_class(failure$fit, "mom_pt")
  expect_identical(failure$finished, c(1L, 3L))
  expect_identical(unname(failure$fit$inclusion_by_run), unname(whole$inclusion_by_run[c(1, 3), ]))
  expect_null(failure$draws)
  break_worker_sample_int("death")
  expect_error(dispatch_fit(), "^Run 2 of 3 failed: .*mom_pt run 2.*cluster.*set the plan again",
               class = "tevka_error_run")
})

test_that("a time limit reached in a run ends the fit there, whatever runs follow", {
  skip_on_cran()
  old_plan <- future::plan(future::sequential)
  withr::defer(future::plan(old_plan))
  # R lifts a limit once it is reached, so the later runs would start
  # afresh. Here sample.int raises R's error for a reached limit in run 1,
  # then counts the calls that follow.
  original <- get("sample.int", envir = baseenv())
  calls <- 0
  after <- 0
  replacement <- function(n, ...) {
    if (n == 3) calls <<- calls + 1
    if (calls == 10) stop(gettext("reached elapsed time limit", domain = "R"))
    if (calls > 10) after <<- after + 1
    original(n, ...)
  }
  local_base_sample_int(replacement)
  expect_error(dispatch_fit(), "^reached elapsed time limit$")
  expect_identical(after, 0)
  expect_false(tevka:::time_limit$reached)
})

test_that("setTimeLimit() stops a fit of several runs in this session within a second", {
  skip_on_cran()
  old_plan <- future::plan(future::sequential)
  withr::defer(future::plan(old_plan))
  data <- known_answer_data(n = 2000)
  # Three runs of a few seconds each; the limit falls inside the first.
  started <- proc.time()[["elapsed"]]
  expect_error(local({
    setTimeLimit(elapsed = 1, transient = TRUE)
    on.exit(setTimeLimit())
    suppressMessages(mom_pt(dispatch_formula, data = data, n_iter = 20000, burn_in = 100,
                            n_runs = 3))
  }), "reached elapsed time limit")
  expect_lt(proc.time()[["elapsed"]] - started, 2)
})

test_that("an interrupt under background workers says how to stop them, and only there", {
  skip_on_cran()
  old_plan <- future::plan(future::sequential)
  withr::defer(future::plan(old_plan))
  expect_silent(tevka:::say_workers_may_be_busy())
  future::plan(future::cluster, workers = 1)
  expect_message(tevka:::say_workers_may_be_busy(),
                 "background workers may still be making this fit's runs", class = "tevka_message")
})
