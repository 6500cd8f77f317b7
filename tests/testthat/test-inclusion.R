# Learning the prior inclusion probability under a Beta prior: the compiled
# update against the R transcription, and its posterior where the likelihood
# is flat (the Beta prior itself, and the prior mixture for each coefficient).

inclusion_options <- list(learn_inclusion = TRUE, inclusion_prior_a = 2, inclusion_prior_b = 5,
                          record_coefficients = TRUE)

# native_args with column 2 of X a near-copy of column 1.
twinned_args <- function(...) {
  args <- native_args(...)
  args$X[, 2] <- args$X[, 1] + 0.1 * args$X[, 2]
  args
}

test_that("the inclusion update matches the R transcription bit for bit", {
  scale <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5)
  cases <- list(
    "three chains, two runs" = list(args = native_args(n = 12, p = 3, K = 3, n_runs = 2L)),
    "learnt scale" = list(args = native_args(n = 12, p = 4, K = 3, n_runs = 2L), extra = scale),
    "burn-in adapts the steps" = list(args = native_args(n = 8, p = 2, K = 3, n_iter = 130L,
                                                         burn_in = 110L), extra = scale),
    "one chain, sparse design" = list(args = native_args(n = 30, p = 5, K = 1, zeros = 0.7,
                                                         n_runs = 2L)),
    "twins and a learnt scale" = list(args = twinned_args(n = 20, p = 3, K = 3, n_runs = 2L),
                                      extra = c(scale, list(twin_moves = TRUE,
                                                           twin_threshold = 0.9))),
    "a small start, thinning" = list(args = native_args(n = 10, p = 6, K = 2, thin = 3L,
                                                        n_iter = 40L, prior_inclusion = 1e-3)),
    "no coefficients" = list(args = native_args(n = 10, p = 0, K = 2, n_runs = 2L)),
    "run starts" = list(args = native_args(n = 12, p = 3, K = 3, n_runs = 2L),
                        extra = list(run_starts = cbind(0, c(1, 0, -0.5)))),
    "informed jumps, a learnt scale" = list(
      args = native_args(n = 14, p = 4, K = 2, n_runs = 2L, large_jump_prob = 0.5),
      extra = c(scale, list(informed_jumps = TRUE)))
  )
  for (name in names(cases)) {
    options <- c(inclusion_options, cases[[name]]$extra)
    args <- cases[[name]]$args
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 23)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 23)
    expect_identical(native, oracle, info = name)
    expect_identical(tail(names(native$value), 2),
                     c("prior_inclusion_draws", "prior_inclusion_acceptance"), info = name)
  }
})

test_that("with a flat likelihood w follows its Beta prior and each coefficient the mixture", {
  a <- 2
  b <- 3
  p <- 6
  tau <- 1
  args <- native_args(n = 10, p = p, K = 2, n_iter = 41000L, burn_in = 1000L, tau = tau,
                      spike_sd = 0.05, prior_inclusion = 0.5, large_jump_prob = 0.3)
  args$X[] <- 0
  set.seed(31)
  res <- call_sampler(args, list(learn_inclusion = TRUE, inclusion_prior_a = a,
                                 inclusion_prior_b = b, record_coefficients = TRUE))
  w <- res$prior_inclusion_draws[[1]]
  beta <- res$beta_draws[[1]]
  # P(|b| > 0.5) under the mixture: the spike (sd 0.05) puts nothing there.
  mom_tail <- 2 * integrate(function(x) x^2 / tau^2 * dnorm(x, 0, tau), 0.5, Inf)$value
  q <- qbeta(c(0.1, 0.5, 0.9), a, b)
  draws <- cbind(w = w, below_q10 = w < q[1], below_q50 = w < q[2], below_q90 = w < q[3],
                 inclusion = rowMeans(res$pip_draws[[1]]), tail = rowMeans(abs(beta) > 0.5))
  exact <- c(a / (a + b), 0.1, 0.5, 0.9, a / (a + b), a / (a + b) * mom_tail)
  # Monte Carlo error by batch means over 40 batches of 1000 draws.
  batches <- apply(draws, 2, function(d) colMeans(matrix(d, ncol = 40)))
  se <- apply(batches, 2, sd) / sqrt(40)
  estimate <- colMeans(draws)
  expect_true(all(abs(estimate - exact) < 4 * se),
              info = paste(names(exact), signif(estimate, 3), signif(exact, 3), collapse = "; "))
  expect_true(all(se < 0.03))
  expect_true(all(res$prior_inclusion_acceptance > 0.2 & res$prior_inclusion_acceptance < 0.7))
})

