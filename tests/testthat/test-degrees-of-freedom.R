# Learning the degrees of freedom: the compiled update against the R
# transcription, the posterior of nu against numerical integration (alone, with
# the error scale, with a coefficient; the prior when there are no data), and
# the fit's nu draws through its methods.

nu_options <- list(learn_nu = TRUE, record_coefficients = TRUE)

test_that("the nu update matches the R transcription bit for bit", {
  scale <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5)
  every_move <- c(scale, list(informed_jumps = TRUE, predictor_swaps = 1L, twin_moves = TRUE,
                              twin_threshold = 0.3, learn_inclusion = TRUE,
                              inclusion_prior_a = 1, inclusion_prior_b = 2))
  cases <- list(
    "fixed scale, two runs" = list(list(n = 12, p = 3, K = 2, n_runs = 2L), list()),
    "burn-in adapts the steps, learnt scale" =
      list(list(n = 8, p = 2, K = 3, n_iter = 130L, burn_in = 110L), scale),
    "every move, sparse design" =
      list(list(n = 30, p = 4, K = 3, zeros = 0.7, n_iter = 60L), every_move),
    "adaptive scan, one chain" =
      list(list(n = 15, p = 3, K = 1, n_iter = 130L, burn_in = 110L),
           c(every_move, list(adaptive_scan = TRUE))),
    "another prior" = list(list(n = 20, p = 2, K = 2, nu = 12),
                           list(nu_prior_shape = 3, nu_prior_rate = 0.5)),
    "no observations" = list(list(n = 0, p = 2, K = 2), scale),
    "no coefficients, thinning" = list(list(n = 10, p = 0, K = 2, thin = 3L, n_iter = 23L),
                                       list())
  )
  for (name in names(cases)) {
    args <- do.call(native_args, cases[[name]][[1]])
    options <- c(nu_options, cases[[name]][[2]])
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 11)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 11)
    expect_identical(native, oracle, info = name)
    nu <- unlist(native$value$nu_draws)
    expect_gt(length(unique(nu)), 1)
  }
  # Switched off, the option changes nothing.
  args <- native_args()
  expect_identical(run_from_seed(function(a) call_sampler(a, list(learn_nu = FALSE)), args),
                   run_from_seed(call_sampler, args))
})

# Per run of the native routine on (X, y): the mean of nu and the share of its
# draws below each of `below`, with the means of the columns of `extra(res)`.
nu_runs <- function(X, y, options, below, sigma2 = 1, n_temps = 1L, n_runs = 8L,
                    extra = function(res) NULL) {
  p <- ncol(X)
  res <- call_sampler(list(
    beta_init = rep(0, p), y = y, X = X, inverse_temperatures = 0.5^(seq_len(n_temps) - 1),
    coef_scales = rep(0.3, p), nu = 4, sigma2 = sigma2, spike_sd = 0.05, tau = 0.5,
    prior_inclusion = 0.5, n_iter = 6000L, burn_in = 1000L, thin = 1L, n_runs = n_runs,
    n_temps = n_temps, large_jump_prob = 0.3, swap_every = 1L), c(nu_options, options))
  expect_true(all(res$nu_acceptance[, 1] > 0.2 & res$nu_acceptance[, 1] < 0.8))
  by_run <- t(vapply(res$nu_draws, function(nu) {
    c(nu = mean(nu), below = colMeans(outer(nu, below, "<")))
  }, numeric(1 + length(below))))
  cbind(by_run, extra(res))
}

# log(nu - 1) grid and the Gamma(shape, rate) log prior of nu there (with the
# Jacobian), and the Student-t log-likelihood of residuals r at each nu and
# error scale sigma2.
phi_grid <- seq(-7, 7, by = 0.01)
nu_grid <- 1 + exp(phi_grid)
nu_prior_on_grid <- function(shape = 2, rate = 0.1) {
  (shape - 1) * log(nu_grid) - rate * nu_grid + phi_grid
}
t_loglik <- function(r, nu, sigma2) {
  sum(lgamma((nu + 1) / 2) - lgamma(nu / 2) - 0.5 * log(nu * pi * sigma2) -
        (nu + 1) / 2 * log1p(r^2 / (nu * sigma2)))
}

