# The R interface: fitting methods, scaling and fit methods (their argument
# errors are in test-arguments.R).

test_that("the formula and matrix methods give the same fit", {
  d <- known_answer_data(n = 60)
  from_formula <- quick_fit(y ~ big + small + n1, data = d)
  from_matrix <- quick_fit(as.matrix(d[c("big", "small", "n1")]), d$y)
  from_frame <- quick_fit(d[c("big", "small", "n1")], d$y)
  expect_identical(coef(from_formula), coef(from_matrix))
  expect_identical(from_formula$inclusion, from_matrix$inclusion)
  expect_identical(coef(from_frame), coef(from_matrix))
  expect_identical(from_formula$call[[1]], as.name("mom_pt"))
})

test_that("true signals are found and noise is not, on the original scale", {
  d <- known_answer_data()
  fit <- quick_fit(y ~ ., data = d, n_iter = 2000, burn_in = 500)
  expect_named(fit$inclusion, c("big", "small", "n1", "n2", "n3", "n4", "gb", "gc"))
  expect_true(all(fit$inclusion[c("big", "small", "gc")] > 0.95))
  expect_true(all(fit$inclusion[c("n1", "n2", "n3", "n4", "gb")] < 0.3))
  b <- coef(fit)
  expect_equal(unname(b[c("big", "small", "gc")]), c(0.2, -15, 2), tolerance = 0.15)
  expect_equal(unname(b["(Intercept)"]), 3, tolerance = 0.4)
  # The intercept is a parameter with an interval of its own.
  x <- model.matrix(y ~ ., d)[, -1]
  expect_equal(fitted(fit), drop(b[1] + x %*% b[-1]), ignore_attr = TRUE)
  interval <- confint(fit, "(Intercept)")
  expect_true(interval[1] < 3 && 3 < interval[2])
})

test_that("without standardising, only the centring changes the data", {
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + small, data = d, standardize = FALSE, sigma2 = 2, tau = 5)
  expect_equal(fit$scaling$x_scale, c(big = 1, small = 1), ignore_attr = TRUE)
  expect_identical(fit$scaling$y_scale, 1)
  expect_identical(fit$settings$sigma2, 2)
  standardised <- quick_fit(y ~ big + small, data = d, sigma2 = 2)
  # The response's scale is its standard deviation without outlying rows.
  expect_equal(standardised$settings$sigma2, 2 / standardised$scaling$y_scale^2)
  expect_true(standardised$scaling$y_scale <= sd(d$y) &&
                standardised$scaling$y_scale > 0.9 * sd(d$y))
})

test_that("a fit is reproducible under set.seed", {
  d <- known_answer_data(n = 40)
  expect_identical(quick_fit(y ~ big + n1, data = d, seed = 5),
                   quick_fit(y ~ big + n1, data = d, seed = 5))
  expect_false(identical(coef(quick_fit(y ~ big + n1, data = d, seed = 5)),
                         coef(quick_fit(y ~ big + n1, data = d, seed = 6))))
})

test_that("predict applies the posterior means to new data", {
  d <- known_answer_data(n = 80)
  fit <- quick_fit(y ~ big + g, data = d)
  new <- data.frame(big = c(40, 60), g = factor(c("c", "a"), levels = c("a", "b", "c")))
  b <- coef(fit)
  expect_equal(predict(fit, new), c(b[[1]] + 40 * b[["big"]] + b[["gc"]], b[[1]] + 60 * b[["big"]]),
               ignore_attr = TRUE)
  expect_identical(predict(fit), fitted(fit))

  mfit <- quick_fit(as.matrix(d[c("big", "n1")]), d$y)
  newx <- cbind(n1 = c(0, 1), big = c(50, 50))
  mb <- coef(mfit)
  expect_equal(predict(mfit, newx), mb[[1]] + 50 * mb[["big"]] + c(0, 1) * mb[["n1"]])
  expect_identical(nobs(mfit), 80L)
})

test_that("predict finds a matrix fit's predictors in newdata by name", {
  d <- known_answer_data(n = 40)
  x <- as.matrix(d[c("big", "n1", "n2")])
  fit <- quick_fit(x, d$y, n_iter = 200, burn_in = 50)
  expected <- unname(fitted(fit)[1:3])
  # In another order and among other columns, of any type, in a matrix or a
  # data frame; logical values are 0 and 1, as they would be in `x`.
  shuffled <- cbind(other = 1, x[1:3, c("n2", "big", "n1")])
  expect_equal(unname(predict(fit, shuffled)), expected)
  expect_equal(unname(predict(fit, data.frame(shuffled, g = d$g[1:3]))), expected)
  expect_equal(predict(fit, data.frame(big = 50, n1 = TRUE, n2 = FALSE)),
               sum(coef(fit) * c(1, 50, 1, 0)))

  # Columns without names are taken in order, when the fit's had none either.
  unnamed <- quick_fit(unname(x), d$y, n_iter = 200, burn_in = 50)
  expect_named(coef(unnamed), c("(Intercept)", "x1", "x2", "x3"))
  expect_equal(unname(predict(unnamed, unname(x[1:3, ]))), unname(fitted(unnamed)[1:3]))
  expect_equal(unname(predict(unnamed, `colnames<-`(x[1:3, 3:1], c("x3", "x2", "x1")))),
               unname(fitted(unnamed)[1:3]))
})

