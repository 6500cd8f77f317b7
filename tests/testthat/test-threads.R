# Option `threads`: helper threads compute a proposal's per-observation terms,
# the calling thread sums them in row order, so every result and the generator
# state are those of one thread.

# Observations from which two threads are used: kMinRowsToSplit in
# src/sampler/row_workers.h (the thread-count test below fails if they differ).
split_rows <- 1000L

call_threaded <- function(args, threads, ...) {
  do.call(tevka:::mom_pt_sample_cpp,
          c(args, list(options = list(threads = threads, record_coefficients = TRUE, ...))))
}

# A design whose first column is dense and whose others are mostly zeros, so
# that a call takes both the threaded dense path and the sparse one.
mixed_args <- function(n, ...) {
  args <- native_args(n = n, p = 4, K = 3, zeros = 0.7, ...)
  args$X[, 1] <- seq(-2, 2, length.out = n)
  args
}

thread_cases <- list(
  "dense, above the split" = list(args = native_args(n = split_rows + 500L, p = 3, K = 3,
                                                     n_runs = 2L), threads = c(2L, 3L)),
  "dense, three threads' worth" = list(args = native_args(n = 3L * split_rows %/% 2L, p = 2,
                                                          K = 2), threads = c(2L, 3L, 8L)),
  # A worker's rows are summed chunk by chunk (1024 rows) as it fills them.
  "dense, several chunks per worker" = list(args = native_args(n = 5L * split_rows, p = 2,
                                                               K = 2), threads = c(2L, 3L)),
  "mixed dense and sparse" = list(args = mixed_args(split_rows + 100L, n_runs = 2L),
                                  threads = 2L),
  "sparse, shared with the workers" = list(args = native_args(n = 3L * split_rows, p = 3,
                                                              zeros = 0.55), threads = 2L),
  "sparse, on the calling thread" = list(args = native_args(n = split_rows + 100L, p = 3,
                                                            zeros = 0.9), threads = 2L),
  "NaN chain" = list(args = native_args(n = split_rows, p = 3, prior_inclusion = 1,
                                        beta_init = c(0, 0.2, 0)), threads = 2L),
  "below the split" = list(args = native_args(n = split_rows - 1L, p = 3), threads = 2L),
  "small" = list(args = native_args(n_runs = 2L), threads = 4L)
)

test_that("results and the generator state do not depend on the number of threads", {
  for (name in names(thread_cases)) {
    case <- thread_cases[[name]]
    one <- run_from_seed(function(a) call_threaded(a, 1L), case$args, seed = 9)
    expect_identical(one$value, run_from_seed(function(a) call_threaded(a, 1), case$args,
                                              seed = 9)$value, info = name)
    for (threads in case$threads) {
      several <- run_from_seed(function(a) call_threaded(a, threads), case$args, seed = 9)
      expect_identical(several, one, info = paste(name, threads))
    }
    plain <- run_from_seed(call_native, case$args, seed = 9)
    expect_identical(one$value[1:6], plain$value, info = name)
    expect_identical(one$seed, plain$seed, info = name)
  }
})

test_that("a learnt error scale does not depend on the number of threads", {
  args <- mixed_args(split_rows + 300L, n_runs = 2L)
  learn <- list(learn_sigma2 = TRUE, sigma_floor = 0.01, sigma_scale = 1)
  one <- run_from_seed(function(a) do.call(call_threaded, c(list(a, 1L), learn)), args, seed = 3)
  two <- run_from_seed(function(a) do.call(call_threaded, c(list(a, 2L), learn)), args, seed = 3)
  expect_identical(two, one)
  expect_true("sigma2_draws" %in% names(one$value))
})

test_that("learnt degrees of freedom do not depend on the number of threads", {
  args <- mixed_args(split_rows + 300L)
  learn <- list(learn_nu = TRUE, learn_sigma2 = TRUE, sigma_floor = 0.01, informed_jumps = TRUE)
  one <- run_from_seed(function(a) do.call(call_threaded, c(list(a, 1L), learn)), args, seed = 4)
  two <- run_from_seed(function(a) do.call(call_threaded, c(list(a, 2L), learn)), args, seed = 4)
  expect_identical(two, one)
  expect_gt(length(unique(one$value$nu_draws[[1]])), 1)
})

