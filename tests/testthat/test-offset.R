# Offsets: in the fit, the fitted values and residuals, log_lik() and every way
# of predicting, with the missing-value handling and the errors that name it.

offset_data <- function(n = 60) {
  withr::with_seed(4, {
    d <- data.frame(x = rnorm(n), w = rnorm(n), z = rnorm(n, 5, 3))
    d$y <- 1 + 0.5 * d$x + d$z + rnorm(n, sd = 0.3)
    d
  })
}

test_that("an offset enters the fit, its fitted values, predictions and log_lik()", {
  d <- offset_data()
  fit <- quick_fit(y ~ x + w + offset(z), data = d)
  reference <- lm(y ~ x + w + offset(z), data = d)
  expect_equal(coef(fit)[c("(Intercept)", "x")], coef(reference)[c("(Intercept)", "x")],
               tolerance = 0.1)
  b <- coef(fit)
  expect_equal(unname(fitted(fit)), unname(b[1] + b[2] * d$x + b[3] * d$w + d$z))
  expect_equal(unname(residuals(fit)), d$y - unname(fitted(fit)))
  expect_lt(sd(residuals(fit)), 0.4)
  new <- data.frame(x = c(0, 1), w = 0, z = c(10, 20))
  expect_equal(unname(predict(fit, new)), unname(b[1] + b[2] * new$x + new$z))
  bounds <- predict(fit, new, interval = "confidence")
  expect_true(all(bounds[, "lwr"] < bounds[, "fit"] & bounds[, "fit"] < bounds[, "upr"]))
  expect_equal(unname(bounds[, "fit"]), unname(predict(fit, new)))
  expect_equal(broom::augment(fit, newdata = new)$.fitted, unname(predict(fit, new)))
  # The same model with the offset as an argument, evaluated in the data.
  set.seed(1)
  by_argument <- mom_pt(y ~ x + w, data = d, offset = z, n_iter = 800, burn_in = 300, n_runs = 2)
  expect_identical(coef(by_argument), coef(fit))
  expect_equal(predict(by_argument, new), predict(fit, new))
  # An offset argument not computed from the data (the fit's own vector)
  # gives no offsets for new rows: an error, not a recycled vector.
  vector_offset <- mom_pt(y ~ x, data = d, offset = d$z, n_iter = 200, burn_in = 50, n_runs = 1)
  expect_error(predict(vector_offset, new),
               "The fit's `offset` computed from `newdata` must be numeric with one value per row of `newdata` (2)", # nolint: line_length_linter.
               fixed = TRUE, class = "tevka_error_argument")
  # log_lik() takes the residuals after the offset.
  draws <- as.matrix(fit)
  sigma <- draws[, "sigma"]
  mean <- draws[, 1:3] %*% t(cbind(1, d$x, d$w))
  expected <- dt(sweep(-mean, 2, d$y - d$z, "+") / sigma, draws[, "nu"], log = TRUE) - log(sigma)
  expect_equal(unname(log_lik(fit)), unname(expected))
})

test_that("a matrix fit's offset is given to predict(); missing offsets follow na.action", {
  d <- offset_data()
  x <- as.matrix(d[c("x", "w")])
  fit <- quick_fit(x, d$y, offset = d$z, n_iter = 400, burn_in = 100)
  b <- coef(fit)
  expected <- unname(b[1] + drop(x[1:2, ] %*% b[-1]) + c(1, 2))
  expect_equal(unname(predict(fit, x[1:2, ], offset = c(1, 2))), expected)
  expect_equal(broom::augment(fit, newdata = x[1:2, ], offset = I(c(1, 2)))$.fitted, expected)
  # An offset in I(), as lm() takes it; and the original-scale intercept
  # without standardising, where the fit's level is the residuals' centre.
  raw <- quick_fit(x, d$y, offset = I(d$z), standardize = FALSE, n_iter = 400, burn_in = 100)
  expect_equal(unname(coef(raw)[1]), median(d$y - d$z - drop(x %*% coef(raw)[-1])),
               tolerance = 0.05)
  errors <- list(
    list(quote(predict(fit, x[1:2, ])), "The fit has an offset: give `offset`"),
    list(quote(predict(fit, x[1:2, ], offset = "a")), "`offset` must be numeric"),
    list(quote(predict(fit, offset = 1)), "`offset` is for the rows of `newdata`"),
    list(quote(broom::augment(fit, offset = 1)), "`offset` is for the rows of `newdata`"),
    list(quote(mom_pt(x, d$y, offset = 1:3)), "`offset` must be a numeric vector with one value"),
    list(quote(mom_pt(x, d$y, offset = replace(d$z, 2, NA))), "`offset` has 1 missing"),
    list(quote(mom_pt(x, d$y, weights = d$z)), "`weights` is not supported"),
    list(quote(predict(quick_fit(y ~ x + offset(z), data = d, n_iter = 400, burn_in = 100),
                       data.frame(x = 1))), "`newdata` lacks the predictor `z`")
  )
  for (case in errors) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "tevka_error_argument")
  }
  d$z[3] <- NA
  expect_error(quick_fit(y ~ x + offset(z), data = d), "1 of 60 rows have missing values",
               class = "tevka_error_argument")
  omitted <- quick_fit(y ~ x + offset(z), data = d, na.action = na.omit, n_iter = 400,
                       burn_in = 100)
  expect_identical(nobs(omitted), 59L)
  expect_length(fitted(omitted), 59L)
  set.seed(1)
  excluded <- mom_pt(y ~ x + offset(z), data = d, na.action = na.exclude, n_iter = 400,
                     burn_in = 100, n_runs = 2)
  expect_identical(unname(is.na(fitted(excluded))), is.na(d$z))
  expect_identical(unname(fitted(excluded)[-3]), unname(fitted(omitted)))
  expect_identical(unname(residuals(excluded)[-3]), unname(residuals(omitted)))
})
