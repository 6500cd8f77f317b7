# Model moves (option model_moves): the native move against the R transcription
# bit for bit, off by default, and the fitting function's option.

# native_args on a design where y is explained by either of two pairs of
# predictors, each pair only together, so that every kind of model move has
# something to find: a pair swapped for the other, a member added to a lone
# one, a noise column deleted or swapped out. With `sparse`, the pairs are zero
# outside a third of the rows, so that their spike proposals skip the zero rows.
# With `copy`, the fifth column is a near copy of the first, so that a swap of
# one for the other has something to find among few candidates.
model_args <- function(n = 24, p = 6, K = 2, ..., sparse = FALSE, copy = FALSE) {
  design <- withr::with_seed(4, {
    z <- rnorm(n)
    u <- rnorm(n)
    v <- rnorm(n)
    z2 <- z + 0.05 * rnorm(n)
    X <- cbind(u + 0.5 * z, u - 0.5 * z, v + 0.5 * z2, v - 0.5 * z2,
               matrix(rnorm(n * (p - 4)), n, p - 4))
    rows <- if (sparse) seq_len(n) %% 3 == 0 else rep(TRUE, n)
    X[!rows, 1:4] <- 0
    if (copy) X[, 5] <- X[, 1] + 0.05 * rnorm(n)
    list(X = X, y = 1.2 * z * rows + 0.5 * rnorm(n))
  })
  native_args(n = n, p = p, K = K, X = design$X, y = design$y, n_iter = 30L, ...)
}

model_rates <- c("model_add_acceptance", "model_delete_acceptance", "model_swap_acceptance",
                 "model_pair_swap_acceptance")

test_that("model moves match the R transcription bit for bit", {
  learnt <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5,
                 learn_inclusion = TRUE, inclusion_prior_a = 1, inclusion_prior_b = 2)
  noise <- withr::with_seed(9, list(X = matrix(rnorm(60), 20, 3), y = rnorm(20)))
  cases <- list(
    "Student-t, two chains" = list(args = model_args(), options = list(model_moves = 2L)),
    "normal errors, three chains, likelihood tempered, pair and predictor swaps" = list(
      args = model_args(K = 3, nu = Inf, large_jump_prob = 0.5),
      options = list(model_moves = 2L, pair_swaps = 1L, predictor_swaps = 1L,
                     informed_jumps = TRUE, temper_likelihood = TRUE)),
    "learnt scale, nu, inclusion and intercept, two runs" = list(
      args = model_args(K = 3, n_runs = 2L),
      options = c(list(model_moves = 1L, learn_nu = TRUE, learn_intercept = TRUE,
                       temper_likelihood = TRUE), learnt)),
    "sparse columns, long burn-in" = list(args = model_args(sparse = TRUE, burn_in = 20L),
                                          options = list(model_moves = 2L)),
    "no signal, nothing in: adds only" = list(
      args = native_args(n = 20, p = 3, X = noise$X, y = noise$y, beta_init = rep(0, 3),
                         prior_inclusion = 0.1, n_iter = 30L),
      options = list(model_moves = 2L)),
    "one predictor" = list(args = native_args(n = 20, p = 1, n_iter = 30L),
                           options = list(model_moves = 2L)),
    "two predictors" = list(args = native_args(n = 20, p = 2, n_iter = 30L),
                            options = list(model_moves = 2L)),
    "three predictors" = list(args = native_args(n = 20, p = 3, n_iter = 30L),
                              options = list(model_moves = 2L)),
    "no observations" = list(args = native_args(n = 0, p = 4, n_iter = 30L),
                             options = list(model_moves = 2L)),
    # 41 in: no attempt; 40 in: no add.
    "sets about the largest a move makes" = list(
      args = native_args(n = 15, p = 42, K = 1, beta_init = rep(2, 42), prior_inclusion = 0.9,
                         n_iter = 6L, burn_in = 0L),
      options = list(model_moves = 1L)),
    # Candidates drawn from the coefficients out: for every kind when they are
    # fewer than those out, and for some attempts only when those out are about
    # as many.
    "two candidates of ten, three chains" = list(
      args = model_args(p = 10, K = 3, inverse_temperatures = c(1, 0.4, 0.1), n_iter = 40L,
                        copy = TRUE),
      options = list(model_moves = 2L, model_move_candidates = 2L)),
    "three candidates of twelve, learnt scale and inclusion" = list(
      args = model_args(p = 12, K = 3, inverse_temperatures = c(1, 0.5, 0.2), n_iter = 40L,
                        copy = TRUE),
      options = c(list(model_moves = 2L, model_move_candidates = 3L), learnt)),
    "three candidates, about as many out" = list(
      args = native_args(n = 20, p = 8, beta_init = c(rep(2, 6), 0, 0), prior_inclusion = 0.5,
                         n_iter = 40L),
      options = list(model_moves = 2L, model_move_candidates = 3L))
  )
  rates <- list()
  for (name in names(cases)) {
    options <- c(list(record_coefficients = TRUE), cases[[name]]$options)
    native <- run_from_seed(function(a) call_sampler(a, options), cases[[name]]$args, seed = 21)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)),
                            cases[[name]]$args, seed = 21)
    expect_identical(native, oracle, info = name)
    expect_false(inherits(native$value, "error"), info = name)
    rates[[name]] <- native$value[model_rates]
  }
  # The kinds a state cannot make are never counted: a swap needs one out, a
  # pair swap two in and two out.
  expect_true(all(is.na(unlist(rates[["one predictor"]][model_rates[3:4]]))))
  for (name in c("two predictors", "three predictors")) {
    expect_true(all(is.na(rates[[name]]$model_pair_swap_acceptance)), info = name)
  }
  # Every kind's accepting path is exercised, not only its rejections, with
  # and without candidates.
  with_candidates <- grepl("candidates", names(rates))
  for (rate in model_rates) {
    accepted <- vapply(rates, function(r) any(r[[rate]] > 0, na.rm = TRUE), logical(1))
    expect_true(any(accepted[!with_candidates]), info = rate)
    expect_true(any(accepted[with_candidates]), info = paste(rate, "with candidates"))
  }
})