test_that("moves between twins do not depend on the number of threads", {
  # Column 2 a near-copy of the dense column 1; columns 3 and 4 sparse twins,
  # shared with the workers (at least a fifth of the rows nonzero).
  args <- mixed_args(3L * split_rows)
  args$X[, 2] <- args$X[, 1] + 0.1 * rnorm(nrow(args$X))
  args$X[, 4] <- args$X[, 3] * 1.1
  twins <- list(twin_moves = TRUE, twin_threshold = 0.9)
  one <- run_from_seed(function(a) do.call(call_threaded, c(list(a, 1L), twins)), args, seed = 8)
  two <- run_from_seed(function(a) do.call(call_threaded, c(list(a, 2L), twins)), args, seed = 8)
  expect_identical(two, one)
  expect_identical(one$value$twin_pairs, matrix(c(1L, 3L, 2L, 4L), 2, 2))
})

test_that("informed jumps do not depend on the number of threads", {
  # Dense rows shared with a worker and sparse columns on the calling thread;
  # then sparse columns shared with the worker. A learnt scale moves the
  # Student-t weights.
  options <- list(informed_jumps = TRUE, learn_sigma2 = TRUE, sigma_floor = 0.01, sigma_scale = 1)
  cases <- list(mixed_args(split_rows + 300L, large_jump_prob = 0.5, n_runs = 2L),
                native_args(n = 3L * split_rows, p = 3, zeros = 0.55, large_jump_prob = 1))
  run <- function(args, threads) {
    run_from_seed(function(a) do.call(call_threaded, c(list(a, threads), options)), args, seed = 5)
  }
  for (args in cases) {
    one <- run(args, 1L)
    two <- run(args, 2L)
    expect_identical(two, one)
    expect_false(inherits(one$value, "error"))
  }
})

test_that("predictor swaps do not depend on the number of threads", {
  # Dense rows shared with a worker and sparse columns on the calling thread,
  # then sparse columns shared with the worker; pair changes take both paths.
  # With many rows the spike must be narrow for a spike draw to stay out.
  options <- list(predictor_swaps = 2L, informed_jumps = TRUE, learn_sigma2 = TRUE,
                  sigma_floor = 0.01, sigma_scale = 1)
  cases <- list(mixed_args(split_rows + 300L, large_jump_prob = 0.5, n_runs = 2L),
                native_args(n = 3L * split_rows, p = 3, zeros = 0.55, large_jump_prob = 0.5,
                            spike_sd = 0.002))
  run <- function(args, threads) {
    run_from_seed(function(a) do.call(call_threaded, c(list(a, threads), options)), args, seed = 6)
  }
  for (args in cases) {
    one <- run(args, 1L)
    expect_identical(run(args, 2L), one)
    expect_true(any(one$value$predictor_swap_acceptance > 0))
  }
})

test_that("pair swaps and model moves do not depend on the number of threads", {
  # Their block and pair evaluations fill the rows on the workers, and the
  # model moves share out their candidates' scores and Gram rows (in parts
  # of unequal size with three threads, and on one thread when the
  # candidates are fewer than the threads); everything else runs on the
  # calling thread.
  options <- list(pair_swaps = 1L, model_moves = 2L, informed_jumps = TRUE, learn_sigma2 = TRUE,
                  sigma_floor = 0.01, sigma_scale = 1)
  args <- native_args(n = 2L * split_rows, p = 6, K = 2, large_jump_prob = 0.5, n_runs = 2L,
                      spike_sd = 0.002, n_iter = 60L)
  run <- function(threads) {
    run_from_seed(function(a) do.call(call_threaded, c(list(a, threads), options)), args, seed = 7)
  }
  one <- run(1L)
  expect_identical(run(2L), one)
  expect_identical(run(3L), one)
  rates <- unlist(one$value[grep("^(model_.*|pair_swap)_acceptance$", names(one$value))])
  expect_true(any(rates > 0, na.rm = TRUE))
  # With candidates drawn at random too.
  options$model_move_candidates <- 2L
  expect_identical(run(2L), run(1L))
})

