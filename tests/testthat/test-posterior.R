# The full posterior of a fit: coefficient draws on the original scale, their
# intervals against exact posteriors, predictive coverage on fresh data, the
# most probable models, and the conversions to other packages' formats.

# The exact posterior of one standardised coefficient on a grid: Student-t
# likelihood, the intercept integrated out under its flat prior, times the
# spike / MOM-slab prior, as the sampler targets it.
one_coefficient_posterior <- function(x, y, s) {
  grid <- seq(-3, 3, length.out = 60001)
  loglik_at <- function(a) {
    residual <- outer(y - a, rep(1, length(grid))) - outer(x, grid)
    colSums(-(1 + s$nu) / 2 * log1p(residual^2 / (s$nu * s$sigma2)))
  }
  loglik <- integrate_intercept(loglik_at, intercept_nodes(y, s$sigma2))
  likelihood <- exp(loglik - max(loglik))
  w <- s$prior_inclusion
  slab <- likelihood * w * grid^2 / s$tau^2 * dnorm(grid, 0, s$tau)
  posterior <- likelihood * (1 - w) * dnorm(grid, 0, s$spike_sd) + slab
  cdf <- cumsum(posterior) / sum(posterior)
  list(quantile = function(p) approx(cdf, grid, p, ties = "ordered")$y,
       mean_if_included = sum(grid * slab) / sum(slab))
}

test_that("intervals and the mean given inclusion match the exact one-coefficient posterior", {
  set.seed(3)
  d <- data.frame(x = rnorm(15, 2, 3))
  d$y <- 1 + 0.15 * d$x + rt(15, 3)
  set.seed(10)
  fit <- mom_pt(y ~ x, data = d, sigma2 = 1, nu = 3, tau = 0.5, n_iter = 5000, burn_in = 500,
                n_runs = 8, n_temps = 3, inverse_temperatures = c(1, 0.6, 0.3),
                prior_inclusion = 0.5)
  scale <- fit$scaling$y_scale / fit$scaling$x_scale[[1]]
  exact <- one_coefficient_posterior((d$x - mean(d$x)) / sd(d$x),
                                     (d$y - fit$scaling$y_center) / fit$scaling$y_scale,
                                     fit$settings)
  by_run <- split(as.data.frame(fit)$x, as.data.frame(fit)$.run)
  for (level in c(0.5, 0.8, 0.95)) {
    probs <- c((1 - level) / 2, (1 + level) / 2)
    run_quantiles <- vapply(by_run, quantile, numeric(2), probs = probs)
    se <- apply(run_quantiles, 1, sd) / sqrt(length(by_run))
    interval <- confint(fit, "x", level = level)
    expect_identical(dim(interval), c(1L, 2L))
    expect_true(all(abs(interval[1, ] - scale * exact$quantile(probs)) < 4 * se), info = level)
  }
  pips <- lapply(fit$draws$pip_draws, drop)
  run_means <- mapply(function(b, pi) sum(b * pi) / sum(pi), by_run, pips)
  s <- summary(fit)
  expect_lt(abs(s$coefficients["x", "mean_if_included"] - scale * exact$mean_if_included),
            4 * sd(run_means) / sqrt(length(run_means)))
})

t_regression <- function(n, seed) {
  withr::with_seed(seed, {
    x <- matrix(rnorm(n * 5), n, 5, dimnames = list(NULL, paste0("x", 1:5)))
    data.frame(x, y = 2 + 1.5 * x[, 1] - x[, 2] + 0.8 * rt(n, 4))
  })
}

test_that("90% prediction intervals cover about 90% of fresh observations", {
  train <- t_regression(200, 1)
  fresh <- t_regression(4000, 2)
  set.seed(4)
  fit <- mom_pt(y ~ ., data = train, sigma2 = 0.64, n_iter = 2500, burn_in = 500, n_runs = 2)
  seed <- .Random.seed
  predicted <- predict(fit, fresh, interval = "prediction", level = 0.9)
  expect_identical(.Random.seed, seed)
  expect_identical(colnames(predicted), c("fit", "lwr", "upr"))
  coverage <- mean(fresh$y >= predicted[, "lwr"] & fresh$y <= predicted[, "upr"])
  expect_gt(coverage, 0.87)
  expect_lt(coverage, 0.93)
  credible <- predict(fit, fresh, interval = "credible", level = 0.9)
  expect_identical(credible[, "fit"], predicted[, "fit"])
  expect_identical(unname(credible[, "fit"]), unname(predict(fit, fresh)))
  expect_true(all(credible[, "upr"] - credible[, "lwr"] < predicted[, "upr"] - predicted[, "lwr"]))
  expect_true(all(credible[, "lwr"] <= credible[, "fit"] & credible[, "fit"] <= credible[, "upr"]))
  own <- predict(fit, interval = "credible")
  expect_identical(unname(own[, "fit"]), unname(fitted(fit)))
})