test_that("candidates at least as many as the coefficients are the move among all", {
  args <- model_args(K = 3, n_runs = 2L)
  all_out <- run_from_seed(function(a) call_sampler(a, list(model_moves = 2L)), args, seed = 5)
  for (candidates in c(6L, 1000L)) {
    options <- list(model_moves = 2L, model_move_candidates = candidates)
    expect_identical(run_from_seed(function(a) call_sampler(a, options), args, seed = 5), all_out,
                     info = candidates)
  }
})

test_that("model_moves = 0 is the plain routine", {
  args <- model_args(K = 3, n_runs = 2L)
  plain <- run_from_seed(call_native, args, seed = 5)
  off <- run_from_seed(function(a) call_sampler(a, list(model_moves = 0L)), args, seed = 5)
  expect_identical(off, plain)
})

test_that("mom_pt(model_moves =) makes the moves and reports their acceptance", {
  d <- known_answer_data(n = 40)
  fit <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100, model_moves = 2)
  expect_identical(fit$settings$model_moves, 2L)
  for (rate in model_rates) {
    expect_identical(dim(fit$draws[[rate]]), c(2L, fit$settings$n_temps), info = rate)
  }
  expect_true(all(model_rates %in% names(summary(fit)$chains)))
  off <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100, model_moves = 0)
  expect_identical(off$settings$model_moves, 0L)
  expect_false(any(model_rates %in% names(off$draws)))
  # By default two attempts over every candidate while predictors are fewer
  # than observations, ten over 20 drawn at random from p >= n.
  default <- quick_fit(y ~ big + n1 + g, data = d, n_iter = 300, burn_in = 100)
  expect_identical(default$settings[c("model_moves", "model_move_candidates")],
                   list(model_moves = 2L, model_move_candidates = 0L))
  wide <- withr::with_seed(3, matrix(rnorm(10 * 25), 10))
  wide_fit <- suppressWarnings(mom_pt(wide, wide[, 1], n_iter = 50, burn_in = 10, n_runs = 1))
  expect_identical(wide_fit$settings[c("model_moves", "model_move_candidates")],
                   list(model_moves = 10L, model_move_candidates = 20L))
  expect_output(print(summary(wide_fit)),
                "Model moves: 10 per chain and iteration, each choosing among 20 of the predictors that are out, drawn at random", # nolint: line_length_linter.
                fixed = TRUE)
  # With as many candidates as predictors nothing is drawn, and the summary
  # does not say it is.
  all_out <- suppressWarnings(mom_pt(wide[, 1:12], wide[, 1], n_iter = 50, burn_in = 10,
                                     n_runs = 1))
  expect_output(print(summary(all_out)), "Model moves: 10 per chain and iteration\n")
})