# From posterior mass at the nodes `nu` (each node the middle of its cell):
# the exact mean of nu, the grid nodes nearest its quartiles, and its exact
# probabilities below them.
nu_moments <- function(mass, nu = nu_grid) {
  mass <- mass / sum(mass)
  cdf <- cumsum(mass)
  at <- findInterval(c(0.25, 0.5, 0.75), cdf) + 1
  list(exact = c(nu = sum(mass * nu), below = cdf[at] - mass[at] / 2), below = nu[at])
}

test_that("learnt nu alone, and with a learnt scale, matches its exact posterior", {
  set.seed(21)
  n <- 40
  y <- 1.5 * rt(n, 2.5)
  empty <- matrix(0, n, 0)

  # Scale fixed at 2: the one-dimensional posterior of nu.
  logpost <- vapply(nu_grid, t_loglik, 0, r = y, sigma2 = 2) + nu_prior_on_grid()
  alone <- nu_moments(exp(logpost - max(logpost)))
  set.seed(22)
  by_run <- nu_runs(empty, y, list(), alone$below, sigma2 = 2)
  expect_runs_near_exact(by_run, alone$exact, "nu alone")

  # Scale learnt too: nu and log(sigma2) jointly, on a grid of both.
  theta <- seq(-3, 3, by = 0.01)
  floor <- 0.05
  scale <- 1
  nu_sigma2 <- outer(nu_grid, exp(theta))
  log_joint <- n * (lgamma((nu_grid + 1) / 2) - lgamma(nu_grid / 2)) - 0.5 * n * log(pi * nu_sigma2)
  for (r in y) log_joint <- log_joint - (nu_grid + 1) / 2 * log1p(r^2 / nu_sigma2)
  log_joint <- log_joint + nu_prior_on_grid() +
    rep((0.5 * theta - floor^2 * exp(-theta)) - log1p(exp(theta) / scale^2),
        each = length(phi_grid))
  mass <- exp(log_joint - max(log_joint))
  joint <- nu_moments(rowSums(mass))
  exact <- c(joint$exact, sigma2 = sum(colSums(mass) * exp(theta)) / sum(mass))
  set.seed(23)
  # The hot chain tempers the likelihood only, as in every fit with chains.
  by_run <- nu_runs(empty, y, list(learn_sigma2 = TRUE, sigma_floor = floor, sigma_scale = scale,
                                   temper_likelihood = TRUE),
                    joint$below, n_temps = 2L,
                    extra = function(res) cbind(sigma2 = vapply(res$sigma2_draws, mean, 0)))
  expect_runs_near_exact(by_run, exact, "nu and the scale", slack = 0.01)
})

test_that("learnt nu with a coefficient and informed jumps matches the exact posterior", {
  set.seed(31)
  n <- 25
  x <- rnorm(n)
  y <- 0.5 * x + rt(n, 2)
  grid <- coefficient_grid(limit = 2.5, step = 0.005, spike_sd = 0.05)
  b <- grid$b
  slab <- 0.5 * b^2 / 0.25 * dnorm(b, 0, 0.5)
  prior_b <- 0.5 * dnorm(b, 0, 0.05) + slab
  phi <- seq(-5, 6, by = 0.025)
  nu <- 1 + exp(phi)
  resid <- y - outer(x, b)
  log_lik <- vapply(nu, function(v) {
    colSums(lgamma((v + 1) / 2) - lgamma(v / 2) - 0.5 * log(v * pi) -
              (v + 1) / 2 * log1p(resid^2 / v))
  }, numeric(length(b)))
  log_joint <- log_lik + rep((log(nu) - 0.1 * nu + phi), each = length(b))
  mass <- exp(log_joint - max(log_joint)) * (prior_b * grid$weight)
  mass <- mass / sum(mass)
  with_nu <- nu_moments(colSums(mass), nu)
  exact <- c(with_nu$exact, inclusion = sum(rowSums(mass) * slab / prior_b),
             mean = sum(rowSums(mass) * b))

  set.seed(32)
  by_run <- nu_runs(matrix(x), y, list(informed_jumps = TRUE), with_nu$below, n_temps = 2L,
                    extra = function(res) {
                      cbind(inclusion = vapply(res$pip_draws, mean, 0), mean = res$beta_means[, 1])
                    })
  expect_runs_near_exact(by_run, exact, "nu and a coefficient", slack = 0.01)
})

