# Predictor swaps (option predictor_swaps): the native move against the R
# transcription bit for bit, off by default, and the posteriors it samples
# against exact ones by numerical integration, with normal and Student-t errors.

# native_args with column 2 close to column 1, so that the data support either
# of them in place of the other.
correlated_args <- function(K = 3, ...) {
  args <- native_args(n = 20, p = 5, K = K, ...)
  args$X[, 2] <- args$X[, 1] + 0.2 * args$X[, 3]
  args
}

learnt <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5,
               learn_inclusion = TRUE, inclusion_prior_a = 1, inclusion_prior_b = 2)

test_that("predictor swaps match the R transcription bit for bit", {
  cases <- list(
    "Student-t, three chains" = list(args = correlated_args(n_runs = 2L, n_iter = 40L),
                                     options = list(predictor_swaps = 1L)),
    "normal errors, one chain" = list(args = correlated_args(K = 1, nu = Inf, n_iter = 40L),
                                      options = list(predictor_swaps = 3L)),
    "informed jumps, learnt scale and inclusion" = list(
      args = correlated_args(n_runs = 2L, n_iter = 40L, large_jump_prob = 0.5),
      options = c(list(predictor_swaps = 3L, informed_jumps = TRUE), learnt)),
    "twins, normal errors, learnt scale" = list(
      args = correlated_args(nu = Inf, n_iter = 40L),
      options = c(list(predictor_swaps = 1L, twin_moves = TRUE, twin_threshold = 0.8,
                       informed_jumps = TRUE), learnt[1:3])),
    "sparse columns" = list(args = native_args(n = 30, p = 5, K = 3, zeros = 0.7, n_runs = 2L,
                                               n_iter = 40L),
                            options = list(predictor_swaps = 3L)),
    "sparse columns, informed, learnt inclusion" = list(
      args = native_args(n = 30, p = 4, K = 2, zeros = 0.6, nu = Inf, large_jump_prob = 0.5),
      options = c(list(predictor_swaps = 2L, informed_jumps = TRUE), learnt[4:6])),
    "NaN chain" = list(args = native_args(prior_inclusion = 1, beta_init = c(0, 0.2, 0)),
                       options = list(predictor_swaps = 2L)),
    "no observations" = list(args = native_args(n = 0, p = 3, n_iter = 40L),
                             options = list(predictor_swaps = 2L))
  )
  accepted <- 0
  for (name in names(cases)) {
    options <- c(list(record_coefficients = TRUE), cases[[name]]$options)
    native <- run_from_seed(function(a) call_sampler(a, options), cases[[name]]$args, seed = 21)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)),
                            cases[[name]]$args, seed = 21)
    expect_identical(native, oracle, info = name)
    expect_false(inherits(native$value, "error"), info = name)
    accepted <- accepted + sum(native$value$predictor_swap_acceptance > 0, na.rm = TRUE)
  }
  # The accepting path is exercised, not only the rejections.
  expect_gt(accepted, 10)
})

test_that("predictor_swaps = 0 is the plain routine", {
  args <- correlated_args(n_runs = 2L)
  plain <- run_from_seed(call_native, args, seed = 5)
  off <- run_from_seed(function(a) call_sampler(a, list(predictor_swaps = 0L)), args, seed = 5)
  expect_identical(off, plain)
})

swaps <- list(informed_jumps = TRUE, predictor_swaps = 3L)

test_that("two correlated predictors' posterior matches integration with swaps", {
  # Correlation about 0.9 and an effect split between the two; jumps are rare,
  # so that swaps make most moves between the models.
  expect_pair_designs_near_exact(swaps, 0.05)
})

test_that("without data the swaps leave the prior unchanged", {
  s <- list(nu = 3, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.3)
  one <- exact_posterior(matrix(0, 0, 1), numeric(0), s, step = 0.005)[["x1"]]
  set.seed(6)
  by_run <- exact_check_runs(matrix(0, 0, 4), numeric(0), s, large_jump_prob = 0.05, swaps)
  expect_runs_near_exact(by_run, c(x1 = one, x2 = one, x3 = one, x4 = one), "no data")
})

