# Rao-Blackwellised inclusion probabilities: the closed form against numerical
# integration, their mean against the exact posterior and against the
# probabilities given each value, and what switching them off keeps.

# The slab's probability of coefficient j given the others at `beta`, normal
# errors of variance sigma2, by numerical integration over its value.
slab_given_rest_by_integration <- function(x, y, beta, j, sigma2, w, spike_sd, tau) {
  partial <- y - x[, -j, drop = FALSE] %*% beta[-j]
  loglik <- function(b) vapply(b, function(v) -sum((partial - x[, j] * v)^2) / (2 * sigma2), 0)
  centre <- loglik(0)
  spike <- integrate(function(b) exp(loglik(b) - centre) * dnorm(b, 0, spike_sd),
                     -10 * spike_sd, 10 * spike_sd, rel.tol = 1e-10)$value
  slab <- integrate(function(b) exp(loglik(b) - centre) * b^2 / tau^2 * dnorm(b, 0, tau),
                    -Inf, Inf, rel.tol = 1e-10)$value
  w * slab / (w * slab + (1 - w) * spike)
}

test_that("the slab's probability given the rest is the integral over the coefficient's value", {
  set.seed(1)
  x <- matrix(rnorm(40 * 3), 40, 3)
  y <- drop(x %*% c(0.4, 0, 0.05)) + rnorm(40, sd = 0.8)
  beta <- rbind(c(0.38, 0.01, 0.02), c(0, -0.2, 0.06))
  sigma2 <- c(0.7, 1.1)
  w <- c(0.3, 0.6)
  intercept <- c(0.3, -0.5)
  got <- tevka:::slab_given_rest_cpp(x, y, beta, intercept, sigma2, w, c(Inf, Inf), 0.05, 0.35)
  for (d in 1:2) for (j in 1:3) {
    expect_equal(got[d, j], slab_given_rest_by_integration(x, y - intercept[d], beta[d, ], j,
                                                           sigma2[d], w[d], 0.05, 0.35),
                 tolerance = 1e-7, info = sprintf("draw %d, coefficient %d", d, j))
  }
  # Student-t errors: the weights drawn as the transcription draws them,
  # below shape 1 too, and none for a draw with normal errors.
  for (nu in list(c(3, 0.5), c(Inf, 4))) {
    set.seed(2)
    native <- tevka:::slab_given_rest_cpp(x, y, beta, intercept, sigma2, w, nu, 0.05, 0.35)
    native_seed <- .Random.seed
    set.seed(2)
    expect_equal(native, slab_given_rest_in_r(x, y, beta, intercept, sigma2, w, nu, 0.05, 0.35),
                 tolerance = 1e-12, info = toString(nu))
    expect_identical(native_seed, .Random.seed, info = toString(nu))
  }
  expect_error(tevka:::slab_given_rest_cpp(x, y, beta, intercept, sigma2[1], w, nu, 0.05, 0.35),
               "sigma2", class = "tevka_error_argument")
})

test_that("a draw's stream is MRG32k3a, as R's L'Ecuyer-CMRG generator draws it", {
  old_kind <- RNGkind()
  on.exit(do.call(RNGkind, as.list(old_kind)))
  set.seed(5)
  for (u in list(runif(6), c(runif(3), 0, 0, 0), c(0, 0, 0, runif(3)))) {
    stream <- draw_stream(u)
    ours <- replicate(50, stream$uniform())
    state <- draw_stream_state(u)
    RNGkind("L'Ecuyer-CMRG")
    assign(".Random.seed", c(10407L, as.integer(ifelse(state >= 2^31, state - 2^32, state))),
           envir = globalenv())
    expect_identical(ours, runif(50))
    RNGkind(old_kind[1])
  }
})

test_that("the probabilities given the rest and the random stream are the same on any number of threads", { # nolint: line_length_linter.
  # 2000 observations by 600 draws pass a block's 2^20 values, so the draws
  # go in two blocks; some draws have normal errors.
  set.seed(3)
  n <- 2000
  draws <- 600
  x <- matrix(rnorm(n * 3), n, 3)
  y <- drop(x %*% c(0.3, 0, -0.1)) + rt(n, 3)
  beta <- matrix(rnorm(draws * 3, sd = 0.1), draws, 3)
  beta[, 2] <- 0
  nu <- rep(c(3, Inf, 0.7), length.out = draws)
  on_threads <- function(threads) {
    set.seed(4)
    out <- tevka:::slab_given_rest_cpp(x, y, beta, rnorm(draws, sd = 0.01), rep(1, draws),
                                       rep(0.4, draws), nu, 0.05, 0.35, threads)
    list(out = out, seed = .Random.seed)
  }
  one <- on_threads(1)
  for (threads in c(2, 3, 7)) expect_identical(on_threads(threads), one, info = threads)
})

test_that("conditional inclusion matches the exact posterior", {
  for (case in correlated_pair_designs()) {
    X <- scale(case$X, scale = FALSE)
    y <- case$y - mean(case$y)
    s <- case$s
    set.seed(7)
    fit <- mom_pt(X, y, standardize = FALSE, nu = s$nu, sigma2 = s$sigma2, spike_sd = s$spike_sd,
                  tau = s$tau, prior_inclusion = s$w, n_iter = 4000, burn_in = 500, n_runs = 8,
                  n_temps = 1)
    exact <- exact_posterior(X, y, s, step = 0.02, intercept = TRUE)
    by_run <- fit$inclusion_by_run
    colnames(by_run) <- c("x1", "x2")
    label <- if (is.finite(s$nu)) "t errors" else "normal errors"
    expect_runs_near_exact(by_run, exact, label)
  }
})

test_that("with every hyperparameter learnt both estimates agree; off, the sampler is unchanged", {
  set.seed(3)
  x <- matrix(rnorm(60 * 6), 60, 6, dimnames = list(NULL, paste0("x", 1:6)))
  y <- drop(x[, 1:2] %*% c(0.5, 0.25)) + rt(60, 4)
  set.seed(11)
  fit <- mom_pt(x, y, nu = NULL, n_iter = 3000, n_runs = 6)
  given_value <- do.call(rbind, lapply(fit$draws$pip_draws, colMeans))
  se <- sqrt((apply(fit$inclusion_by_run, 2, var) + apply(given_value, 2, var)) / 6)
  expect_true(all(abs(fit$inclusion - colMeans(given_value)) < 4 * se + 0.01))
  expect_length(fit$draws$conditional_pip_draws, 6)

  set.seed(11)
  off <- mom_pt(x, y, nu = NULL, n_iter = 3000, n_runs = 6, rao_blackwell = FALSE)
  expect_identical(off$draws$beta_draws, fit$draws$beta_draws)
  expect_null(off$draws$conditional_pip_draws)
  expect_identical(unname(off$inclusion), colMeans(given_value))

  # Without kept draws the coefficients are recorded for it and then dropped.
  set.seed(11)
  no_draws <- mom_pt(x, y, nu = NULL, n_iter = 3000, n_runs = 6, keep_draws = FALSE)
  expect_identical(no_draws$inclusion, fit$inclusion)
  expect_null(no_draws$draws$beta_draws)
})