test_that("a learnt inclusion probability does not depend on the number of threads", {
  args <- native_args(n = 1200, p = 4, K = 3, n_runs = 2L, zeros = 0.3)
  options <- c(inclusion_options, list(learn_sigma2 = TRUE, sigma_floor = 0.01))
  one <- run_from_seed(function(a) call_sampler(a, c(options, threads = 1L)), args, seed = 6)
  two <- run_from_seed(function(a) call_sampler(a, c(options, threads = 2L)), args, seed = 6)
  expect_identical(two, one)
})

# Exact posterior means of w and of the recorded inclusion probabilities for two
# predictors with data: the trapezoid rule over both coefficients
# (coefficient_grid()) and the midpoint rule over w.
two_coefficient_w_posterior <- function(x, y, s, a, b, limit, step, w_points) {
  grid <- coefficient_grid(limit, step, s$spike_sd)
  beta <- grid$b
  weight <- grid$weight
  loglik <- pair_loglik(x, y, beta, s$nu, s$sigma2)
  likelihood <- exp(loglik - max(loglik))
  slab <- beta^2 / s$tau^2 * dnorm(beta, 0, s$tau)
  spike <- dnorm(beta, 0, s$spike_sd)
  totals <- c(mass = 0, w = 0, x1 = 0, x2 = 0)
  for (w in (seq_len(w_points) - 0.5) / w_points) {
    density <- w * slab + (1 - w) * spike
    mass <- likelihood * tcrossprod(density * weight) * dbeta(w, a, b)
    inclusion <- w * slab / density
    totals <- totals + c(sum(mass), w * sum(mass), sum(rowSums(mass) * inclusion),
                         sum(colSums(mass) * inclusion))
  }
  totals[-1] / totals[["mass"]]
}

test_that("with data, w and the inclusion probabilities follow their exact posterior", {
  # Two predictors correlated about 0.6, one effect at the edge of detection
  # (inclusion about 0.53, the other 0.06):
  # the data move w's mean from its prior mean of 0.4 to about 0.37.
  set.seed(3)
  n <- 25
  z <- rnorm(n)
  x <- scale(cbind(z + 0.8 * rnorm(n), z + 0.8 * rnorm(n)))
  y <- 0.8 * x[, 1] + rt(n, 4)
  s <- list(nu = 4, sigma2 = 1, spike_sd = 0.05, tau = 1)
  args <- native_args(n = n, p = 2, K = 2, n_iter = 20000L, burn_in = 2000L, n_runs = 8L,
                      large_jump_prob = 0.3, nu = s$nu, sigma2 = s$sigma2,
                      spike_sd = s$spike_sd, tau = s$tau, prior_inclusion = 0.4,
                      coef_scales = c(0.3, 0.3))
  args$X <- x
  args$y <- y
  set.seed(8)
  # The hot chain tempers the likelihood only, as in every fit with chains.
  res <- call_sampler(args, list(learn_inclusion = TRUE, inclusion_prior_a = 2,
                                 inclusion_prior_b = 3, informed_jumps = TRUE,
                                 temper_likelihood = TRUE))
  by_run <- t(mapply(function(w, pip) c(w = mean(w), x1 = mean(pip[, 1]), x2 = mean(pip[, 2])),
                     res$prior_inclusion_draws, res$pip_draws))
  exact <- two_coefficient_w_posterior(x, y, s, a = 2, b = 3, limit = 2.5, step = 0.02,
                                       w_points = 200)
  coarse <- two_coefficient_w_posterior(x, y, s, a = 2, b = 3, limit = 2, step = 0.04,
                                        w_points = 100)
  expect_lt(max(abs(exact - coarse)), 1e-3)
  expect_gt(abs(exact[["w"]] - 0.4), 0.02)
  estimate <- colMeans(by_run)
  se <- apply(by_run, 2, sd) / sqrt(nrow(by_run))
  expect_true(all(abs(estimate - exact) < 4 * se + 0.003),
              info = paste(names(exact), signif(estimate, 4), signif(exact, 4), signif(se, 2),
                           collapse = "; "))
})
