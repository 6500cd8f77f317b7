# Learning the error scale: the compiled update against the R transcription,
# the joint posterior of a coefficient and the scale against two-dimensional
# integration, the floor of the prior on designs that fit exactly, and normal
# errors.

scale_options <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5,
                      record_coefficients = TRUE)

test_that("the scale update matches the R transcription bit for bit", {
  cases <- list(
    "two runs" = list(n = 12, p = 3, K = 2, n_runs = 2L),
    "burn-in adapts the steps" = list(n = 8, p = 2, K = 3, n_iter = 130L, burn_in = 110L),
    "sparse design" = list(n = 30, p = 4, K = 3, zeros = 0.7, n_runs = 2L),
    "no observations" = list(n = 0, p = 2, K = 2),
    "no coefficients, thinning" = list(n = 10, p = 0, K = 2, thin = 3L, n_iter = 23L),
    "one chain" = list(n = 15, p = 2, K = 1, n_runs = 2L)
  )
  for (name in names(cases)) {
    args <- do.call(native_args, cases[[name]])
    native <- run_from_seed(function(a) {
      do.call(tevka:::mom_pt_sample_cpp, c(a, list(options = scale_options)))
    }, args, seed = 101)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, scale_options)), args,
                            seed = 101)
    expect_identical(native, oracle, info = name)
  }
})

test_that("the joint posterior of a coefficient and the scale matches integration", {
  set.seed(5)
  n <- 20
  x <- rnorm(n)
  y <- 0.5 * x + 0.8 * rt(n, 4)
  s <- list(nu = 4, spike_sd = 0.05, tau = 0.5, w = 0.5, floor = 0.05, scale = 1)

  b <- seq(-2.5, 2.5, length.out = 1001)
  theta <- seq(log(0.01), log(10), length.out = 600)
  resid <- outer(y, b, function(yi, bj) yi - x[match(yi, y)] * bj)
  log_joint <- vapply(theta, function(th) {
    sigma2 <- exp(th)
    const <- lgamma((1 + s$nu) / 2) - lgamma(s$nu / 2) - 0.5 * log(s$nu * pi * sigma2)
    colSums(const - (1 + s$nu) / 2 * log1p(resid^2 / (s$nu * sigma2))) +
      (0.5 * th - s$floor^2 * exp(-th)) - log1p(exp(th) / s$scale^2)
  }, numeric(length(b)))
  spike <- (1 - s$w) * dnorm(b, 0, s$spike_sd)
  slab <- s$w * b^2 / s$tau^2 * dnorm(b, 0, s$tau)
  density <- exp(log_joint - max(log_joint)) * (spike + slab)
  density <- density / sum(density)
  exact <- c(b = sum(density * b), sigma2 = sum(t(density) * exp(theta)),
             inclusion = sum(density * slab / (spike + slab)))

  set.seed(9)
  res <- tevka:::mom_pt_sample_cpp(
    beta_init = 0, y = y, X = matrix(x), inverse_temperatures = c(1, 0.6, 0.3), coef_scales = 0.3,
    nu = s$nu, sigma2 = 1, spike_sd = s$spike_sd, tau = s$tau, prior_inclusion = s$w,
    n_iter = 6000L, burn_in = 1000L, thin = 1L, n_runs = 8L, n_temps = 3L,
    large_jump_prob = 0.2, swap_every = 1L,
    options = list(learn_sigma2 = TRUE, sigma_floor = s$floor, sigma_scale = s$scale,
                   record_coefficients = TRUE))
  by_run <- cbind(b = vapply(res$beta_draws, mean, 0),
                  sigma2 = vapply(res$sigma2_draws, mean, 0),
                  inclusion = vapply(res$pip_draws, mean, 0))
  estimate <- colMeans(by_run)
  se <- apply(by_run, 2, sd) / sqrt(nrow(by_run))
  expect_true(all(abs(estimate - exact) < 4 * se),
              info = paste(signif(estimate, 4), collapse = " "))
  expect_true(all(res$sigma2_acceptance > 0.2 & res$sigma2_acceptance < 0.7))
})

test_that("the floor keeps the scale away from zero where the predictors fit exactly", {
  set.seed(3)
  n <- 10
  p <- 20
  x <- scale(matrix(rnorm(n * p), n, p))
  y <- drop(scale(rnorm(n)))
  set.seed(1)
  res <- tevka:::mom_pt_sample_cpp(
    beta_init = rep(0, p), y = y, X = x, inverse_temperatures = 0.8^(0:3),
    coef_scales = rep(0.3, p), nu = 4, sigma2 = 0.5, spike_sd = 0.05, tau = 0.35,
    prior_inclusion = 0.5, n_iter = 3000L, burn_in = 1000L, thin = 1L, n_runs = 2L,
    n_temps = 4L, large_jump_prob = 0.1, swap_every = 1L,
    options = list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1))
  sigma <- sqrt(unlist(res$sigma2_draws))
  expect_true(all(is.finite(sigma)))
  expect_gt(min(sigma), 0.05 / 3)
})

test_that("the default learns the scale and finds the effects when p exceeds n", {
  set.seed(2)
  n <- 30
  p <- 60
  x <- matrix(rnorm(n * p), n, p, dimnames = list(NULL, paste0("x", 1:p)))
  y <- drop(x[, 1:3] %*% c(1.5, -1, 1)) + rnorm(n, sd = 0.5)
  set.seed(102)
  fit <- mom_pt(x, y)
  expect_setequal(names(sort(fit$inclusion, decreasing = TRUE))[1:3], c("x1", "x2", "x3"))
  s <- summary(fit)
  expect_true(s$scale$learnt)
  expect_true(s$scale$interval[1] < s$scale$mean && s$scale$mean < s$scale$interval[2])
  expect_match(capture.output(print(s)), "learnt from the data", all = FALSE)
  fixed <- summary(quick_fit(x[, 1:4], y, sigma2 = 0.25))
  expect_false(fixed$scale$learnt)
  expect_equal(fixed$scale$value, 0.5)
})

test_that("normal errors (nu = Inf) match the exact one-coefficient posterior", {
  set.seed(7)
  n <- 25
  x <- rnorm(n)
  y <- 0.4 * x + rnorm(n)
  b <- seq(-3, 3, length.out = 200001)
  loglik <- vapply(b, function(bj) sum(dnorm(y - x * bj, 0, 1, log = TRUE)), 0)
  spike <- 0.5 * dnorm(b, 0, 0.05)
  slab <- 0.5 * b^2 / 0.25 * dnorm(b, 0, 0.5)
  posterior <- exp(loglik - max(loglik)) * (spike + slab)
  exact_inclusion <- sum(exp(loglik - max(loglik)) * slab) / sum(posterior)
  set.seed(4)
  res <- tevka:::mom_pt_sample_cpp(
    beta_init = 0, y = y, X = matrix(x), inverse_temperatures = c(1, 0.5), coef_scales = 0.3,
    nu = Inf, sigma2 = 1, spike_sd = 0.05, tau = 0.5, prior_inclusion = 0.5, n_iter = 8000L,
    burn_in = 1000L, thin = 1L, n_runs = 8L, n_temps = 2L, large_jump_prob = 0.2,
    swap_every = 1L, options = list())
  by_run <- vapply(res$pip_draws, mean, 0)
  expect_lt(abs(mean(by_run) - exact_inclusion), 4 * sd(by_run) / sqrt(length(by_run)))
  expect_true(all(is.finite(res$beta_means)))
})
