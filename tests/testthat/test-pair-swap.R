# Pair swaps (option pair_swaps): the native move against the R transcription
# bit for bit, off by default, and the fitting function's option.

# native_args on a design where y is explained by either of two pairs of
# predictors, each pair only together (its difference carries the signal), so
# that a chain with one pair in reaches the other in one step only by a pair
# swap (the states between fit badly). With
# `sparse`, the pairs are zero outside a third of the rows, where the signal
# is, so that their sums skip their zero rows while the noise columns' do not.
pair_args <- function(n = 30, p = 8, K = 2, ..., sparse = FALSE) {
  design <- withr::with_seed(3, {
    z <- rnorm(n)
    u <- rnorm(n)
    v <- rnorm(n)
    z2 <- z + 0.05 * rnorm(n)
    X <- cbind(u + 0.5 * z, u - 0.5 * z, v + 0.5 * z2, v - 0.5 * z2,
               matrix(rnorm(n * (p - 4)), n, p - 4))
    rows <- if (sparse) seq_len(n) %% 3 == 0 else rep(TRUE, n)
    X[!rows, 1:4] <- 0
    list(X = X, y = 1.5 * z * rows + 0.5 * rnorm(n))
  })
  native_args(n = n, p = p, K = K, X = design$X, y = design$y, n_iter = 40L, ...)
}

learnt <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5,
               learn_inclusion = TRUE, inclusion_prior_a = 1, inclusion_prior_b = 2)

test_that("pair swaps match the R transcription bit for bit", {
  cases <- list(
    "Student-t, two chains" = list(args = pair_args(), options = list(pair_swaps = 2L)),
    "normal errors, three chains, likelihood tempered, informed jumps" = list(
      args = pair_args(K = 3, nu = Inf, large_jump_prob = 0.5),
      options = list(pair_swaps = 2L, informed_jumps = TRUE, temper_likelihood = TRUE)),
    "learnt scale, nu, inclusion and intercept, predictor swaps, two runs" = list(
      args = pair_args(K = 3, n_runs = 2L),
      options = c(list(pair_swaps = 1L, learn_nu = TRUE, learn_intercept = TRUE,
                       predictor_swaps = 1L, temper_likelihood = TRUE), learnt)),
    "twins, learnt scale, normal errors, one chain" = list(
      args = pair_args(K = 1, nu = Inf),
      options = c(list(pair_swaps = 3L, twin_moves = TRUE, twin_threshold = 0.5), learnt[1:3])),
    "sparse columns, Student-t" = list(args = pair_args(sparse = TRUE),
                                       options = list(pair_swaps = 2L)),
    "sparse columns, learnt nu and inclusion, informed jumps" = list(
      args = pair_args(K = 3, sparse = TRUE, large_jump_prob = 0.5),
      options = c(list(pair_swaps = 2L, learn_nu = TRUE, informed_jumps = TRUE), learnt[4:6])),
    "long burn-in" = list(args = pair_args(K = 3, nu = Inf, burn_in = 30L),
                          options = list(pair_swaps = 2L)),
    "one predictor: never two in" = list(args = native_args(n = 30, p = 1, n_iter = 40L),
                                         options = list(pair_swaps = 2L)),
    "no observations" = list(args = native_args(n = 0, p = 4, n_iter = 40L),
                             options = list(pair_swaps = 2L))
  )
  rates <- list()
  for (name in names(cases)) {
    options <- c(list(record_coefficients = TRUE), cases[[name]]$options)
    native <- run_from_seed(function(a) call_sampler(a, options), cases[[name]]$args, seed = 21)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)),
                            cases[[name]]$args, seed = 21)
    expect_identical(native, oracle, info = name)
    expect_false(inherits(native$value, "error"), info = name)
    rates[[name]] <- native$value$pair_swap_acceptance
  }
  # A single coefficient never makes a pair: no attempt is counted.
  expect_true(all(is.na(rates[["one predictor: never two in"]])))
  # The accepting path is exercised, not only the rejections.
  expect_gt(sum(unlist(rates) > 0, na.rm = TRUE), 10)
})

test_that("pair_swaps = 0 is the plain routine", {
  args <- pair_args(K = 3, n_runs = 2L)
  plain <- run_from_seed(call_native, args, seed = 5)
  off <- run_from_seed(function(a) call_sampler(a, list(pair_swaps = 0L)), args, seed = 5)
  expect_identical(off, plain)
})

test_that("mom_pt(pair_swaps =) makes the swaps and reports their acceptance", {
  d <- known_answer_data(n = 40)
  fit <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100, pair_swaps = 2)
  expect_identical(fit$settings$pair_swaps, 2L)
  expect_identical(dim(fit$draws$pair_swap_acceptance), c(2L, fit$settings$n_temps))
  expect_true("pair_swap_acceptance" %in% names(summary(fit)$chains))
  off <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100)
  expect_identical(off$settings$pair_swaps, 0L)
  expect_null(off$draws$pair_swap_acceptance)
})