# Exact inclusion probabilities of three coefficients with normal errors, by
# the trapezoid rule on coefficient_grid() in three dimensions, the likelihood
# from X'X and X'y.
exact_three <- function(X, y, s, step, limit = 2) {
  grid <- coefficient_grid(limit, step, s$spike_sd)
  b <- grid$b
  weight <- grid$weight
  slab <- s$w * b^2 / s$tau^2 * dnorm(b, 0, s$tau)
  prior <- (1 - s$w) * dnorm(b, 0, s$spike_sd) + slab
  size <- length(b)
  # v along dimension d of the grid.
  along <- function(v, d) {
    array(switch(d, rep(v, size^2), rep(rep(v, each = size), size), rep(v, each = size^2)),
          rep(size, 3))
  }
  A <- crossprod(X)
  c <- drop(crossprod(X, y))
  q <- 0
  for (i in 1:3) q <- q + along(A[i, i] * b^2 - 2 * c[i] * b, i)
  for (i in 1:2) for (j in (i + 1):3) q <- q + 2 * A[i, j] * along(b, i) * along(b, j)
  mass <- exp(-(q - min(q)) / (2 * s$sigma2))
  for (i in 1:3) mass <- mass * along(prior * weight, i)
  mass <- mass / sum(mass)
  pip <- slab / prior
  vapply(stats::setNames(1:3, c("x1", "x2", "x3")), function(i) sum(apply(mass, i, sum) * pip), 0)
}

test_that("three correlated predictors' posterior matches integration with swaps", {
  # Unequal correlations with the common factor, so that the predictors that
  # could come in have unequal chances and the choice between them counts.
  set.seed(4)
  n <- 30
  z <- rnorm(n)
  X <- cbind(z + 0.2 * rnorm(n), z + 0.5 * rnorm(n), z + 0.9 * rnorm(n))
  y <- 0.4 * z + rnorm(n)
  s <- list(nu = Inf, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.5)
  exact <- exact_three(X, y, s, step = 0.04)
  expect_lt(max(abs(exact - exact_three(X, y, s, step = 0.08, limit = 1.6))), 1e-3)
  set.seed(11)
  by_run <- exact_check_runs(X, y, s, large_jump_prob = 0.05, swaps)
  expect_runs_near_exact(by_run, exact, "three predictors")
})

test_that("mom_pt(predictor_swaps =) makes the swaps and its summary shows them", {
  d <- known_answer_data(n = 40)
  fit <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100,
                   predictor_swaps = 2)
  expect_identical(fit$settings$predictor_swaps, 2L)
  expect_identical(dim(fit$draws$predictor_swap_acceptance), c(2L, fit$settings$n_temps))
  s <- summary(fit)
  expect_true("predictor_swap_acceptance" %in% names(s$chains))
  expect_output(print(s), "Predictor swaps: 2 per chain and iteration")
  off <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100)
  expect_null(off$draws$predictor_swap_acceptance)
  expect_false("predictor_swap_acceptance" %in% names(summary(off)$chains))
})

test_that("swaps and the adaptive scan are on by default only when p >= n", {
  set.seed(4)
  wide <- matrix(rnorm(10 * 12), 10, 12)
  fit_wide <- suppressWarnings(mom_pt(wide, wide[, 1] + rnorm(10), n_iter = 60, burn_in = 20,
                                      n_runs = 1))
  expect_identical(fit_wide$settings[c("predictor_swaps", "adaptive_scan")],
                   list(predictor_swaps = 5L, adaptive_scan = TRUE))
  expect_false(is.null(fit_wide$draws$visit_probabilities))
  fit_tall <- quick_fit(stack.loss ~ ., data = stackloss, n_iter = 60, burn_in = 20)
  expect_identical(fit_tall$settings[c("predictor_swaps", "adaptive_scan")],
                   list(predictor_swaps = 0L, adaptive_scan = FALSE))
  chosen <- suppressWarnings(mom_pt(wide, wide[, 1] + rnorm(10), n_iter = 60, burn_in = 20,
                                    n_runs = 1, predictor_swaps = 0, adaptive_scan = FALSE))
  expect_identical(chosen$settings[c("predictor_swaps", "adaptive_scan")],
                   list(predictor_swaps = 0L, adaptive_scan = FALSE))

  # Twins move every pair only below p = n, and the options go to the
  # sampler only with the moves on, switched on by their own option.
  expect_identical(tevka:::sampler_options(fit_tall$settings)$twins_when_out, TRUE)
  expect_null(tevka:::sampler_options(fit_wide$settings)$twins_when_out)
  expect_identical(tevka:::sampler_options(fit_wide$settings)$twin_moves, TRUE)
  no_twins <- quick_fit(stack.loss ~ ., data = stackloss, n_iter = 60, burn_in = 20,
                        twin_threshold = NULL)
  expect_null(tevka:::sampler_options(no_twins$settings)$twins_when_out)
  expect_null(tevka:::sampler_options(no_twins$settings)$twin_moves)
})
