# A user can interrupt a long call: R acts on the interrupt at the sampler's
# next sample.int evaluation, and the session stays usable and reproducible.

# Starts `routine` (with `options`, for the package's own routine) on an
# endless run in a child R session, interrupts it, and returns what the child
# saw: the interrupted call's outcome, a small call made after it, and that
# call's result when made in a fresh session.
interrupt_child <- function(routine, n, options = NULL) {
  # The arguments of a small call and its caller; seeds the generator itself.
  small <- function(routine, n, options) {
    set.seed(1)
    X <- matrix(rnorm(n * 5), n)
    y <- rnorm(n)
    args <- list(rep(0, 5), y, X, c(1, 0.8), rep(0.1, 5), 4, 1, 0.05, 0.35, 0.5, 50L, 10L, 1L,
                 1L, 2L, 0.1, 1L)
    call <- function(a) {
      do.call(getFromNamespace(routine, "tevka"),
              if (is.null(options)) a else c(a, list(options)))
    }
    list(args = args, call = call)
  }
  started <- tempfile()
  child <- callr::r_bg(function(small, started, routine, n, options) {
    library(tevka)
    long <- small(routine, n, options)
    long$args[[11]] <- .Machine$integer.max
    long$args[[12]] <- .Machine$integer.max - 1L
    writeLines("started", started)
    outcome <- tryCatch(long$call(long$args), interrupt = function(e) "interrupted")
    again <- small(routine, n, options)
    list(outcome = outcome, after = again$call(again$args))
  }, args = list(small = small, started = started, routine = routine, n = n, options = options))
  withr::defer(child$kill())

  deadline <- Sys.time() + 60
  while (!file.exists(started) && Sys.time() < deadline) Sys.sleep(0.05)
  expect_true(file.exists(started))
  Sys.sleep(0.5)
  expect_true(child$is_alive())
  child$interrupt()
  child$wait(30000)
  result <- child$get_result()
  fresh <- small(routine, n, options)
  result$fresh <- fresh$call(fresh$args)
  result
}

test_that("an interrupted call leaves a usable session that reproduces a fresh one", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if_not_installed("callr")
  result <- interrupt_child("mom_parallel_tempering_cpp", 200)
  expect_identical(result$outcome, "interrupted")
  expect_identical(result$after, result$fresh)
})

test_that("an interrupted call with worker threads leaves a usable session", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if_not_installed("callr")
  result <- interrupt_child("mom_pt_sample_cpp", 1000, list(threads = 2L))
  expect_identical(result$outcome, "interrupted")
  expect_identical(result$after, result$fresh)
})
