# logLik() of a fit: the Student-t log-likelihood at the posterior means, its
# df (the posterior mean number of parameters) and nobs, and AIC()/BIC() on it.

test_that("logLik() is the log-likelihood at the posterior means, with its df and nobs", {
  d <- known_answer_data(n = 50)
  x <- as.matrix(d[c("big", "small", "n1")])
  at_means <- function(fit, offset, sigma, nu) {
    b <- coef(fit)
    r <- d$y - offset - b[[1]] - drop(x %*% b[-1])
    sum(stats::dt(r / sigma, df = nu, log = TRUE) - log(sigma))
  }

  # Fixed scale and tails: nothing but the coefficients is estimated.
  fixed <- quick_fit(x, d$y, offset = d$n2, nu = 5, sigma2 = 1.7, n_iter = 300, burn_in = 100)
  ll <- logLik(fixed)
  expect_s3_class(ll, "logLik")
  expect_equal(as.numeric(ll), at_means(fixed, d$n2, sqrt(1.7), 5))
  expect_identical(attr(ll, "df"), 1 + sum(fixed$inclusion))
  expect_identical(attr(ll, "nobs"), 50L)
  expect_equal(AIC(fixed), -2 * as.numeric(ll) + 2 * attr(ll, "df"))
  expect_equal(BIC(fixed), -2 * as.numeric(ll) + log(50) * attr(ll, "df"))

  # Learnt scale and tails: at their posterior means, one parameter each.
  learnt <- quick_fit(x, d$y, n_iter = 300, burn_in = 100)
  draws <- as.matrix(learnt)
  ll <- logLik(learnt)
  expect_equal(as.numeric(ll), at_means(learnt, 0, mean(draws[, "sigma"]), mean(draws[, "nu"])))
  expect_identical(attr(ll, "df"), 3 + sum(learnt$inclusion))
})
