# Tempering the likelihood alone (option temper_likelihood): the native moves
# and exchanges against the R transcription bit for bit, the first chain's
# posterior against exact ones, and the exchanges it makes possible when the
# coefficients' priors dominate a hot chain's whole posterior.

test_that("likelihood tempering matches the R transcription bit for bit", {
  twin_args <- native_args(n = 20, p = 5, K = 3, n_runs = 2L, n_iter = 40L,
                           large_jump_prob = 0.5)
  twin_args$X[, 2] <- twin_args$X[, 1] + 0.05 * twin_args$X[, 3]
  every_move <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5,
                     learn_inclusion = TRUE, inclusion_prior_a = 1, inclusion_prior_b = 2,
                     learn_nu = TRUE, informed_jumps = TRUE, predictor_swaps = 2L,
                     twin_moves = TRUE, twin_threshold = 0.9)
  cases <- list(
    "every move, Student-t" = list(args = twin_args, options = every_move),
    "blind jumps, normal errors, sparse columns" = list(
      args = native_args(n = 30, p = 4, K = 4, zeros = 0.7, nu = Inf, n_iter = 40L),
      options = list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5)),
    "a ladder with two chains at 1" = list(
      args = native_args(K = 3, inverse_temperatures = c(1, 1, 0.4), n_iter = 40L),
      options = list(informed_jumps = TRUE))
  )
  for (name in names(cases)) {
    options <- c(list(record_coefficients = TRUE, temper_likelihood = TRUE),
                 cases[[name]]$options)
    args <- cases[[name]]$args
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 31)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 31)
    expect_identical(native, oracle, info = name)
    whole <- run_from_seed(function(a) call_sampler(a, options[-2]), args, seed = 31)
    expect_false(identical(native$value, whole$value), info = name)
  }
})

test_that("a single chain is the same with the likelihood tempered or not", {
  args <- native_args(K = 1, n_iter = 60L)
  options <- list(informed_jumps = TRUE, predictor_swaps = 1L, learn_sigma2 = TRUE,
                  sigma_floor = 0.05, sigma_scale = 1.5)
  expect_identical(run_from_seed(function(a) call_sampler(a, options), args),
                   run_from_seed(function(a) call_sampler(a, c(options, temper_likelihood = TRUE)),
                                 args))
})

test_that("the first chain's posterior matches integration with the likelihood tempered", {
  # A hot chain that targets a power posterior exchanges with the first chain
  # every iteration: a wrong exchange ratio or move test would bias it.
  tempered <- list(temper_likelihood = TRUE, informed_jumps = TRUE, predictor_swaps = 1L)
  expect_pair_designs_near_exact(tempered, 0.2, seed = 13)
})

test_that("with many predictors a hot chain exchanges when only its likelihood is tempered", {
  # n = 25, p = 400: the 400 coefficients' log priors vary between draws far
  # more than the log-likelihood, so a chain at 0.5 with its whole posterior
  # tempered is almost never exchanged with the first one.
  set.seed(5)
  n <- 25
  p <- 400
  X <- matrix(rnorm(n * p), n, p)
  y <- as.numeric(X[, 1:2] %*% c(1.5, -1)) + rnorm(n)
  args <- list(beta_init = rep(0, p), y = y, X = X, inverse_temperatures = c(1, 0.5),
               coef_scales = rep(0.2, p), nu = Inf, sigma2 = 1, spike_sd = 0.01, tau = 0.5,
               prior_inclusion = 5 / p, n_iter = 300L, burn_in = 100L, thin = 1L,
               n_runs = 1L, n_temps = 2L, large_jump_prob = 0.3, swap_every = 1L)
  rate <- function(options) {
    set.seed(3)
    call_sampler(args, c(list(informed_jumps = TRUE), options))$swap_acceptance[1, 1]
  }
  expect_lt(rate(list()), 0.02)
  expect_gt(rate(list(temper_likelihood = TRUE)), 0.1)
})

test_that("mom_pt() tempers the likelihood only whenever it has tempered chains", {
  d <- known_answer_data(n = 40)
  one <- quick_fit(y ~ big + n1, data = d, n_iter = 100, burn_in = 20)
  two <- quick_fit(y ~ big + n1, data = d, n_iter = 100, burn_in = 20, n_temps = 2)
  expect_null(tevka:::sampler_options(one$settings)$temper_likelihood)
  expect_identical(tevka:::sampler_options(two$settings)$temper_likelihood, TRUE)
  # min(n, p) spaces the default ladder: p = 2 here.
  expect_identical(two$settings$inverse_temperatures, tevka:::default_ladder(2, 2L))
})

test_that("`swap_every`, the former name of `exchange_every`, works with a warning", {
  d <- known_answer_data(n = 40)
  expect_warning(old <- quick_fit(y ~ big + n1, data = d, n_temps = 2, swap_every = 3,
                                  n_iter = 200, burn_in = 50),
                 "`swap_every` is deprecated", class = "tevka_warning_deprecated")
  expect_identical(old$draws, quick_fit(y ~ big + n1, data = d, n_temps = 2, exchange_every = 3,
                                        n_iter = 200, burn_in = 50)$draws)
  expect_identical(old$settings$exchange_every, 3L)
})
