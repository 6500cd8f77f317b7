# Informed large jumps (option informed_jumps): the native update against the R
# transcription bit for bit, and the posteriors it samples against exact ones
# by numerical integration, with normal and Student-t errors.

informed <- list(informed_jumps = TRUE, record_coefficients = TRUE)
learnt_scale <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5)

# native_args with column 2 a near-copy of column 1, so that they are twins.
twin_args <- function(...) {
  args <- native_args(n = 20, p = 4, K = 3, ...)
  args$X[, 2] <- args$X[, 1] + 0.2 * args$X[, 3]
  args
}

test_that("informed jumps match the R transcription bit for bit", {
  cases <- list(
    "Student-t, three chains" = list(args = native_args(K = 3, n_runs = 2L, large_jump_prob = 0.1)),
    "Student-t, every update informed" = list(args = native_args(K = 3, large_jump_prob = 1)),
    "normal errors, one chain" = list(args = native_args(K = 1, nu = Inf, n_runs = 2L,
                                                         large_jump_prob = 0.1)),
    "normal errors, every update informed" = list(args = native_args(K = 3, nu = Inf,
                                                                     large_jump_prob = 1)),
    "sparse design" = list(args = native_args(n = 30, p = 4, K = 3, zeros = 0.7,
                                              large_jump_prob = 1, n_runs = 2L)),
    "learnt scale" = list(args = native_args(K = 3, n_runs = 2L, large_jump_prob = 0.1),
                          options = learnt_scale),
    "learnt scale, normal errors, sparse" = list(args = native_args(n = 30, p = 4, K = 3,
                                                                    zeros = 0.7, nu = Inf,
                                                                    large_jump_prob = 1),
                                                 options = learnt_scale),
    "twins" = list(args = twin_args(large_jump_prob = 0.1),
                   options = list(twin_moves = TRUE, twin_threshold = 0.8)),
    "twins, every update informed" = list(args = twin_args(large_jump_prob = 1, n_runs = 2L),
                                          options = c(list(twin_moves = TRUE,
                                                           twin_threshold = 0.8), learnt_scale)),
    "no observations" = list(args = native_args(n = 0, p = 2, large_jump_prob = 1))
  )
  for (name in names(cases)) {
    options <- c(informed, cases[[name]]$options)
    native <- run_from_seed(function(a) call_sampler(a, options), cases[[name]]$args, seed = 21)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)),
                            cases[[name]]$args, seed = 21)
    expect_identical(native, oracle, info = name)
    expect_false(inherits(native$value, "error"), info = name)
  }
})

test_that("one coefficient's posterior matches integration, informed jumps alone or mixed", {
  set.seed(3)
  n <- 15
  x <- rnorm(n)
  errors <- list(t = list(nu = 3, noise = rt(n, 3)), normal = list(nu = Inf, noise = rnorm(n)))
  for (name in names(errors)) {
    y <- 0.45 * x + errors[[name]]$noise
    s <- list(nu = errors[[name]]$nu, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.5)
    exact <- exact_posterior(matrix(x), y, s, step = 0.005)
    for (large_jump_prob in c(1, 0.3)) {
      set.seed(10)
      by_run <- exact_check_runs(matrix(x), y, s, large_jump_prob, informed)
      expect_runs_near_exact(by_run, exact, sprintf("%s errors, large_jump_prob %s", name,
                                                    large_jump_prob))
    }
  }
})

test_that("without data the informed jumps draw from the prior", {
  s <- list(nu = 3, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.2)
  exact <- exact_posterior(matrix(0, 0, 1), numeric(0), s, step = 0.005)
  set.seed(6)
  expect_runs_near_exact(exact_check_runs(matrix(0, 0, 1), numeric(0), s, 1, informed), exact,
                         "no data")
})

test_that("two correlated predictors' posterior matches integration", {
  # Correlation about 0.9 and an effect split between the two. The grid is
  # fine enough: coarser and narrower, it moves the values by far less than
  # the slack allowed for them.
  for (d in correlated_pair_designs()) {
    expect_lt(max(abs(exact_posterior(d$X, d$y, d$s, step = 0.02) -
                        exact_posterior(d$X, d$y, d$s, step = 0.04, limit = 2.5))), 1e-3)
  }
  expect_pair_designs_near_exact(informed, c(1, 0.3))
})
