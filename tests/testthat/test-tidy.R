# broom's verbs, vcov() and predict()'s standard errors, against direct
# computations on the recorded draws (as.matrix()): the coefficients' moments
# and the draws of the mean response, x'beta + intercept, at given rows.

d <- known_answer_data(n = 40)
fit <- quick_fit(y ~ big + g, data = d, nu = 4, n_iter = 300, burn_in = 100)
draws <- as.matrix(fit, what = "coefficients")
design <- model.matrix(y ~ big + g, d)
new <- data.frame(big = c(40, 60), g = c("c", "a"), y = c(11, 14))

# Draws by rows of the mean response at the rows of `x` (an intercept column
# first), and their column-wise summary by `f`.
mean_draws <- function(x) draws %*% t(x)
by_row <- function(x, f, ...) unname(apply(mean_draws(x), 2, f, ...))

test_that("tidy() and vcov() are the moments of the recorded draws, intercept first", {
  skip_if_not_installed("generics")
  tidied <- generics::tidy(fit, conf.int = TRUE, conf.level = 0.9)
  expect_identical(names(tidied),
                   c("term", "estimate", "std.error", "conf.low", "conf.high", "inclusion"))
  expect_identical(tidied$term, c("(Intercept)", "big", "gb", "gc"))
  expect_identical(tidied$estimate, unname(coef(fit)))
  # The estimates are the draws' means: the intercept's draws are the ones
  # coef() reports the mean of.
  expect_equal(unname(colMeans(draws)), tidied$estimate)
  expect_equal(tidied$std.error, unname(apply(draws, 2, sd)))
  expect_identical(cbind(tidied$conf.low, tidied$conf.high), unname(confint(fit, level = 0.9)))
  expect_equal(tidied$conf.low, unname(apply(draws, 2, quantile, 0.05)))
  expect_identical(tidied$inclusion, c(NA, unname(fit$inclusion)))
  expect_identical(names(generics::tidy(fit)), c("term", "estimate", "std.error", "inclusion"))

  v <- vcov(fit)
  expect_equal(v, cov(draws))
  expect_identical(dimnames(v), list(names(coef(fit)), names(coef(fit))))
  expect_equal(sqrt(diag(v)), tidied$std.error, ignore_attr = TRUE)
  skip_if_not_installed("broom")
  expect_identical(broom::tidy(fit), generics::tidy(fit))
})

test_that("tidy(by = \"term\") is term_inclusion() with plain row names", {
  skip_if_not_installed("generics")
  groups <- list(any = c("big", "g"))
  tidied <- generics::tidy(fit, by = "term", groups = groups)
  expected <- term_inclusion(fit, groups)
  rownames(expected) <- NULL
  expect_identical(tidied, expected)
  expect_identical(tidied$term, c("big", "g", "any"))
})

test_that("predict()'s se.fit and confidence intervals are the moments and quantiles of the mean", {
  # 40 rows of 3 predictors and 2 new rows take the two ways of computing
  # the standard deviation: through the slopes' covariance, and per draw.
  x_new <- cbind(1, big = new$big, gb = 0, gc = new$g == "c")
  for (case in list(list(newdata = NULL, x = design), list(newdata = new, x = x_new))) {
    p <- predict(fit, case$newdata, interval = "confidence", level = 0.8, se.fit = TRUE)
    expect_named(p, c("fit", "se.fit", "df", "residual.scale"))
    expect_equal(unname(p$se.fit), by_row(case$x, sd))
    expect_equal(unname(p$fit[, "lwr"]), by_row(case$x, quantile, 0.1))
    expect_equal(unname(p$fit[, "upr"]), by_row(case$x, quantile, 0.9))
    expect_identical(p$fit, predict(fit, case$newdata, interval = "credible", level = 0.8))
    expect_identical(predict(fit, case$newdata, se.fit = TRUE)$fit, predict(fit, case$newdata))
    expect_identical(predict(fit, case$newdata, interval = "prediction", se.fit = TRUE)$fit,
                     predict(fit, case$newdata, interval = "prediction"))
  }
  expect_identical(p$df, 4)
  expect_equal(p$residual.scale, mean(as.matrix(fit, what = "scale")))

  fixed <- quick_fit(as.matrix(d[c("big", "n1", "n2")]), d$y, sigma2 = 2, nu = Inf,
                     n_iter = 300, burn_in = 100)
  x <- cbind(big = c(45, 55), n1 = 0, n2 = 1)
  p <- predict(fixed, x, se.fit = TRUE)
  expect_equal(unname(p$se.fit), unname(apply(as.matrix(fixed) %*% t(cbind(1, x)), 2, sd)))
  expect_identical(p[c("df", "residual.scale")], list(df = Inf, residual.scale = sqrt(2)))
  # Learnt tails: df is their posterior mean, not the starting value.
  learnt <- quick_fit(y ~ big, data = d, nu = NULL, n_iter = 300, burn_in = 100)
  expect_equal(predict(learnt, se.fit = TRUE)$df, mean(as.matrix(learnt, what = "nu")))
})

