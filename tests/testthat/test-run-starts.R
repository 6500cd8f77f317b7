# Runs started from given states (option `run_starts`): chain 1 at the run's
# column, the other chains there plus a spike-sized jitter, bit for bit as the
# R transcription, and a run made alone starting exactly as inside one call.

# A sparse start per run: the empty model, then one predictor each.
sparse_starts <- function(p, runs) {
  starts <- matrix(0, p, runs)
  for (r in seq_len(runs)[-1]) starts[(r - 2L) %% p + 1L, r] <- 0.8 * (-1)^r
  starts
}

test_that("runs start as the R transcription starts them, with and without run starts", {
  cases <- list(
    "K = 1" = list(args = list(K = 1, n_runs = 3L), window = c(0L, 3L), starts = TRUE),
    "K = 3" = list(args = list(K = 3, n_runs = 3L), window = c(0L, 3L), starts = TRUE),
    "K = 3, runs 2-3 of 4" = list(args = list(K = 3, n_runs = 2L), window = c(1L, 4L),
                                  starts = TRUE),
    "K = 3, sparse design, integer starts" = list(args = list(K = 3, n_runs = 2L, zeros = 0.6),
                                                  window = c(0L, 2L), starts = "integer"),
    "K = 3, runs 2-3 of 4, jitter" = list(args = list(K = 3, n_runs = 2L), window = c(1L, 4L),
                                          starts = FALSE))
  for (name in names(cases)) {
    case <- cases[[name]]
    args <- do.call(native_args, c(case$args, list(n = 15, p = 4, n_iter = 12L, burn_in = 2L)))
    options <- list(record_coefficients = TRUE, first_run = case$window[1],
                    total_runs = case$window[2])
    if (!isFALSE(case$starts)) {
      options$run_starts <- sparse_starts(4, case$window[2])
      if (identical(case$starts, "integer")) options$run_starts[] <- as.integer(1:8 - 4L)
    }
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 31)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 31)
    expect_identical(native, oracle, info = name)
  }
})

test_that("runs made one call at a time with run starts equal one call making them all", {
  args <- native_args(n = 15, p = 4, K = 3, n_runs = 3L, n_iter = 25L)
  starts <- sparse_starts(4, 3)
  together <- run_from_seed(function(a) {
    call_sampler(a, list(record_coefficients = TRUE, run_starts = starts))
  }, args, seed = 12)
  set.seed(12)
  single <- replace(args, "n_runs", list(1L))
  apart <- lapply(0:2, function(r) {
    call_sampler(single, list(record_coefficients = TRUE, first_run = r, total_runs = 3L,
                              run_starts = starts))
  })
  expect_identical(.Random.seed, together$seed)
  for (r in 1:3) {
    expect_identical(apart[[r]]$beta_draws[[1]], together$value$beta_draws[[r]])
    expect_identical(apart[[r]]$beta_means, together$value$beta_means[r, , drop = FALSE])
  }
})
