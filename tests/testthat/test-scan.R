# The adaptive scan (option adaptive_scan): the native sweep against the R
# transcription bit for bit, and the posteriors it samples, with coefficients
# visited less than every iteration, against exact ones by numerical
# integration.

scan_on <- list(adaptive_scan = TRUE)
learnt <- list(learn_sigma2 = TRUE, sigma_floor = 0.05, sigma_scale = 1.5,
               learn_inclusion = TRUE, inclusion_prior_a = 2, inclusion_prior_b = 5)

# Five predictors, column 2 a near-copy of column 1 (twins) and column 5
# mostly zeros (the sparse evaluation).
scan_args <- function(K = 3, burn_in = 12L, ...) {
  args <- native_args(n = 30, p = 5, K = K, n_iter = 40L, burn_in = burn_in, ...)
  args$X[, 2] <- args$X[, 1] + 0.2 * args$X[, 3]
  args$X[1:20, 5] <- 0
  args
}

test_that("the adaptive scan matches the R transcription bit for bit", {
  cases <- list(
    "one chain, two runs" = list(args = scan_args(K = 1, n_runs = 2L)),
    "three chains, coefficients recorded" = list(args = scan_args(n_runs = 2L),
                                                 options = list(record_coefficients = TRUE)),
    "learnt scale and inclusion, informed jumps" = list(
      args = scan_args(n_runs = 2L, large_jump_prob = 0.5),
      options = c(learnt, list(informed_jumps = TRUE))),
    "twins, learnt inclusion" = list(args = scan_args(n_runs = 2L),
                                     options = c(learnt, list(twin_moves = TRUE,
                                                              twin_threshold = 0.8))),
    "predictor swaps, learnt inclusion" = list(
      args = scan_args(n_runs = 2L, large_jump_prob = 0.5, spike_sd = 0.01),
      options = c(learnt, list(informed_jumps = TRUE, predictor_swaps = 2L))),
    "no burn-in" = list(args = scan_args(burn_in = 0L, n_runs = 2L)),
    "burn-in of one iteration, thinning" = list(args = scan_args(burn_in = 1L, thin = 3L)),
    "no coefficients" = list(args = native_args(p = 0, n_runs = 2L, burn_in = 6L))
  )
  visits <- list()
  for (name in names(cases)) {
    options <- c(scan_on, cases[[name]]$options)
    args <- cases[[name]]$args
    native <- run_from_seed(function(a) call_sampler(a, options), args, seed = 17)
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, c(a, options)), args, seed = 17)
    expect_identical(native, oracle, info = name)
    expect_false(inherits(native$value, "error"), info = name)
    parts <- names(native$value)
    expect_identical(parts[match("visit_probabilities", parts) - 1L],
                     if (isTRUE(options$record_coefficients)) "beta_draws" else "proposal_scales",
                     info = name)
    visits[[name]] <- native$value$visit_probabilities
  }
  expect_identical(visits[["no burn-in"]], matrix(1, 2, 5))
  # The cases with burn-in skip some coefficients and visit others every time.
  frozen <- unlist(visits[setdiff(names(visits), "no burn-in")])
  expect_true(any(frozen == 0.1) && any(frozen > 0.1 & frozen < 1) && any(frozen == 1))
})

test_that("switched off, the option changes nothing", {
  args <- scan_args(n_runs = 2L)
  expect_identical(run_from_seed(function(a) call_sampler(a, list(adaptive_scan = FALSE)), args),
                   run_from_seed(call_native, args))
})

# Runs of the native routine with the adaptive scan (8 runs, two chains); per
# run, the mean recorded inclusion probability of each coefficient, and the
# frozen visit probabilities.
scan_runs <- function(X, y, s, options = list()) {
  p <- ncol(X)
  res <- tevka:::mom_pt_sample_cpp(
    beta_init = rep(0, p), y = y, X = X, inverse_temperatures = c(1, 0.5),
    coef_scales = rep(0.3, p), nu = s$nu, sigma2 = s$sigma2, spike_sd = s$spike_sd, tau = s$tau,
    prior_inclusion = s$w, n_iter = 7000L, burn_in = 1000L, thin = 1L, n_runs = 8L,
    n_temps = 2L, large_jump_prob = 0.3, swap_every = 1L, options = c(scan_on, options))
  list(by_run = t(vapply(res$pip_draws, colMeans, numeric(p))), visits = res$visit_probabilities)
}