test_that("standard errors follow na.exclude, and one draw has none", {
  aq <- airquality
  excluded <- quick_fit(Ozone ~ Solar.R + Wind, data = aq, na.action = na.exclude,
                        n_iter = 200, burn_in = 50)
  se <- predict(excluded, se.fit = TRUE)$se.fit
  expect_length(se, 153)
  left_out <- !complete.cases(aq[c("Ozone", "Solar.R")])
  expect_identical(unname(which(is.na(se))), which(left_out))

  single <- quick_fit(y ~ big + n1, data = d, n_iter = 51, burn_in = 50, n_runs = 1)
  expect_true(all(is.na(vcov(single))))
  expect_true(all(is.na(predict(single, se.fit = TRUE)$se.fit)))
})

test_that("glance() is one row of what summary() and the draws say", {
  skip_if_not_installed("generics")
  g <- generics::glance(fit)
  expect_identical(names(g), c("nobs", "p", "sigma", "model.size", "runs.agree"))
  expect_identical(g$nobs, 40L)
  expect_identical(g$p, 3L)
  expect_equal(g$sigma, mean(as.matrix(fit, what = "scale")))
  expect_identical(sigma(fit), g$sigma)
  expect_identical(g$model.size, sum(fit$inclusion))
  expect_identical(g$runs.agree, !length(summary(fit)$disagreeing))

  # Runs stuck at 1 and at 0 disagree beyond any Monte Carlo error.
  apart <- fit
  apart$draws$pip_draws[[1]][, 2] <- 1
  apart$draws$pip_draws[[2]][, 2] <- 0
  apart$inclusion_by_run[, 2] <- c(1, 0)
  expect_identical(summary(apart)$disagreeing, "gb")
  expect_false(generics::glance(apart)$runs.agree)
  expect_true(generics::glance(apart, disagreement = 1)$runs.agree)

  one_run <- quick_fit(y ~ big, data = d, n_runs = 1, n_iter = 200, burn_in = 50,
                       sigma2 = 3, keep_draws = FALSE)
  expect_identical(generics::glance(one_run)[c("sigma", "runs.agree")],
                   data.frame(sigma = sqrt(3), runs.agree = NA))
  expect_identical(sigma(one_run), sqrt(3))
})

test_that("augment() adds the fit, intervals and residuals to the data of the fit or new data", {
  skip_if_not_installed("generics")
  own <- generics::augment(fit, se_fit = TRUE)
  expect_identical(names(own), c("y", "big", "g", ".fitted", ".lower", ".upper", ".se.fit",
                                 ".resid"))
  expect_identical(own[c("y", "big", "g")], d[c("y", "big", "g")], ignore_attr = TRUE)
  expect_identical(own$.fitted, unname(fitted(fit)))
  expect_identical(own$.resid, unname(residuals(fit)))
  credible <- predict(fit, interval = "credible")
  expect_identical(cbind(own$.lower, own$.upper), unname(credible[, c("lwr", "upr")]))
  expect_identical(own$.se.fit, unname(predict(fit, se.fit = TRUE)$se.fit))
  prediction <- generics::augment(fit, interval = "prediction")
  expect_identical(prediction$.upper, unname(predict(fit, interval = "prediction")[, "upr"]))
  expect_identical(names(generics::augment(fit, interval = "none")),
                   c("y", "big", "g", ".fitted", ".resid"))

  fresh <- generics::augment(fit, newdata = new, conf.level = 0.8)
  expect_identical(fresh$.fitted, unname(predict(fit, new)))
  expect_identical(fresh$.resid, new$y - fresh$.fitted)
  expect_equal(fresh$.lower, by_row(cbind(1, big = new$big, gb = 0, gc = new$g == "c"),
                                    quantile, 0.1))
  expect_identical(names(generics::augment(fit, newdata = new[c("big", "g")], interval = "none")),
                   c("big", "g", ".fitted"))
})