test_that("missing values in newdata give NA predictions, whatever the column's type", {
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + g, data = d, n_iter = 200, burn_in = 50)
  complete <- predict(fit, data.frame(big = 50, g = "c"))
  # data.frame(big = NA) makes a logical column: it stands for missing numbers.
  new <- data.frame(big = c(NA, 50, 50, NA), g = c("c", NA, "c", NA))
  expect_identical(unname(predict(fit, new)), c(NA, NA, unname(complete), NA))
  expect_identical(unname(predict(fit, data.frame(big = NA, g = "c"))), NA_real_)
  expect_identical(unname(predict(fit, data.frame(big = 50, g = NA))), NA_real_)
  matrix_fit <- quick_fit(as.matrix(d[c("big", "n1")]), d$y, n_iter = 200, burn_in = 50)
  expect_identical(unname(predict(matrix_fit, data.frame(big = c(50, NA), n1 = NA))),
                   c(NA_real_, NA_real_))
})

test_that("rows with missing values are dropped when asked", {
  d <- known_answer_data(n = 30)
  d$big[c(3, 9)] <- NA
  d$y[9] <- NA
  fit <- quick_fit(y ~ big + n1, data = d, na.action = na.omit)
  expect_identical(nobs(fit), 28L)

  # A level seen only in a dropped row makes no column.
  d$g <- factor(d$g, levels = c(levels(d$g), "z"))
  d$g[9] <- "z"
  fit <- quick_fit(y ~ big + g, data = d, na.action = na.omit, n_iter = 200, burn_in = 50)
  expect_identical(names(coef(fit)), c("(Intercept)", "big", "gb", "gc"))
})

test_that("summary reports rates, agreement and hints; print and plot run", {
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + small + n1, data = d, n_temps = 3,
                   inverse_temperatures = c(1, 0.05, 0.01))
  s <- summary(fit)
  expect_s3_class(s, "summary.mom_pt")
  expect_identical(rownames(s$coefficients), c("big", "small", "n1"))
  expect_equal(s$coefficients$inclusion, unname(fit$inclusion))
  # Every move the fit made has its rates in the chain table.
  expect_identical(names(s$chains),
                   c("inverse_temperature", "acceptance", "large_jump_acceptance", "proposal_scale",
                     "sigma2_acceptance", "prior_inclusion_acceptance", "nu_acceptance",
                     "intercept_acceptance", "model_add_acceptance", "model_delete_acceptance",
                     "model_swap_acceptance"))
  expect_true(all(s$chains$acceptance > 0 & s$chains$acceptance < 1))
  expect_match(s$hints, "Exchange rates below 0.2", all = FALSE)
  out <- capture.output(print(s))
  expect_match(out, "Coefficients, most probable first", all = FALSE)
  expect_match(out, "Hint: Exchange rates below", all = FALSE)
  expect_match(capture.output(print(fit)), "Inclusion prob.", all = FALSE)

  # Runs that have barely started from different predictors disagree, and the
  # summary says so.
  short <- quick_fit(y ~ big + small + n1, data = d, n_iter = 6, burn_in = 2, n_runs = 4,
                     n_temps = 4, large_jump_prob = 0)
  s <- summary(short, disagreement = 0.01)
  expect_true(length(s$disagreeing) > 0)
  expect_match(capture.output(print(s)),
               "Warning: the runs disagree, beyond their Monte Carlo error and by more than 0.01",
               all = FALSE)

  grDevices::pdf(NULL)
  withr::defer(grDevices::dev.off())
  expect_identical(plot(fit), fit)
  expect_silent(plot(fit, which = "running", coefs = "n1"))
})

test_that("recorded inclusion probabilities convert to coda chains", {
  skip_if_not_installed("coda")
  d <- known_answer_data(n = 60)
  fit <- quick_fit(y ~ big + n1 + n2, data = d, n_runs = 3, thin = 2)
  chains <- coda::as.mcmc.list(fit)
  expect_s3_class(chains, "mcmc.list")
  expect_length(chains, 3)
  expect_identical(coda::varnames(chains), c("big", "n1", "n2"))
  expect_identical(coda::niter(chains), 250L)
  expect_identical(stats::start(chains), 302)
  expect_identical(coda::thin(chains), 2)
  expect_identical(unclass(chains[[2]])[, 2], unname(fit$draws$conditional_pip_draws[[2]][, 2]),
                   ignore_attr = TRUE)
  rhat <- coda::gelman.diag(chains[, c("n1", "n2")], multivariate = FALSE)$psrf
  expect_true(all(is.finite(rhat)))
  expect_true(all(coda::effectiveSize(chains[, c("n1", "n2")]) > 0))
  s <- summary(fit)
  expect_true(all(c("rhat", "ess") %in% names(s$coefficients)))
  expect_true(is.finite(s$coefficients["n1", "rhat"]))
})