test_that("without observations the draws of nu follow its truncated Gamma prior", {
  shape <- 3
  rate <- 0.25
  prior <- function(q) {
    (stats::pgamma(q, shape, rate) - stats::pgamma(1, shape, rate)) /
      stats::pgamma(1, shape, rate, lower.tail = FALSE)
  }
  quartiles <- vapply(c(0.25, 0.5, 0.75), function(level) {
    stats::uniroot(function(q) prior(q) - level, c(1, 100))$root
  }, 0)
  mean_nu <- stats::integrate(function(v) v * stats::dgamma(v, shape, rate), 1, Inf)$value /
    stats::pgamma(1, shape, rate, lower.tail = FALSE)
  set.seed(41)
  by_run <- nu_runs(matrix(0, 0, 0), numeric(0),
                    list(nu_prior_shape = shape, nu_prior_rate = rate), quartiles)
  expect_runs_near_exact(by_run, c(nu = mean_nu, below = c(0.25, 0.5, 0.75)), "the prior")
})

test_that("mom_pt(nu = NULL) learns nu and exposes its draws where the scale's are", {
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + small + g, data = d, nu = NULL, n_runs = 2, thin = 2)
  expect_true(fit$settings$learn_nu)
  expect_identical(fit$settings$nu_prior, c(shape = 2, rate = 0.1))
  nu <- tevka:::nu_draws(fit)
  expect_identical(nu, unlist(fit$draws$nu_draws))
  expect_length(nu, 2L * 250L)
  expect_true(all(nu > 1))
  m <- as.matrix(fit)
  expect_identical(colnames(m), c(names(coef(fit)), "sigma", "nu"))
  expect_identical(m[, "nu"], nu)
  expect_identical(colnames(as.matrix(fit, what = "nu")), "nu")
  expect_identical(as.data.frame(fit, what = "nu")$nu, nu)

  s <- summary(fit)
  expect_true(s$nu$learnt)
  expect_equal(s$nu$mean, mean(nu))
  expect_true(s$nu$interval[1] < s$nu$mean && s$nu$mean < s$nu$interval[2])
  expect_match(capture.output(print(s)),
               "^Degrees of freedom nu .* learnt under a Gamma\\(2, 0.1\\) prior on nu > 1$",
               all = FALSE)
  expect_match(capture.output(print(fit)), "^Student-t \\(nu = [0-9.]+, learnt\\) regression",
               all = FALSE)

  # Prediction intervals take each draw's nu: lighter tails, narrower intervals.
  width <- function(f) {
    bounds <- predict(f, newdata = d[1:3, ], interval = "prediction")
    bounds[, "upr"] - bounds[, "lwr"]
  }
  heavy <- light <- fit
  heavy$draws$nu_draws <- lapply(fit$draws$nu_draws, function(v) rep(1.2, length(v)))
  light$draws$nu_draws <- lapply(fit$draws$nu_draws, function(v) rep(1e6, length(v)))
  expect_true(all(width(light) < width(fit) & width(fit) < width(heavy)))

  skip_if_not_installed("posterior")
  expect_identical(posterior::variables(posterior::as_draws_df(fit)), colnames(m))
})

test_that("with nu fixed, the per-draw nu is that value and nothing else changes", {
  d <- known_answer_data(n = 40)
  fit <- quick_fit(y ~ big + n1, data = d, nu = 6)
  expect_null(fit$draws$nu_draws)
  expect_false(fit$settings$learn_nu)
  expect_identical(tevka:::nu_draws(fit), rep(6, 2L * 500L))
  expect_false("nu" %in% colnames(as.matrix(fit)))
  s <- summary(fit)
  expect_identical(s$nu, list(learnt = FALSE, value = 6))
  expect_match(capture.output(print(s)), "^Student-t \\(nu = 6\\) errors", all = FALSE)
})

test_that("a learnt-nu fit reproduces under set.seed and under every future plan", {
  skip_on_cran()
  d <- known_answer_data(n = 40)
  learnt_fit <- function() {
    quick_fit(y ~ big + small, data = d, nu = NULL, n_iter = 300, burn_in = 100, n_runs = 3)
  }
  old_plan <- future::plan(future::sequential)
  withr::defer(future::plan(old_plan))
  reference <- learnt_fit()
  expect_identical(learnt_fit(), reference)
  future::plan(future::multisession, workers = 2)
  expect_identical(learnt_fit(), reference)
})