test_that("the adaptive scan does not depend on the number of threads", {
  # Mixed dense and sparse columns; burn-in long enough for the visit
  # probabilities of the columns without an effect to fall below 1.
  args <- mixed_args(split_rows + 200L, n_runs = 2L, n_iter = 60L, burn_in = 30L)
  run <- function(threads) {
    run_from_seed(function(a) call_threaded(a, threads, adaptive_scan = TRUE), args, seed = 7)
  }
  one <- run(1L)
  expect_identical(run(2L), one)
  expect_true(any(one$value$visit_probabilities < 1))
})

test_that("runs split across calls with threads equal one call with one thread", {
  args <- native_args(n = split_rows, p = 2, K = 2, n_runs = 2L)
  together <- run_from_seed(function(a) call_threaded(a, 1L), args, seed = 4)
  set.seed(4)
  single <- replace(args, "n_runs", list(1L))
  apart <- lapply(0:1, function(r) call_threaded(single, 2L, first_run = r, total_runs = 2L))
  expect_identical(.Random.seed, together$seed)
  for (r in 1:2) expect_identical(apart[[r]]$beta_draws[[1]], together$value$beta_draws[[r]])
})

# The process's thread count, from /proc (Linux).
thread_count <- function() {
  status <- readLines("/proc/self/status")
  as.integer(sub("^Threads:[[:space:]]*", "", grep("^Threads:", status, value = TRUE)))
}

test_that("workers run only above the split and are gone after every call", {
  skip_if_not(file.exists("/proc/self/status"))
  # The data first, so that no thread a library starts on first use is counted.
  at_split <- native_args(n = split_rows, p = 2)
  below <- native_args(n = split_rows - 1L, p = 2)
  three <- native_args(n = 3L * split_rows %/% 2L, p = 2)
  large <- native_args(n = 80L * split_rows, p = 1, n_iter = 2L, burn_in = 0L)
  before <- thread_count()
  seen <- new.env()
  original <- get("sample.int", envir = baseenv())
  during <- function(args, threads) {
    seen$counts <- integer(0)
    local({
      local_base_sample_int(function(n) {
        seen$counts <- c(seen$counts, thread_count())
        original(n)
      })
      call_threaded(args, threads)
    })
    unique(seen$counts) - before
  }
  expect_identical(during(at_split, 2L), 1L)
  expect_identical(during(below, 2L), 0L)
  expect_identical(during(three, 3L), 2L)
  expect_identical(during(three, 99L), 2L)
  expect_identical(during(three, .Machine$integer.max), 2L)
  expect_identical(during(large, .Machine$integer.max), 63L)
  expect_identical(during(at_split, 1L), 0L)
  expect_identical(thread_count(), before)
})

test_that("an error inside sample.int stops a threaded call cleanly", {
  skip_if_not(file.exists("/proc/self/status"))
  args <- native_args(n = split_rows, p = 2, n_iter = 10L)
  reference <- run_from_seed(function(a) call_threaded(a, 2L), args, seed = 6)
  before <- thread_count()
  calls <- new.env()
  calls$n <- 0
  original <- get("sample.int", envir = baseenv())
  local({
    local_base_sample_int(function(n) {
      calls$n <- calls$n + 1
      if (calls$n == 5) stop("boom from sample.int")
      original(n)
    })
    set.seed(6)
    expect_error(call_threaded(args, 2L), "boom from sample.int", fixed = TRUE)
  })
  expect_identical(thread_count(), before)
  expect_identical(run_from_seed(function(a) call_threaded(a, 2L), args, seed = 6), reference)
})
