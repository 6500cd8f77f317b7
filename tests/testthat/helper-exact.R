# Exact posteriors of standardised coefficients by numerical integration: the
# trapezoid rule's nodes and weights, the log-likelihood over a grid (with an
# intercept under a flat prior integrated out, as fits have one), the
# posterior of one or two coefficients, and per-run estimates checked against it.

# Nodes of spacing `step` over [-limit, limit], four times finer over 8 spike
# sds around zero so that the narrow spike is resolved, with their trapezoid
# weights.
coefficient_grid <- function(limit, step, spike_sd) {
  b <- sort(unique(c(seq(-limit, limit, by = step),
                     seq(-8 * spike_sd, 8 * spike_sd, by = step / 4))))
  list(b = b, weight = (c(diff(b), 0) + c(0, diff(b))) / 2)
}

# Trapezoid nodes for an intercept under a flat prior: 41 nodes over 8 of its
# posterior sds (at most sqrt(2 sigma2 / n) for t errors with nu >= 4) either
# side of the response's median, where the likelihood is smooth enough for the
# rule to be exact to many digits.
intercept_nodes <- function(y, sigma2) {
  half <- 8 * sqrt(2 * sigma2 / max(length(y), 1))
  a <- median(y) + seq(-half, half, length.out = 41)
  list(a = a, weight = (c(diff(a), 0) + c(0, diff(a))) / 2)
}

# The log of loglik_at(a) (an array of log-likelihoods at an intercept a)
# integrated over the intercept's nodes, by log-sum-exp.
integrate_intercept <- function(loglik_at, nodes) {
  total <- -Inf
  for (k in seq_along(nodes$a)) {
    term <- loglik_at(nodes$a[k]) + log(nodes$weight[k])
    top <- pmax(total, term)
    total <- top + log(exp(total - top) + exp(term - top))
  }
  total
}

# loglik[k, l]: the log-likelihood (up to a constant) at coefficients
# (b[k], b[l]) of the two columns of x; with `intercept`, integrated over an
# intercept with a flat prior.
pair_loglik <- function(x, y, b, nu, sigma2, intercept = FALSE) {
  if (intercept) {
    return(integrate_intercept(function(a) pair_loglik(x, y - a, b, nu, sigma2),
                               intercept_nodes(y, sigma2)))
  }
  loglik <- matrix(0, length(b), length(b))
  for (i in seq_along(y)) {
    residual <- y[i] - outer(x[i, 1] * b, x[i, 2] * b, "+")
    loglik <- loglik - (nu + 1) / 2 * log1p(residual^2 / (nu * sigma2))
  }
  loglik
}

# Exact posterior inclusion probabilities of one or two coefficients (and the
# mean of one), with normal (nu = Inf) or Student-t errors, by the trapezoid
# rule on coefficient_grid(); with `intercept`, an intercept under a flat
# prior integrated out.
exact_posterior <- function(X, y, s, step, limit = 3, intercept = FALSE) {
  grid <- coefficient_grid(limit, step, s$spike_sd)
  b <- grid$b
  weight <- grid$weight
  obs <- function(r) {
    if (is.infinite(s$nu)) return(-r^2 / (2 * s$sigma2))
    -(s$nu + 1) / 2 * log1p(r^2 / (s$nu * s$sigma2))
  }
  slab <- s$w * b^2 / s$tau^2 * dnorm(b, 0, s$tau)
  prior <- (1 - s$w) * dnorm(b, 0, s$spike_sd) + slab
  pip <- slab / prior
  loglik_of <- if (ncol(X) == 1) {
    function(y) colSums(obs(outer(y, rep(1, length(b))) - outer(X[, 1], b)))
  } else {
    function(y) {
      loglik <- matrix(0, length(b), length(b))
      for (i in seq_along(y)) loglik <- loglik + obs(y[i] - outer(X[i, 1] * b, X[i, 2] * b, "+"))
      loglik
    }
  }
  loglik <- if (intercept) {
    integrate_intercept(function(a) loglik_of(y - a), intercept_nodes(y, s$sigma2))
  } else {
    loglik_of(y)
  }
  if (ncol(X) == 1) {
    mass <- exp(loglik - max(loglik)) * prior * weight
    mass <- mass / sum(mass)
    return(c(x1 = sum(mass * pip), mean = sum(mass * b)))
  }
  mass <- exp(loglik - max(loglik)) * tcrossprod(prior * weight)
  mass <- mass / sum(mass)
  c(x1 = sum(rowSums(mass) * pip), x2 = sum(colSums(mass) * pip))
}

# Each estimate within four standard errors across runs, plus `slack` for the
# error of the grid.
expect_runs_near_exact <- function(by_run, exact, case, slack = 0.005) {
  estimate <- colMeans(by_run)
  se <- apply(by_run, 2, sd) / sqrt(nrow(by_run))
  for (k in names(exact)) {
    expect_lt(abs(estimate[[k]] - exact[[k]]), 4 * se[[k]] + slack,
              label = sprintf("%s, %s: estimate %.4f vs exact %.4f, se %.4f", case, k,
                              estimate[[k]], exact[[k]], se[[k]]))
  }
}

