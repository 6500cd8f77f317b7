# The pointwise log-likelihood against dt() on the original scale and against
# the sampler's own likelihood (the transcription of src/sampler/rows.*), and
# loo() with the runs as chains.

loglik_data <- function(n = 30, seed = 5) {
  withr::with_seed(seed, {
    d <- data.frame(x = rnorm(n, 10, 3), z = rnorm(n), g = gl(2, n / 2))
    d$y <- 100 + 2 * d$x + 3 * (d$g == "2") + 4 * rt(n, df = 4)
    d
  })
}

# Fits of the same data with a learnt scale, a fixed one and normal errors,
# and without standardising.
loglik_fits <- list(
  learnt = quick_fit(y ~ x + z + g, data = loglik_data(), nu = 4, n_iter = 200, burn_in = 50,
                     n_runs = 3),
  learnt_nu = quick_fit(y ~ x + z + g, data = loglik_data(), n_iter = 200, burn_in = 50),
  normal_fixed = quick_fit(y ~ x + z + g, data = loglik_data(), n_iter = 200, burn_in = 50,
                           nu = Inf, sigma2 = 16),
  unstandardised = quick_fit(y ~ x + z + g, data = loglik_data(), n_iter = 200, burn_in = 50,
                             nu = 2.5, standardize = FALSE, spike_sd = 0.1, tau = 2))

# dt() of every draw's residuals on the original scale (draws from
# as.matrix(), with the fixed scale when it was not learnt), `nu` per draw.
dt_log_lik <- function(fit, y, nu) {
  draws <- as.matrix(fit)
  sigma <- if ("sigma" %in% colnames(draws)) draws[, "sigma"] else
    rep(sqrt(fit$settings$sigma2_original), nrow(draws))
  design <- cbind(1, fit$x)
  unname(t(vapply(seq_len(nrow(draws)), function(s) {
    r <- y - drop(design %*% draws[s, seq_len(ncol(design))])
    dt(r / sigma[s], df = nu[s], log = TRUE) - log(sigma[s])
  }, numeric(length(y)))))
}

test_that("log_lik() is dt() of the original-scale residuals of every draw, runs stacked", {
  y <- loglik_data()$y
  for (case in names(loglik_fits)) {
    fit <- loglik_fits[[case]]
    draws <- nrow(as.matrix(fit))
    ll <- log_lik(fit)
    expect_identical(dim(ll), c(draws, length(y)), info = case)
    expect_equal(unname(ll), dt_log_lik(fit, y, tevka:::nu_draws(fit)), tolerance = 1e-10,
                 info = case)
  }
})

test_that("log_lik() sums, per draw, to the sampler's log-likelihood of the scaled data", {
  for (case in names(loglik_fits)) {
    fit <- loglik_fits[[case]]
    s <- fit$settings
    scaled <- tevka:::scale_data(fit$x, fit$y, s$standardize)
    sigma2 <- if (s$learn_sigma2) unlist(fit$draws$sigma2_draws) else
      rep(s$sigma2, nrow(as.matrix(fit)))
    beta <- do.call(rbind, fit$draws$beta_draws)
    level <- unlist(fit$draws$intercept_draws)
    nu <- tevka:::nu_draws(fit)
    sampler <- vapply(seq_len(nrow(beta)), function(k) {
      cfg <- list(nu = nu[k], normal_errors = is.infinite(nu[k]), t_exponent = (nu[k] + 1) / 2,
                  t_lgamma_diff = lgamma((nu[k] + 1) / 2) - lgamma(nu[k] / 2))
      if (is.infinite(nu[k])) cfg$t_exponent <- 1
      cfg <- c(cfg, oracle_scale_constants(log(sigma2[k]), cfg))
      oracle_loglik_sum((scaled$y - level[k]) - drop(scaled$x %*% beta[k, ]), cfg)
    }, 0)
    # The density of y is that of the scaled response over its scale.
    expect_equal(rowSums(log_lik(fit)) + length(fit$y) * log(scaled$y_scale), sampler,
                 tolerance = 1e-10, info = case)
  }
})

test_that("log_lik() takes the degrees of freedom of each draw from nu_draws()", {
  fit <- loglik_fits$learnt
  draws <- nrow(as.matrix(fit))
  varying <- seq(1.5, 30, length.out = draws)
  namespace <- asNamespace("tevka")
  original <- get("nu_draws", namespace)
  unlockBinding("nu_draws", namespace)
  assign("nu_draws", function(fit) varying, envir = namespace)
  withr::defer({
    assign("nu_draws", original, envir = namespace)
    lockBinding("nu_draws", namespace)
  })
  expect_equal(unname(log_lik(fit)), dt_log_lik(fit, fit$y, varying), tolerance = 1e-10)
})

test_that("log_lik() needs the coefficient draws and takes no further arguments", {
  fit <- quick_fit(y ~ x + z, data = loglik_data(), n_iter = 100, burn_in = 20, keep_draws = FALSE)
  expect_argument_error(log_lik(fit), "log_lik() needs the coefficient draws")
  expect_argument_error(log_lik(loglik_fits$learnt, newdata = loglik_data()),
                        "Unused argument: `newdata`")
})

test_that("loo() uses the runs as chains for the relative effective sample sizes", {
  skip_if_not_installed("loo")
  fit <- loglik_fits$learnt
  ll <- log_lik(fit)
  runs <- length(fit$draws$pip_draws)
  # iterations x chains x observations, as loo's array method takes them.
  by_chain <- array(ll, c(nrow(ll) / runs, runs, ncol(ll)))
  r_eff <- loo::relative_eff(exp(by_chain))
  # A short fit, whose Pareto k diagnostics loo warns about; they are not
  # what is checked here.
  loo_quietly <- function(...) suppressWarnings(loo::loo(...))
  result <- loo_quietly(fit)
  expect_s3_class(result, "psis_loo")
  expect_equal(result$pointwise, loo_quietly(ll, r_eff = r_eff)$pointwise, tolerance = 1e-8)
  expect_identical(loo_quietly(fit, r_eff = rep(1, ncol(ll)))$pointwise,
                   loo_quietly(ll, r_eff = rep(1, ncol(ll)))$pointwise)
})

test_that("rstantools' generic reaches the same method", {
  skip_if_not_installed("rstantools")
  expect_identical(rstantools::log_lik(loglik_fits$learnt), log_lik(loglik_fits$learnt))
})
