# What a fit records by default and the memory it is estimated to take: the
# thinning rule at the sizes that matter, and the estimate made before any run
# against the size of the fit it announced.

test_that("the default thinning records small designs in full and bounds large ones", {
  cases <- list(
    # Every run length of a Boston-sized fit (13 predictors) up to max_iter.
    "13 predictors, longest default pass" = list(n_iter = 24000, burn_in = 8000, p = 13,
                                                 draws = 16000),
    "25 predictors, longest default pass" = list(n_iter = 24000, burn_in = 8000, p = 25,
                                                 draws = 16000),
    "401 predictors, longest default pass" = list(n_iter = 24000, burn_in = 8000, p = 401,
                                                  draws = 941),
    "4000 predictors: at least 500 draws" = list(n_iter = 3000, burn_in = 1000, p = 4000,
                                                 draws = 500),
    "20000 predictors: at most 2e6 values" = list(n_iter = 3000, burn_in = 1000, p = 20000,
                                                  draws = 100),
    "fewer than 500 iterations kept: every one" = list(n_iter = 400, burn_in = 100, p = 2000,
                                                       draws = 300)
  )
  for (name in names(cases)) {
    k <- cases[[name]]
    run <- list(auto_burn_in = FALSE, burn_in = k$burn_in, auto_thin = TRUE)
    pass <- tevka:::pass_length(run, k$n_iter, k$p)
    expect_identical(tevka:::recorded_draws(pass), k$draws, label = name)
  }
})

test_that("the memory estimate made before any run is within 1.5 times the fit's size", {
  d <- known_answer_data()
  set.seed(3)
  wide <- list(x = matrix(rnorm(30 * 400), 30, 400))
  wide$y <- wide$x[, 1] - wide$x[, 2] + rnorm(30)
  cases <- list(
    "defaults" = list(y ~ ., data = d),
    "no coefficient draws" = list(y ~ ., data = d, keep_draws = FALSE, rao_blackwell = FALSE),
    "fixed scale, tails and prior" = list(y ~ ., data = d, sigma2 = 1, nu = 4,
                                          prior_inclusion = 0.5),
    "400 predictors, thinned" = list(wide$x, wide$y, n_iter = 1600, burn_in = 300)
  )
  for (name in names(cases)) {
    fit <- suppressWarnings(do.call(quick_fit, cases[[name]]))
    size <- as.numeric(object.size(fit))
    # The estimate stops a fit whose limit is below it and lets one above it run.
    withr::with_options(list(tevka.memory_limit = size / 1.5), {
      expect_error(suppressWarnings(do.call(quick_fit, cases[[name]])), "would take about",
                   label = name)
    })
    withr::with_options(list(tevka.memory_limit = size * 1.5), {
      expect_s3_class(suppressWarnings(do.call(quick_fit, cases[[name]])), "mom_pt")
    })
  }
  # The last case is thinned by default, so the estimate counts its draws.
  expect_gt(fit$settings$thin, 1L)
})