test_that("rough edges a new user meets are smoothed", {
  aq <- airquality
  fit <- quick_fit(Ozone ~ Solar.R + Wind + Temp, data = aq, na.action = na.exclude)
  expect_identical(nobs(fit), 111L)
  for (values in list(residuals(fit), fitted(fit), predict(fit))) expect_length(values, 153)
  expect_identical(dim(predict(fit, interval = "credible")), c(153L, 3L))
  expect_true(is.na(fitted(fit)[5]))
  # No rows to predict: empty answers, without warnings.
  expect_silent(none <- predict(fit, aq[0, ], se.fit = TRUE))
  expect_length(none$se.fit, 0)

  twins <- transform(mtcars, cyl2 = 2 * cyl, total = wt + qsec)
  expect_warning(quick_fit(mpg ~ cyl + wt + cyl2, data = twins),
                 "Collinear predictors: `cyl` and `cyl2` are perfectly correlated.", fixed = TRUE,
                 class = "tevka_warning_collinear")
  expect_warning(quick_fit(mpg ~ wt + qsec + total + hp, data = twins),
                 "`total` is a linear combination of `wt`, `qsec`", fixed = TRUE,
                 class = "tevka_warning")
  expect_silent(quick_fit(mpg ~ wt + qsec + hp, data = twins))

  for (topic in c("print.mom_pt", "nobs.mom_pt", "confint.mom_pt", "top_models")) {
    expect_length(help(topic, package = "tevka"), 1)
  }
  expect_false(is.null(utils::citation("tevka")$year))
})

test_that("runs disagree only beyond their Monte Carlo error", {
  fit <- quick_fit(y ~ n1 + n2, data = known_answer_data(n = 40), n_runs = 4)
  with_pips <- function(fit, means, n = 400) {
    fit$draws$pip_draws <- lapply(seq_along(means), function(r) {
      withr::with_seed(r, cbind(n1 = rbinom(n, 1, means[r]), n2 = rep(1, n)))
    })
    fit$draws$conditional_pip_draws <- NULL
    fit$inclusion_by_run <- do.call(rbind, lapply(fit$draws$pip_draws, colMeans))
    fit$draws$beta_draws <- NULL
    fit
  }
  # Independent 0/1 draws, 400 a run: a spread of 0.15 is far beyond their error...
  apart <- summary(with_pips(fit, c(0.3, 0.3, 0.45, 0.3)))
  expect_identical(apart$disagreeing, "n1")
  # ...but from 12 draws a run the same spread is what chance gives.
  noisy <- summary(with_pips(fit, c(0.3, 0.3, 0.45, 0.3), n = 12))
  expect_gt(max(noisy$coefficients$max_run - noisy$coefficients$min_run), 0.1)
  expect_identical(noisy$disagreeing, character(0))
  # The verdict then says they agree, and names the estimate as imprecise.
  expect_identical(noisy$convergence$imprecise, "n1")
  expect_true(any(grepl("On `n1` the runs differ by more than 0.1, but within that error.",
                        capture.output(print(noisy)), fixed = TRUE)))
  # Runs that agree on every probability but never hold each other's sets.
  apart_sets <- quick_fit(y ~ n1 + n2 + big + small, data = known_answer_data(n = 40),
                          n_runs = 2)
  sets <- list(rbind(c(1, 1, 0, 0), c(0, 0, 1, 1)), rbind(c(1, 0, 1, 0), c(0, 1, 0, 1)))
  apart_sets$draws$pip_draws <- lapply(sets, function(s) s[rep(1:2, 200), ])
  apart_sets$draws$conditional_pip_draws <- NULL
  apart_sets$draws$beta_draws <- NULL
  apart_sets$inclusion_by_run <- do.call(rbind, lapply(apart_sets$draws$pip_draws, colMeans))
  verdict <- summary(apart_sets)$convergence
  expect_identical(c(verdict$status, verdict$separate), c("agree", "TRUE"))
  expect_true(any(grepl("the runs never met", capture.output(print(summary(apart_sets))))))
  stuck <- with_pips(fit, c(0.5, 0.5, 0.5, 0.5))
  stuck$draws$pip_draws[[2]][, "n2"] <- 0
  stuck$inclusion_by_run[2, "n2"] <- 0
  expect_identical(summary(stuck)$disagreeing, "n2")
})