test_that("augment() takes the data of a matrix fit, of a lean fit, and rows left out", {
  skip_if_not_installed("generics")
  matrix_fit <- quick_fit(as.matrix(d[c("big", "n1")]), d$y, n_iter = 200, burn_in = 50,
                          keep_draws = FALSE)
  lean <- generics::augment(matrix_fit, interval = "none")
  expect_identical(names(lean), c("big", "n1", ".fitted", ".resid"))
  expect_identical(lean$.resid, unname(residuals(matrix_fit)))

  aq <- airquality
  rows <- complete.cases(aq[c("Ozone", "Solar.R")])
  excluded <- quick_fit(Ozone ~ Solar.R + Wind, data = aq, na.action = na.exclude,
                        n_iter = 200, burn_in = 50)
  omitted <- quick_fit(Ozone ~ Solar.R + Wind, data = aq, na.action = na.omit,
                       n_iter = 200, burn_in = 50)
  expect_identical(nrow(generics::augment(excluded)), 111L)
  padded <- generics::augment(excluded, data = aq)
  expect_identical(padded[names(aq)], aq)
  expect_identical(padded$.fitted, unname(fitted(excluded)))
  expect_identical(which(is.na(padded$.upper)), which(!rows))
  dropped <- generics::augment(omitted, data = aq, se_fit = TRUE)
  expect_identical(dropped[names(aq)], aq[rows, ])
  expect_identical(dropped$.resid, unname(residuals(omitted)))
  expect_identical(generics::augment(omitted, data = aq[rows, ]),
                   dropped[names(dropped) != ".se.fit"])
})

test_that("bad arguments of the broom verbs are rejected by name", {
  skip_if_not_installed("generics")
  lean <- quick_fit(y ~ big, data = d, n_iter = 200, burn_in = 50, keep_draws = FALSE)
  cases <- list(
    list(quote(generics::tidy(fit, conf.int = NA)), "`conf.int` must be TRUE or FALSE, not NA."),
    list(quote(generics::tidy(fit, conf.level = 95)),
         "`conf.level` must lie strictly between 0 and 1, not 95."),
    list(quote(generics::tidy(fit, exponentiate = TRUE)),
         "Unused argument: `exponentiate`. The arguments are `x`, `conf.int`, `conf.level`, `by`, `groups`."), # nolint: line_length_linter.
    list(quote(generics::tidy(fit, by = "model")),
         "`by` must be one of \"coefficient\", \"term\", not \"model\"."),
    list(quote(generics::tidy(fit, groups = list(a = "big"))), "`groups` needs `by = \"term\"`."),
    list(quote(generics::tidy(fit, by = "term", conf.int = TRUE)),
         "`conf.int` needs `by = \"coefficient\"`"),
    list(quote(generics::tidy(fit, by = "term", conf.level = 7)),
         "`conf.level` must lie strictly between 0 and 1, not 7."),
    list(quote(as.data.frame(fit, what = "nu")), "This fit recorded no draws of \"nu\""),

    list(quote(generics::tidy(lean)), "Standard errors need the coefficient draws"),
    list(quote(vcov(lean)), "The covariance matrix needs the coefficient draws"),
    list(quote(generics::glance(fit, disagreement = -1)),
         "`disagreement` must lie in [0, 1], not -1."),
    list(quote(generics::augment(lean)),
         "Intervals and `se_fit` need the coefficient draws, which this fit did not keep. Pass `interval = \"none\"`"), # nolint: line_length_linter.
    list(quote(generics::augment(lean, interval = "none", se_fit = TRUE)),
         "Intervals and `se_fit` need the coefficient draws"),
    list(quote(generics::augment(fit, interval = "credible")),
         "`interval` must be one of \"confidence\", \"prediction\", \"none\", not \"credible\"."),
    list(quote(generics::augment(fit, conf.level = 0)), "`conf.level` must lie strictly between"),
    list(quote(generics::augment(fit, se_fit = "yes")), "`se_fit` must be TRUE or FALSE"),
    list(quote(generics::augment(fit, data = d, newdata = new)),
         "Give `data` (the rows of the fit) or `newdata` (new rows), not both."),
    list(quote(generics::augment(fit, data = d[1:39, ])),
         "`data` must hold the 40 rows of the fit, not 39."),
    list(quote(generics::augment(fit, data = as.matrix(d[1:3]))), "`data` must be a data frame"),
    list(quote(generics::augment(fit, newdata = data.frame(big = 1))),
         "`newdata` lacks the predictor `g`."))
  for (case in cases) expect_argument_error(eval(case[[1]]), case[[2]], info = deparse1(case[[1]]))
})