test_that("the true set of predictors is the most probable model", {
  d <- known_answer_data()
  fit <- quick_fit(y ~ ., data = d, n_iter = 2000, burn_in = 500)
  models <- top_models(fit, n = 4)
  expect_s3_class(models, "mom_pt_models")
  expect_identical(models$predictors[1], "big + small + gc")
  expect_true(models$median[1])
  expect_true(all(diff(models$probability) <= 0))
  expect_lte(sum(models$probability), 1 + 1e-12)
  expect_identical(colnames(attr(models, "membership")), names(fit$inclusion))
  expect_match(capture.output(print(models)), "median probability model", all = FALSE)
  expect_identical(nrow(top_models(fit, n = 1)), 1L)
})

test_that("model probabilities average products of the recorded inclusion probabilities", {
  fit <- quick_fit(y ~ big + n1, data = known_answer_data(n = 40))
  fit$draws$pip_draws <- list(rbind(c(1, 0), c(0.5, 0.5), c(1, 0.25)),
                              rbind(c(0.8, 1), c(0.9, 0.1), c(1, 1)))
  fit$inclusion <- c(big = 0.85, n1 = 0.475)
  models <- top_models(fit)
  pips <- do.call(rbind, fit$draws$pip_draws)
  exact <- function(set) mean(apply(pips, 1, function(p) prod(ifelse(set, p, 1 - p))))
  # Candidates are the rounded sets: "n1" alone is never visited.
  expect_setequal(models$predictors, c("big", "big + n1", "(none)"))
  for (i in seq_len(nrow(models))) {
    expect_equal(models$probability[i], exact(attr(models, "membership")[i, ]))
  }
  expect_equal(sum(models$probability), 1 - exact(c(FALSE, TRUE)))
  expect_identical(models$median, models$predictors == "big")
  expect_equal(attr(models, "median_probability"), exact(c(TRUE, FALSE)))
})

test_that("draws come stacked by run on the original scale and convert to posterior and coda", {
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + small + g, data = d, n_runs = 3, thin = 2)
  m <- as.matrix(fit)
  expect_identical(dim(m), c(3L * 250L, 7L))
  expect_identical(colnames(m), c(names(coef(fit)), "sigma", "nu"))
  expect_equal(colMeans(m[, 1:5]), coef(fit), tolerance = 1e-12)
  expect_identical(m[, "nu"], unlist(fit$draws$nu_draws))
  expect_identical(m[, "sigma"], sqrt(unlist(fit$draws$sigma2_draws)) * fit$scaling$y_scale)
  frame <- as.data.frame(fit, what = c("coefficients", "inclusion"))
  expect_identical(names(frame)[1:2], c(".run", ".iteration"))
  expect_identical(frame$.run, rep(1:3, each = 250L))
  expect_identical(frame$.iteration[1:2], c(302L, 304L))
  expect_identical(unname(frame[["inclusion[small]"]]),
                   unname(unlist(lapply(fit$draws$conditional_pip_draws, function(p) p[, 2]))))

  skip_if_not_installed("posterior")
  draws <- posterior::as_draws_df(fit)
  expect_identical(posterior::nchains(draws), 3L)
  expect_identical(posterior::niterations(draws), 250L)
  table <- posterior::summarise_draws(draws)
  expect_identical(table$variable, colnames(m))
  expect_equal(as.numeric(table$mean), unname(colMeans(m)), tolerance = 1e-12)
  expect_identical(as.vector(unclass(posterior::as_draws_array(fit)[, 2, "big"])),
                   unname(m[251:500, "big"]))
  skip_if_not_installed("coda")
  chains <- coda::as.mcmc.list(fit, what = "coefficients")
  expect_identical(coda::varnames(chains), names(coef(fit)))
  expect_identical(coda::nchain(chains), 3L)
})

test_that("a fit without draws says how to get them", {
  d <- known_answer_data(n = 40)
  fit <- quick_fit(y ~ big + g, data = d)
  lean <- quick_fit(y ~ big + g, data = d, keep_draws = FALSE)
  expect_null(lean$draws$beta_draws)
  expect_identical(names(lean$draws), setdiff(names(fit$draws), "beta_draws"))
  expect_identical(lean$inclusion, fit$inclusion)
  expect_identical(coef(lean), coef(fit))
  expect_match(capture.output(print(summary(lean))), "keep_draws = TRUE", all = FALSE)
})

test_that("summary adds intervals and models; plots take graphical parameters", {
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + small + n1, data = d)
  s <- summary(fit, level = 0.9)
  expect_identical(s$coefficients[, c("lower", "upper")],
                   as.data.frame(confint(fit, level = 0.9)[-1, ], col.names = c("lower", "upper")),
                   ignore_attr = TRUE)
  expect_s3_class(s$models, "mom_pt_models")
  out <- capture.output(print(s))
  expect_match(out, "5 %", all = FALSE, fixed = TRUE)
  expect_match(out, "Most probable models", all = FALSE)
  grDevices::pdf(NULL)
  withr::defer(grDevices::dev.off())
  expect_silent(plot(fit, main = "Known answer"))
  expect_silent(plot(fit, type = "coefficients", scale = "standardised", main = "Effects"))
  expect_silent(plot(fit, type = "coef", level = 0.8))
})
