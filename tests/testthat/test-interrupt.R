# A user can interrupt a long call: R acts on the interrupt at the sampler's
# next sample.int evaluation, and the session stays usable and reproducible.

test_that("an interrupted call leaves a usable session that reproduces a fresh one", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if_not_installed("callr")
  small <- function() {
    set.seed(1)
    X <- matrix(rnorm(200 * 5), 200)
    y <- rnorm(200)
    list(rep(0, 5), y, X, c(1, 0.8), rep(0.1, 5), 4, 1, 0.05, 0.35, 0.5, 50L, 10L, 1L, 1L, 2L,
         0.1, 1L)
  }
  started <- tempfile()
  child <- callr::r_bg(function(small, started) {
    library(tevka)
    long <- small()
    long[[11]] <- .Machine$integer.max
    long[[12]] <- .Machine$integer.max - 1L
    writeLines("started", started)
    outcome <- tryCatch(do.call(tevka:::mom_parallel_tempering_cpp, long),
                        interrupt = function(e) "interrupted")
    set.seed(2)
    list(outcome = outcome, after = do.call(tevka:::mom_parallel_tempering_cpp, small()))
  }, args = list(small = small, started = started))
  withr::defer(child$kill())

  deadline <- Sys.time() + 60
  while (!file.exists(started) && Sys.time() < deadline) Sys.sleep(0.05)
  expect_true(file.exists(started))
  Sys.sleep(0.5)
  expect_true(child$is_alive())
  child$interrupt()
  child$wait(30000)
  result <- child$get_result()

  expect_identical(result$outcome, "interrupted")
  set.seed(2)
  expect_identical(result$after, do.call(tevka:::mom_parallel_tempering_cpp, small()))
})
