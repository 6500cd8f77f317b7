# The package's own sampler routine: with its options off it is the plain
# routine; recording coefficients, splitting the runs and reporting progress
# change nothing else.

option_cases <- list(
  "plain" = list(n_runs = 2L, K = 3),
  "sparse design" = list(n = 30, p = 4, K = 3, zeros = 0.7, n_runs = 2L),
  "NaN chain" = list(prior_inclusion = 1, beta_init = c(0, 0.2, 0), K = 2),
  "no recorded draws" = list(n_iter = 8L, burn_in = 10L, thin = 5L),
  "no runs" = list(n_runs = 0L),
  "thinning, no coefficients" = list(p = 0, thin = 3L, n_iter = 23L)
)

test_that("the shared results and the generator state equal the plain routine's", {
  for (name in names(option_cases)) {
    args <- do.call(native_args, option_cases[[name]])
    plain <- run_from_seed(call_native, args, seed = 5)
    off <- run_from_seed(call_sampler, args, seed = 5)
    # Every move's switch given and off.
    switched_off <- run_from_seed(function(a) {
      call_sampler(a, list(learn_sigma2 = FALSE, learn_inclusion = FALSE, learn_nu = FALSE,
                           learn_intercept = FALSE, twin_moves = FALSE, informed_jumps = FALSE,
                           predictor_swaps = 0L, pair_swaps = 0L, model_moves = 0L,
                           adaptive_scan = FALSE))
    }, args, seed = 5)
    on <- run_from_seed(function(a) call_sampler(a, list(record_coefficients = TRUE)), args,
                        seed = 5)
    expect_identical(off, plain, info = name)
    expect_identical(switched_off, plain, info = name)
    expect_identical(on$value[1:6], plain$value, info = name)
    expect_identical(on$seed, plain$seed, info = name)
    expect_identical(names(on$value)[7], "beta_draws", info = name)
    expect_identical(lapply(on$value$beta_draws, dim), lapply(plain$value$pip_draws, dim),
                     info = name)
  }
})

test_that("recorded coefficients sum, in recording order, to the run means", {
  args <- native_args(n = 20, p = 4, K = 3, n_runs = 3L, n_iter = 60L, burn_in = 10L, thin = 2L)
  set.seed(8)
  res <- call_sampler(args, list(record_coefficients = TRUE))
  means <- t(vapply(res$beta_draws, function(d) {
    total <- 0
    for (i in seq_len(nrow(d))) total <- total + d[i, ]
    total / nrow(d)
  }, numeric(ncol(res$beta_means))))
  expect_identical(means, res$beta_means)
})

test_that("recorded coefficients match the R transcription bit for bit", {
  args <- native_args(n = 15, p = 3, K = 3, n_runs = 2L, zeros = 0.6, thin = 2L, n_iter = 31L)
  native <- run_from_seed(function(a) call_sampler(a, list(record_coefficients = TRUE)), args,
                          seed = 44)
  oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, record_coefficients = TRUE)),
                          args, seed = 44)
  expect_identical(native, oracle)
})

test_that("runs made one call at a time equal one call making them all", {
  args <- native_args(n_runs = 3L, K = 3)
  together <- run_from_seed(function(a) call_sampler(a, list(record_coefficients = TRUE)), args,
                            seed = 12)
  set.seed(12)
  single <- replace(args, "n_runs", list(1L))
  apart <- lapply(0:2, function(r) {
    call_sampler(single, list(record_coefficients = TRUE, first_run = r, total_runs = 3L))
  })
  expect_identical(.Random.seed, together$seed)
  for (r in 1:3) {
    expect_identical(apart[[r]]$pip_draws[[1]], together$value$pip_draws[[r]])
    expect_identical(apart[[r]]$beta_draws[[1]], together$value$beta_draws[[r]])
    expect_identical(apart[[r]]$proposal_scales, together$value$proposal_scales[r, , drop = FALSE])
  }
})

test_that("progress reports count every iteration once and change no draw", {
  # 200 x 5 with 4 chains: a few reports a run; 12 x 3 with 2: one at its end.
  cases <- list(
    list(args = native_args(n = 200, p = 5, K = 4, n_iter = 1500L, n_runs = 2L), several = TRUE),
    list(args = native_args(n_runs = 3L, n_iter = 40L), several = FALSE))
  for (case in cases) {
    args <- case$args
    plain <- run_from_seed(call_sampler, args, seed = 9)
    reports <- integer(0)
    # The callback draws, as a careless progress handler might; the sampler's
    # stream must not notice.
    reported <- run_from_seed(function(a) {
      call_sampler(a, list(progress = function(iterations) {
        reports <<- c(reports, iterations)
        runif(3)
      }))
    }, args, seed = 9)
    expect_identical(reported, plain)
    expect_type(reports, "integer")
    run_ends <- cumsum(reports) %% args$n_iter == 0
    expect_identical(sum(reports), args$n_iter * args$n_runs)
    expect_identical(sum(run_ends), args$n_runs)
    per_run <- split(reports, cumsum(c(0, head(run_ends, -1))))
    expect_identical(all(lengths(per_run) > 1), case$several)
    expect_true(all(lengths(per_run) <= 51))
    for (run in per_run) expect_true(all(run[-length(run)] == run[1]) && run[length(run)] <= run[1])
  }
})

test_that("an error in the progress callback reaches the caller unchanged", {
  args <- native_args(n_runs = 2L)
  halt <- structure(class = c("tevka_test_error", "error", "condition"),
                    list(message = "stopped by a progress handler", call = NULL))
  set.seed(4)
  expected <- call_sampler(args)
  set.seed(4)
  caught <- tryCatch(call_sampler(args, list(progress = function(i) stop(halt))),
                     error = function(e) e)
  expect_identical(caught, halt)
  set.seed(4)
  expect_identical(call_sampler(args), expected)
})
