# The learnt intercept: the compiled move against the R transcription, alone and
# with every other move, and its posterior, with Student-t errors, a learnt
# scale and its normal prior, against numerical integration.

test_that("the intercept update matches the R transcription bit for bit", {
  everything <- list(learn_intercept = TRUE, learn_sigma2 = TRUE, sigma_floor = 0.05,
                     sigma_scale = 1.5, learn_nu = TRUE, learn_inclusion = TRUE,
                     inclusion_prior_a = 1, inclusion_prior_b = 2, twin_moves = TRUE,
                     twin_threshold = 0.5, informed_jumps = TRUE,
                     predictor_swaps = 2L, temper_likelihood = TRUE, record_coefficients = TRUE)
  cases <- list(
    "alone, a narrow prior" = list(args = list(n = 12, p = 3, K = 2, n_runs = 2L),
                                   options = list(learn_intercept = TRUE,
                                                  intercept_prior_sd = 0.5)),
    "burn-in adapts the step" = list(args = list(n = 8, p = 2, K = 3, n_iter = 130L,
                                                 burn_in = 110L),
                                     options = list(learn_intercept = TRUE)),
    "sparse design, every move" = list(args = list(n = 30, p = 4, K = 3, zeros = 0.7,
                                                   n_runs = 2L, n_iter = 120L, burn_in = 60L),
                                       options = everything),
    "one chain, every move" = list(args = list(n = 15, p = 3, K = 1, n_runs = 2L),
                                   options = everything),
    "no coefficients" = list(args = list(n = 10, p = 0, K = 2, thin = 3L, n_iter = 23L),
                             options = list(learn_intercept = TRUE, learn_sigma2 = TRUE))
  )
  for (name in names(cases)) {
    args <- do.call(native_args, cases[[name]]$args)
    options <- cases[[name]]$options
    native <- run_from_seed(function(a) {
      do.call(tevka:::mom_pt_sample_cpp, c(a, list(options = options)))
    }, args, seed = 101)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 101)
    expect_identical(native, oracle, info = name)
    expect_length(native$value$intercept_draws, args$n_runs)
  }
})

test_that("the intercept's posterior with t errors and a learnt scale matches integration", {
  set.seed(12)
  n <- 15
  y <- 1.3 + 0.6 * rt(n, 3)
  y[1] <- 6
  floor <- 0.05
  scale <- 1
  nu <- 3
  prior_sd <- 1.5
  alpha <- seq(-1, 4, length.out = 801)
  theta <- seq(log(0.005), log(20), length.out = 700)
  log_joint <- vapply(theta, function(th) {
    sigma2 <- exp(th)
    resid <- outer(y, alpha, "-")
    const <- lgamma((1 + nu) / 2) - lgamma(nu / 2) - 0.5 * log(nu * pi * sigma2)
    colSums(const - (1 + nu) / 2 * log1p(resid^2 / (nu * sigma2))) +
      (0.5 * th - floor^2 * exp(-th)) - log1p(exp(th) / scale^2) +
      dnorm(alpha, 0, prior_sd, log = TRUE)
  }, numeric(length(alpha)))
  density <- exp(log_joint - max(log_joint))
  density <- density / sum(density)
  marginal <- rowSums(density)
  exact <- c(mean = sum(marginal * alpha),
             sd = sqrt(sum(marginal * alpha^2) - sum(marginal * alpha)^2),
             sigma2 = sum(t(density) * exp(theta)))

  set.seed(9)
  res <- tevka:::mom_pt_sample_cpp(
    beta_init = numeric(0), y = y, X = matrix(0, n, 0), inverse_temperatures = c(1, 0.5),
    coef_scales = numeric(0), nu = nu, sigma2 = 0.5, spike_sd = 0.05, tau = 0.35,
    prior_inclusion = 0.5, n_iter = 6000L, burn_in = 1000L, thin = 1L, n_runs = 8L,
    n_temps = 2L, large_jump_prob = 0.2, swap_every = 1L,
    options = list(learn_intercept = TRUE, intercept_prior_sd = prior_sd, learn_sigma2 = TRUE,
                   sigma_floor = floor, sigma_scale = scale, temper_likelihood = TRUE))
  by_run <- cbind(mean = vapply(res$intercept_draws, mean, 0),
                  sd = vapply(res$intercept_draws, sd, 0),
                  sigma2 = vapply(res$sigma2_draws, mean, 0))
  expect_runs_near_exact(by_run, exact, "the intercept with a learnt scale", slack = 0)
  expect_true(all(res$intercept_acceptance > 0.25 & res$intercept_acceptance < 0.65))
})
