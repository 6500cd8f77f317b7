# Inclusion and model probabilities of fits with twin moves against exact values
# from the model alone: two highly correlated predictors by two-dimensional
# integration, and the prior when the data carry no information.

# The spike / MOM-slab prior density of a standardised coefficient, and the
# probability that it comes from the slab, as the sampler records it.
spike_slab <- function(b, s) {
  w <- s$prior_inclusion
  slab <- w * b^2 / s$tau^2 * dnorm(b, 0, s$tau)
  spike <- (1 - w) * dnorm(b, 0, s$spike_sd)
  list(density = slab + spike, inclusion = slab / (slab + spike))
}

# The four in/out combinations of two predictors.
twin_sets <- rbind("both" = c(TRUE, TRUE), "first" = c(TRUE, FALSE),
                   "second" = c(FALSE, TRUE), "neither" = c(FALSE, FALSE))

# The product of inclusion probabilities of a set's members and exclusion
# probabilities of the rest, per draw (rows of `pips`).
set_product <- function(pips, set) {
  pips[, !set] <- 1 - pips[, !set]
  Reduce(`*`, split(pips, col(pips)))
}

# Exact posterior expectations of the recorded probabilities for two
# standardised predictors, the intercept integrated out, by the trapezoid rule
# on coefficient_grid().
two_coefficient_posterior <- function(x, y, s, limit, step) {
  grid <- coefficient_grid(limit, step, s$spike_sd)
  b <- grid$b
  weight <- grid$weight
  loglik <- pair_loglik(x, y, b, s$nu, s$sigma2, intercept = TRUE)
  prior <- spike_slab(b, s)
  # mass[k, l] is the posterior mass at (b[k], b[l]).
  mass <- exp(loglik - max(loglik)) * tcrossprod(prior$density * weight)
  mass <- mass / sum(mass)
  pip <- cbind(prior$inclusion, prior$inclusion)
  c(x1 = sum(rowSums(mass) * pip[, 1]), x2 = sum(colSums(mass) * pip[, 2]),
    apply(twin_sets, 1, function(set) {
      factors <- pip
      factors[, !set] <- 1 - pip[, !set]
      sum(mass * tcrossprod(factors[, 1], factors[, 2]))
    }))
}

# Each estimate against its exact value, within four standard errors across
# runs (sd of the per-run estimates over sqrt(runs)) and `slack` for the
# error of the exact value.
expect_near_exact <- function(estimate, by_run, exact, slack = 0.005, case = "") {
  se <- apply(by_run, 2, sd) / sqrt(nrow(by_run))
  for (k in seq_along(exact)) {
    expect_lt(abs(estimate[[k]] - exact[[k]]), 4 * se[[k]] + slack,
              label = sprintf("%s%s: estimate %.4f vs exact %.4f, se %.4f", case,
                              names(exact)[k], estimate[[k]], exact[[k]], se[[k]]))
  }
}

# Inclusion and model probabilities of a two-predictor fit with the per-run
# values, set against `exact`. A set top_models() does not list was never
# visited, so it must be improbable.
expect_fit_near_exact <- function(fit, exact, case = "") {
  expect_near_exact(fit$inclusion, fit$inclusion_by_run, exact[c("x1", "x2")], case = case)
  models <- top_models(fit, n = 4)
  membership <- attr(models, "membership")
  by_run <- t(vapply(fit$draws$pip_draws, function(p) {
    apply(twin_sets, 1, function(set) mean(set_product(p, set)))
  }, numeric(nrow(twin_sets))))
  for (name in rownames(twin_sets)) {
    row <- which(apply(membership, 1, function(m) all(m == twin_sets[name, ])))
    if (length(row)) {
      expect_near_exact(c(models$probability[row]), by_run[, name, drop = FALSE],
                        exact[name], case = case)
    } else {
      expect_lt(exact[[name]], 0.005, label = sprintf("%sunvisited set %s", case, name))
    }
  }
}

test_that("two correlated predictors share the exact posterior between their models", {
  # Correlation 0.95 and an effect split between the two: every in/out
  # combination holds between 15% and 31% of the posterior.
  set.seed(2)
  n <- 40
  z <- rnorm(n)
  x <- cbind(x1 = z + 0.23 * rnorm(n), x2 = z + 0.23 * rnorm(n))
  y <- 0.25 * (x[, 1] + x[, 2]) + rt(n, 4)
  set.seed(11)
  fit <- mom_pt(x, y, sigma2 = 1, nu = 4, n_iter = 4000, burn_in = 800, n_runs = 8,
                twin_threshold = 0.5, prior_inclusion = 0.5)
  xs <- scale(x)
  ys <- (y - fit$scaling$y_center) / fit$scaling$y_scale
  exact <- two_coefficient_posterior(xs, ys, fit$settings, limit = 2.5, step = 0.02)
  # Halving the spacing and widening the range moves the values by much less
  # than the slack allowed for them.
  coarse <- two_coefficient_posterior(xs, ys, fit$settings, limit = 2, step = 0.04)
  expect_lt(max(abs(exact - coarse)), 1e-3)
  expect_gt(min(exact[rownames(twin_sets)]), 0.1)
  expect_fit_near_exact(fit, exact)
})

test_that("with a flat likelihood the fit returns the prior's probabilities", {
  # Correlation 0.94, so the twin moves are proposed here too.
  set.seed(9)
  n <- 30
  z <- rnorm(n)
  x <- cbind(x1 = z + 0.3 * rnorm(n), x2 = z + 0.3 * rnorm(n))
  y <- rnorm(n)
  for (w in c(0.5, 0.2)) {
    set.seed(12)
    # The default local step follows sigma2 (here about 2e5) and burn-in
    # cannot shrink it to the prior's scale, which would leave the large jumps
    # alone to mix spike and slab.
    fit <- mom_pt(x, y, sigma2 = 1e12, nu = 4, prior_inclusion = w, coef_scales = 0.3,
                  n_iter = 4000, burn_in = 1000, n_runs = 8, twin_threshold = 0.5)
    # E[pi(b)] over the spike / slab mixture prior (which is w: the prior mean
    # of a conditional probability); coefficients are independent a priori.
    inclusion <- 2 * integrate(function(b) {
      prior <- spike_slab(b, fit$settings)
      ifelse(prior$density > 0, prior$density * prior$inclusion, 0)
    }, 0, Inf, rel.tol = 1e-10)$value
    exact <- c(x1 = inclusion, x2 = inclusion,
               apply(twin_sets, 1, function(set) prod(ifelse(set, inclusion, 1 - inclusion))))
    expect_fit_near_exact(fit, exact, case = sprintf("prior_inclusion %s, ", w))
  }
})