# Runs of the native routine with `options`, two chains; per run, the mean
# recorded inclusion probability of each coefficient (and with one, its mean).
exact_check_runs <- function(X, y, s, large_jump_prob, options, n_iter = 6000L, n_runs = 8L) {
  p <- ncol(X)
  res <- tevka:::mom_pt_sample_cpp(
    beta_init = rep(0, p), y = y, X = X, inverse_temperatures = c(1, 0.5),
    coef_scales = rep(0.3, p), nu = s$nu, sigma2 = s$sigma2, spike_sd = s$spike_sd, tau = s$tau,
    prior_inclusion = s$w, n_iter = n_iter, burn_in = 1000L, thin = 1L, n_runs = n_runs,
    n_temps = 2L, large_jump_prob = large_jump_prob, swap_every = 1L, options = options)
  by_run <- matrix(vapply(res$pip_draws, colMeans, numeric(p)), ncol = p, byrow = TRUE)
  colnames(by_run) <- paste0("x", seq_len(p))
  if (p == 1) by_run <- cbind(by_run, mean = res$beta_means[, 1])
  by_run
}

# Runs with `options`, at each of `large_jump_probs` and from `seed`, against
# the exact posterior of each of correlated_pair_designs().
expect_pair_designs_near_exact <- function(options, large_jump_probs, seed = 11) {
  designs <- correlated_pair_designs()
  for (name in names(designs)) {
    d <- designs[[name]]
    exact <- exact_posterior(d$X, d$y, d$s, step = 0.02)
    for (large_jump_prob in large_jump_probs) {
      set.seed(seed)
      by_run <- exact_check_runs(d$X, d$y, d$s, large_jump_prob, options)
      expect_runs_near_exact(by_run, exact, sprintf("%s errors, large_jump_prob %s", name,
                                                    large_jump_prob))
    }
  }
}

# Two predictors correlated about 0.9 with an effect split between them, under
# Student-t and under normal errors: per kind of error, the design, the
# response and the model's settings.
correlated_pair_designs <- function() {
  set.seed(2)
  n <- 30
  z <- rnorm(n)
  X <- cbind(z + 0.3 * rnorm(n), z + 0.3 * rnorm(n))
  errors <- list(t = list(nu = 4, noise = rt(n, 4)), normal = list(nu = Inf, noise = rnorm(n)))
  lapply(errors, function(e) {
    list(X = X, y = 0.3 * (X[, 1] + X[, 2]) + e$noise,
         s = list(nu = e$nu, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.5))
  })
}

# E[prod_j b_j^alpha_j] for b ~ N(mu, V), by Stein's identity
# E[b_i f(b)] = mu_i E[f(b)] + sum_k V_ik E[d f / d b_k], memoised on alpha.
gaussian_moment <- function(alpha, mu, V) {
  memo <- new.env()
  moment <- function(a) {
    key <- paste(a, collapse = ",")
    if (!is.null(memo[[key]])) return(memo[[key]])
    i <- which(a > 0)[1]
    if (is.na(i)) return(1)
    a[i] <- a[i] - 1
    value <- mu[i] * moment(a)
    for (k in which(a > 0)) {
      lowered <- a
      lowered[k] <- lowered[k] - 1
      value <- value + V[i, k] * a[k] * moment(lowered)
    }
    memo[[key]] <- value
    value
  }
  moment(alpha)
}

# Exact inclusion probabilities of a few coefficients under normal errors and
# no intercept, by enumerating which coefficients are in the slab: given
# sigma2, each pattern's marginal likelihood is Gaussian, times the slabs'
# factor E[prod b_j^2] / tau^(2 |slab|) under the Gaussian posterior of b.
# `learn`: "none" (sigma2 and w as given), or "scale and inclusion" (w under
# a Beta(1, 1) prior integrated in closed form, log sigma2 under the sampler's
# prior with floor and scale s$sigma_floor, s$sigma_scale integrated on a grid).
exact_by_patterns <- function(X, y, s, learn = c("none", "scale and inclusion")) {
  learn <- match.arg(learn)
  p <- ncol(X)
  patterns <- as.matrix(expand.grid(rep(list(0:1), p)))
  size <- rowSums(patterns)
  log_pattern_prior <- if (learn == "none") {
    size * log(s$w) + (p - size) * log(1 - s$w)
  } else {
    lbeta(size + 1, p - size + 1)
  }
  pattern_evidence <- function(z, sigma2) {
    d <- ifelse(z == 1, s$tau^2, s$spike_sd^2)
    cov_y <- sigma2 * diag(length(y)) + X %*% (d * t(X))
    root <- chol(cov_y)
    log_marginal <- -sum(log(diag(root))) - 0.5 * sum(backsolve(root, y, transpose = TRUE)^2) -
      length(y) / 2 * log(2 * pi)
    V <- solve(crossprod(X) / sigma2 + diag(1 / d, p))
    mu <- drop(V %*% crossprod(X, y)) / sigma2
    log_marginal + log(gaussian_moment(2 * z, mu, V)) - sum(z) * log(s$tau^2)
  }
  log_evidence <- if (learn == "none") {
    apply(patterns, 1, pattern_evidence, sigma2 = s$sigma2)
  } else {
    theta <- seq(log(0.05), log(20), length.out = 400)
    log_prior_theta <- 0.5 * theta - s$sigma_floor^2 * exp(-theta) -
      log1p(exp(theta) / s$sigma_scale^2)
    apply(patterns, 1, function(z) {
      terms <- vapply(exp(theta), function(v) pattern_evidence(z, v), 0) + log_prior_theta
      max(terms) + log(sum(exp(terms - max(terms))))
    })
  }
  log_mass <- log_pattern_prior + log_evidence
  mass <- exp(log_mass - max(log_mass))
  drop(crossprod(patterns, mass / sum(mass)))
}
