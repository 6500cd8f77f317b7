# Moves between correlated twins: the compiled moves against the R
# transcription, which pairs get them, and what a call without pairs does.

# native_args with columns `twins` of X turned into near-copies of column 1
# (sign -1 for negatively correlated ones), each with its own noise.
twin_args <- function(..., twins = 2, sign = 1, noise = 0.2) {
  args <- native_args(...)
  noise <- rep_len(noise, length(twins))
  for (q in seq_along(twins)) {
    j <- twins[q]
    args$X[, j] <- sign * args$X[, 1] + noise[q] * args$X[, j]
  }
  args
}

# Two mostly-zero columns that share most, not all, of their nonzero rows.
sparse_twin_args <- function(n, ...) {
  args <- native_args(n = n, p = 3, ...)
  x <- numeric(n)
  x[seq(1, n, by = 3)] <- seq(-2, 2, length.out = length(seq(1, n, by = 3)))
  twin <- x
  twin[c(1, 7)] <- 0
  twin[c(2, 5)] <- c(0.5, -0.4)
  args$X[, 1] <- x
  args$X[, 2] <- twin
  args
}

# A near-copy of column 1, fifty times as large: the moves scale by the
# ratio of the columns' norms.
scaled_twin_args <- function() {
  args <- twin_args(n = 20, p = 3, K = 2)
  args$X[, 2] <- 50 * args$X[, 2]
  args
}

test_that("the moves match the R transcription bit for bit", {
  cases <- list(
    "one pair" = list(args = twin_args(n = 20, p = 3, K = 2), threshold = 0.9),
    "negative correlation, three chains, two runs" =
      list(args = twin_args(n = 25, p = 4, K = 3, n_runs = 2L, sign = -1), threshold = 0.5),
    "burn-in and thinning" =
      list(args = twin_args(n = 15, p = 3, K = 2, n_iter = 60L, burn_in = 52L, thin = 3L),
           threshold = 0.9),
    "sparse columns" =
      list(args = twin_args(n = 30, p = 3, K = 2, zeros = 0.7, noise = 0), threshold = 0.9),
    "sparse columns with different nonzero rows" =
      list(args = sparse_twin_args(n = 40, K = 2, n_runs = 2L), threshold = 0.5),
    "more pairs than predictors: the strongest kept" =
      list(args = twin_args(n = 20, p = 4, K = 1, twins = 2:4, noise = c(0.1, 0.3, 0.5)),
           threshold = 0.5),
    "a pair on different scales" = list(args = scaled_twin_args(), threshold = 0.9),
    "no pair above the threshold" = list(args = native_args(n = 12, p = 3), threshold = 0.99),
    "no observations" = list(args = native_args(n = 0, p = 2), threshold = 0.5),
    "every pair, both out included" =
      list(args = twin_args(n = 25, p = 4, K = 2, n_runs = 2L, sign = -1), threshold = 0.5,
           when_out = TRUE),
    "every pair, sparse columns" =
      list(args = sparse_twin_args(n = 40, K = 2), threshold = 0.5, when_out = TRUE)
  )
  for (name in names(cases)) {
    args <- cases[[name]]$args
    options <- list(twin_moves = TRUE, twin_threshold = cases[[name]]$threshold,
                    record_coefficients = TRUE)
    if (isTRUE(cases[[name]]$when_out)) options$twins_when_out <- TRUE
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 11)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 11)
    expect_identical(native, oracle, info = name)
  }
  args <- twin_args(n = 20, p = 4, K = 1, twins = 2:4, noise = c(0.1, 0.3, 0.5))
  expect_identical(call_sampler(args, list(twin_moves = TRUE, twin_threshold = 0.5))$twin_pairs,
                   matrix(c(1L, 1L, 1L, 2L, 2L, 3L, 4L, 3L), 4, 2))
})

test_that("the search finds the transcription's pairs whatever the threads and column bound", {
  # 30 columns, four tiles of the search: near-copies of column 1 in 2-12 and
  # exact copies of column 13 in 14-22, whose 45 pairs tie and outnumber p.
  args <- twin_args(n = 25, p = 30, K = 1, twins = 2:12, noise = seq(0.05, 0.6, length.out = 11),
                    n_iter = 6L, burn_in = 0L)
  args$X[, 14:22] <- args$X[, 13]
  cases <- list(list(threads = 1L), list(threads = 3L),
                list(threads = 2L, twin_search_columns = 9L))
  for (case in cases) {
    options <- c(list(twin_moves = TRUE, twin_threshold = 0.5, record_coefficients = TRUE), case)
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 4)
    oracle <- run_from_seed(function(a) {
      do.call(oracle_mom_pt, c(a, options[names(options) != "threads"]))
    }, args, seed = 4)
    expect_identical(native, oracle, info = deparse1(case))
  }
  # Bounded to 9 columns: those most correlated with y, column 1 (in y) and
  # its near-copies, not the copies of column 13.
  expect_true(all(native$value$twin_pairs <= 12))
})

test_that("the moves follow the learnt error scale bit for bit", {
  args <- twin_args(n = 18, p = 3, K = 3, n_iter = 80L, burn_in = 60L, n_runs = 2L)
  options <- list(twin_moves = TRUE, twin_threshold = 0.8, learn_sigma2 = TRUE,
                  sigma_floor = 0.05, sigma_scale = 1.5)
  native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 4)
  oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 4)
  expect_identical(native, oracle)
  expect_true(all(native$value$twin_acceptance >= 0 & native$value$twin_acceptance <= 1))
})

test_that("without pairs the moves draw nothing and change nothing", {
  args <- native_args(n = 12, p = 3, K = 2, n_runs = 2L)
  plain <- run_from_seed(call_native, args, seed = 5)
  for (case in list(args, native_args(n = 12, p = 1, K = 2, n_runs = 2L))) {
    plain <- run_from_seed(call_native, case, seed = 5)
    moved <- run_from_seed(function(a) {
      call_sampler(a, list(twin_moves = TRUE, twin_threshold = 0.999))
    }, case, seed = 5)
    expect_identical(moved$seed, plain$seed)
    expect_identical(moved$value[names(plain$value)], plain$value)
    expect_identical(dim(moved$value$twin_pairs), c(0L, 2L))
    expect_true(all(is.na(moved$value$twin_acceptance)))
  }
})