# Each estimate within four standard errors across runs, plus the grid's error.
expect_near_exact <- function(by_run, exact, case, slack = 0.003) {
  estimate <- colMeans(by_run)
  se <- apply(by_run, 2, sd) / sqrt(nrow(by_run))
  expect_true(all(abs(estimate - exact) < 4 * se + slack),
              info = paste(case, paste(signif(estimate, 3), signif(exact, 3), signif(se, 2),
                                       collapse = "; ")))
}

test_that("two Student-t coefficients, one visited rarely, follow their exact posterior", {
  # x1 at the edge of detection (inclusion 0.41), x2 correlated with it
  # (about 0.5) and clearly out (0.006), so visited at most every other
  # iteration (once in ten in most runs).
  set.seed(1)
  n <- 120
  z <- rnorm(n)
  x <- scale(cbind(z + rnorm(n), z + rnorm(n)))
  y <- 0.36 * x[, 1] + rt(n, 4)
  s <- list(nu = 4, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.3)
  exact <- function(limit, step) {
    grid <- coefficient_grid(limit, step, s$spike_sd)
    b <- grid$b
    slab <- s$w * b^2 / s$tau^2 * dnorm(b, 0, s$tau)
    prior <- (1 - s$w) * dnorm(b, 0, s$spike_sd) + slab
    loglik <- pair_loglik(x, y, b, s$nu, s$sigma2)
    mass <- exp(loglik - max(loglik)) * tcrossprod(prior * grid$weight)
    c(x1 = sum(rowSums(mass) * slab / prior), x2 = sum(colSums(mass) * slab / prior)) / sum(mass)
  }
  fine <- exact(2.5, 0.02)
  expect_lt(max(abs(fine - exact(2, 0.04))), 1e-3)
  set.seed(12)
  runs <- scan_runs(x, y, s, list(informed_jumps = TRUE))
  expect_true(all(runs$visits[, 1] == 1) && all(runs$visits[, 2] < 0.5))
  expect_near_exact(runs$by_run, fine, "Student-t pair")
})

test_that("orthogonal predictors with normal errors follow their exact posteriors", {
  # With normal errors and orthogonal columns the posterior factorises, so
  # each coefficient's is one-dimensional: one effect certainly in, one
  # uncertain (0.17), two clearly out (0.011, 0.012) and visited rarely.
  set.seed(2)
  n <- 80
  X <- qr.Q(qr(matrix(rnorm(n * 4), n))) * sqrt(n)
  y <- 0.2 * X[, 1] + rnorm(n)
  s <- list(nu = Inf, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.5)
  grid <- coefficient_grid(3, 0.002, s$spike_sd)
  b <- grid$b
  slab <- s$w * b^2 / s$tau^2 * dnorm(b, 0, s$tau)
  prior <- (1 - s$w) * dnorm(b, 0, s$spike_sd) + slab
  exact <- vapply(seq_len(4), function(j) {
    loglik <- (b * sum(X[, j] * y) - b^2 * sum(X[, j]^2) / 2) / s$sigma2
    mass <- exp(loglik - max(loglik)) * prior * grid$weight
    sum(mass * slab / prior) / sum(mass)
  }, 0)
  set.seed(13)
  runs <- scan_runs(X, y, s)
  expect_true(all(runs$visits[, c(2, 4)] < 0.5))
  expect_near_exact(runs$by_run, exact, "orthogonal, normal errors")
})

test_that("mom_pt() asks for the adaptive scan only when it is on, and summary() reports it", {
  d <- known_answer_data(n = 60)
  default <- quick_fit(y ~ ., data = d)
  expect_identical(quick_fit(y ~ ., data = d, adaptive_scan = FALSE)$draws, default$draws)
  expect_null(default$draws$visit_probabilities)
  expect_null(summary(default)$visited)
  fit <- quick_fit(y ~ ., data = d, adaptive_scan = TRUE)
  visits <- fit$draws$visit_probabilities
  expect_identical(dim(visits), c(2L, length(fit$inclusion)))
  expect_true(all(visits >= 0.1 & visits <= 1))
  expect_true(any(visits < 1))
  s <- summary(fit)
  expect_identical(s$visited, mean(visits))
  expect_match(capture.output(print(s)), "Adaptive scan: [0-9.]+% of the coefficients updated",
               all = FALSE)
})
