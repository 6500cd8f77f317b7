# The compiled sampler against the slow R transcription in the helper-oracle-*.R files:
# identical results and identical generator state afterwards, over cases that
# reach every schedule, branch and guard.

exact_cases <- list(
  "K = 1, one run" = list(K = 1, n_runs = 1L),
  "K = 2, two runs" = list(K = 2, n_runs = 2L),
  "K = 3, three runs, swap every 3" = list(K = 3, n_runs = 3L, swap_every = 3L),
  "K = 4, unsorted ladder" = list(K = 4, inverse_temperatures = c(1, 0.3, 0.65, 0.45)),
  "no coefficients" = list(p = 0, n_runs = 2L, K = 3),
  "no observations (prior only)" = list(n = 0, K = 2),
  "no runs" = list(n_runs = 0L, K = 3),
  "burn-in adapts the scales" = list(n = 8, p = 2, n_iter = 130L, burn_in = 110L, K = 2),
  "no large jumps" = list(large_jump_prob = 0, burn_in = 2L),
  "only large jumps" = list(large_jump_prob = 1, K = 3),
  "negative exchange interval" = list(swap_every = -2L, K = 3),
  "thinning" = list(thin = 3L, n_iter = 23L),
  "no recorded draws" = list(n_iter = 8L, burn_in = 10L, thin = 5L),
  "no iterations" = list(n_iter = 0L, burn_in = 0L, n_runs = 2L),
  "negative iteration count" = list(n_iter = -1L, burn_in = 0L, thin = 2L, n_runs = 2L),
  "inclusion weight 1, zero start (NaN chain)" =
    list(prior_inclusion = 1, beta_init = c(0, 0.2, 0), K = 2),
  "inclusion weight 0" = list(prior_inclusion = 0),
  "zero and negative inverse temperatures" =
    list(K = 3, inverse_temperatures = c(1, 0, -0.5)),
  "zero coefficient scale" = list(coef_scales = c(0, 0.5, 0.5), large_jump_prob = 0.5),
  "heavy tails, tiny scale" = list(nu = 1, sigma2 = 1e-3, tau = 0.4),
  "sparse design" = list(n = 30, p = 4, K = 3, zeros = 0.7, n_runs = 2L),
  "sparse design, signed zeros" = list(n = 30, p = 4, K = 2, zeros = 0.5, negative_zeros = TRUE),
  "sparse design, infinite steps" =
    list(n = 20, p = 3, K = 3, zeros = 0.8, inverse_temperatures = c(1, 0, 0.5)),
  "columns around the sparsity threshold" = list(n = 40, p = 5, K = 2, zeros = 0.5),
  "sparse design, many blocks of rows" = list(n = 150, p = 3, K = 2, zeros = 0.85)
)

test_that("the compiled sampler matches the R transcription bit for bit", {
  for (name in names(exact_cases)) {
    args <- do.call(native_args, exact_cases[[name]])
    native <- run_from_seed(call_native, args, seed = 101)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, a), args, seed = 101)
    expect_identical(native$value, oracle$value, info = name)
    expect_identical(native$seed, oracle$seed, info = name)
  }
})

test_that("the reference cases exercise the paths they are named after", {
  res <- call_native(do.call(native_args, exact_cases[["inclusion weight 1, zero start (NaN chain)"]]))
  expect_true(any(is.nan(res$pip_draws[[1]])))
  res <- call_native(do.call(native_args, exact_cases[["no large jumps"]]))
  expect_true(all(is.na(res$large_jump_acceptance)))
  res <- call_native(do.call(native_args, exact_cases[["only large jumps"]]))
  expect_identical(res$local_acceptance, res$large_jump_acceptance)
  res <- call_native(do.call(native_args, exact_cases[["burn-in adapts the scales"]]))
  expect_true(all(res$proposal_scales != 2.4))
  res <- call_native(do.call(native_args, exact_cases[["no recorded draws"]]))
  expect_true(all(is.nan(res$beta_means)))
  expect_true(all(is.na(res$swap_acceptance)))
  res <- call_native(do.call(native_args, exact_cases[["no iterations"]]))
  expect_true(all(res$proposal_scales == 2.4))
})

test_that("a call continues the random stream where the previous one left it", {
  args <- native_args(n_runs = 2L)
  set.seed(9)
  first <- call_native(args)
  second <- call_native(args)
  set.seed(9)
  oracle_first <- do.call(oracle_mom_pt, args)
  oracle_second <- do.call(oracle_mom_pt, args)
  expect_identical(list(first, second), list(oracle_first, oracle_second))
  expect_false(identical(first, second))
})
