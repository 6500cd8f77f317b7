# Reference sampler written in plain R.
#
# A slow, step-by-step R version of the parallel-tempering MOM sampler. It
# makes the same calls into R's random number generator, in the same order,
# and evaluates every floating-point formula in the same order as the
# compiled routine, so that for equal inputs and an equal `.Random.seed` the
# two give identical() results and leave identical generator states.
#
# Index conventions: R code below uses R's 1-based indices throughout.
# Chains are k = 1..K (chain 1 is the recorded, "first" chain), coefficients
# j = 1..p, observations i = 1..n, runs r = 1..R, adjacent pairs (m, m + 1)
# for m = 1..K-1. Where a 0-based number enters a formula (the inclusion
# level of the initial jitter, the parity of an exchange sweep) it is written
# out explicitly.
#
# Every helper is prefixed with `oracle_` so that nothing here shadows a
# function of the package inside the tests.

# -----------------------------------------------------------------------------
# Constants and the Student-t normalising constant
# -----------------------------------------------------------------------------

# -1/2 log(2 pi), written as the correctly rounded double literal.
ORACLE_MOM_LOG_CONST <- -0.9189385332046727
stopifnot(sprintf("%.17g", ORACLE_MOM_LOG_CONST) == "-0.91893853320467267")

.tevka_oracle_cache <- new.env(parent = emptyenv())

# lgamma((1 + nu) / 2) - lgamma(nu / 2) - 1/2 log(nu pi sigma2), with the C
# library's lgamma (R's own lgamma can differ from it in the last bit). Each
# product is its own statement, so no multiply-add can be contracted.
.tevka_oracle_t_log_const_code <- '
double tevka_oracle_t_log_const(double nu, double sigma2) {
    const double pi_value = 3.141592653589793;
    double one_plus_nu = 1.0 + nu;
    double t_exponent = one_plus_nu * 0.5;
    double half_nu = 0.5 * nu;
    double lg_exponent = ::lgamma(t_exponent);
    double lg_half_nu = ::lgamma(half_nu);
    double nu_pi = nu * pi_value;
    double scale_product = nu_pi * sigma2;
    double log_scale = ::log(scale_product);
    double half_log_scale = 0.5 * log_scale;
    double lg_difference = lg_exponent - lg_half_nu;
    double result = lg_difference - half_log_scale;
    return result;
}'

# Compiled once per R session, on first use.
c_t_log_const <- function(nu, sigma2) {
  fn <- .tevka_oracle_cache$t_log_const
  if (is.null(fn)) {
    fn <- Rcpp::cppFunction(
      .tevka_oracle_t_log_const_code,
      includes = "#include <cmath>",
      env = new.env()
    )
    .tevka_oracle_cache$t_log_const <- fn
  }
  fn(nu, sigma2)
}

# -----------------------------------------------------------------------------
# Host services
# -----------------------------------------------------------------------------

# One uniform on (0, 1).
oracle_draw_uniform <- function() runif(1)

# One normal with mean 0. A NaN, infinite or negative sd yields NaN and
# consumes nothing from the generator; an sd of 0 yields 0 and consumes
# nothing either. R's vector front end warns in the NaN case, the native
# call does not, hence the muffling.
oracle_draw_normal <- function(sd) suppressWarnings(rnorm(1, 0, sd))

# One evaluation of sample.int(p), with the function object looked up once
# per call of the sampler. The result is read as 1-based coefficient numbers;
# a non-integer result is coerced like a native integer conversion would.
oracle_coordinate_order <- function(sample_int_fn, p) {
  perm <- sample_int_fn(as.integer(p))
  if (!is.integer(perm)) {
    if (!(typeof(perm) %in% c("logical", "double", "complex", "raw"))) {
      stop(sprintf("Not compatible with requested type: [type=%s; target=%s].",
                   typeof(perm), "integer"))
    }
    perm <- as.integer(perm)
  }
  perm
}

oracle_lookup_sample_int <- function() {
  fn <- if (exists("sample.int", envir = baseenv(), inherits = FALSE)) {
    get("sample.int", envir = baseenv(), inherits = FALSE)
  } else {
    NULL
  }
  if (!is.function(fn)) {
    stop(sprintf(paste0("Cannot convert object to a function: [type=%s; ",
                        "target=CLOSXP, SPECIALSXP, or BUILTINSXP]."),
                 typeof(fn)))
  }
  fn
}

# -----------------------------------------------------------------------------
# Target density
# -----------------------------------------------------------------------------

# Student-t log density of residuals (vectorised; each element evaluated as
# r*r, times 1/(nu sigma2), log1p, times (1+nu)/2, subtracted from the
# constant).
oracle_obs_loglik <- function(r, cfg) {
  cfg$t_log_const -
    cfg$t_exponent * suppressWarnings(log1p((r * r) * cfg$t_inv_nu_sigma2))
}

# Log-likelihood sum over a residual column: the terms are added in
# increasing i in an extended-precision accumulator and rounded once, which
# is exactly what R's sum() does for a double vector (0 for no terms).
oracle_loglik_sum <- function(r, cfg) {
  sum(oracle_obs_loglik(r, cfg))
}

# Log MOM density: -Inf at b == 0 (either sign) without any logarithm; a NaN
# b takes the formula branch.
oracle_mom_log_density <- function(b, cfg) {
  if (!is.na(b) && b == 0) {
    return(-Inf)
  }
  log_abs_b <- log(abs(b))
  ((ORACLE_MOM_LOG_CONST - 3.0 * cfg$log_tau) + (log_abs_b + log_abs_b)) -
    ((0.5 * b) * b) / (cfg$tau * cfg$tau)
}

# log((1 - w) N(b; 0, spike_sd^2))
oracle_spike_log_term <- function(b, cfg) {
  suppressWarnings(dnorm(b, 0, cfg$spike_sd, log = TRUE)) + cfg$log1p_neg_w
}

# log(w MOM(b; tau))
oracle_slab_log_term <- function(b, cfg) {
  cfg$log_w + oracle_mom_log_density(b, cfg)
}

# Two-term log-sum-exp; a tie or s >= t takes the spike branch, anything
# involving NaN takes the slab branch.
oracle_coef_log_prior <- function(b, cfg) {
  s <- oracle_spike_log_term(b, cfg)
  t <- oracle_slab_log_term(b, cfg)
  if (!is.na(s) && !is.na(t) && s >= t) {
    s + log1p(exp(t - s))
  } else {
    t + log1p(exp(s - t))
  }
}

# -----------------------------------------------------------------------------
# Chain caches
# -----------------------------------------------------------------------------

# Fill resid, loglik, coef_logprior, logprior and logpost of every chain,
# chain by chain. Fitted values and the prior sum are plain double sums in
# increasing index.
oracle_init_chain_caches <- function(st, cfg) {
  n <- cfg$n
  p <- cfg$p
  for (k in seq_len(cfg$K)) {
    for (i in seq_len(n)) {
      fit <- 0.0
      for (j in seq_len(p)) {
        fit <- fit + cfg$X[i, j] * st$beta[k, j]
      }
      st$resid[i, k] <- cfg$y[i] - fit
    }
    st$loglik[k] <- oracle_loglik_sum(st$resid[seq_len(n), k], cfg)
    prior_sum <- 0.0
    for (j in seq_len(p)) {
      st$coef_logprior[k, j] <- oracle_coef_log_prior(st$beta[k, j], cfg)
      prior_sum <- prior_sum + st$coef_logprior[k, j]
    }
    st$logprior[k] <- prior_sum
    st$logpost[k] <- st$logprior[k] + st$loglik[k]
  }
  invisible(st)
}

# What chain k's caches would become with beta[k, j] = new_value; changes
# nothing.
oracle_evaluate_coordinate_change <- function(st, cfg, k, j, new_value) {
  n <- cfg$n
  delta <- new_value - st$beta[k, j]
  proposed_resid <- st$resid[seq_len(n), k] - (cfg$X[seq_len(n), j] * delta)
  loglik <- oracle_loglik_sum(proposed_resid, cfg)
  coef_logprior <- oracle_coef_log_prior(new_value, cfg)
  logprior <- (st$logprior[k] - st$coef_logprior[k, j]) + coef_logprior
  logpost <- loglik + logprior
  if (isTRUE(cfg$learn_sigma2)) logpost <- logpost + st$sigma_logprior[k]
  list(new_value = new_value, delta = delta, loglik = loglik,
       coef_logprior = coef_logprior, logprior = logprior, logpost = logpost)
}

# Write an accepted change; residuals are updated with the very expression
# used by the evaluation.
oracle_commit_coordinate_change <- function(st, cfg, k, j, prop) {
  n <- cfg$n
  st$beta[k, j] <- prop$new_value
  for (i in seq_len(n)) {
    st$resid[i, k] <- st$resid[i, k] - (cfg$X[i, j] * prop$delta)
  }
  st$loglik[k] <- prop$loglik
  st$coef_logprior[k, j] <- prop$coef_logprior
  st$logprior[k] <- prop$logprior
  st$logpost[k] <- prop$logpost
  invisible(st)
}

# -----------------------------------------------------------------------------
# Run driver pieces
# -----------------------------------------------------------------------------

# Every chain starts from beta_init; every chain but the first one of the
# first run is then jittered: p uniforms decide inclusion (level q > u), then
# one normal(0, tau) per included coefficient, then one normal(0, spike_sd)
# per excluded one, both in increasing j.
oracle_initialise_chains <- function(st, cfg, r) {
  p <- cfg$p
  K <- cfg$K
  R <- cfg$R
  for (k in seq_len(K)) {
    for (j in seq_len(p)) {
      st$beta[k, j] <- cfg$beta_init[j]
    }
  }
  for (k in seq_len(K)) {
    if (r == 1L && k == 1L) next
    inclusion_level <- max((k - 1) / K, (r - 1) / R)
    included <- logical(p)
    for (j in seq_len(p)) {
      u <- oracle_draw_uniform()
      included[j] <- inclusion_level > u
    }
    for (j in seq_len(p)) {
      if (included[j]) {
        st$beta[k, j] <- oracle_draw_normal(cfg$tau) + st$beta[k, j]
      }
    }
    for (j in seq_len(p)) {
      if (!included[j]) {
        st$beta[k, j] <- oracle_draw_normal(cfg$spike_sd) + st$beta[k, j]
      }
    }
  }
  invisible(st)
}

# Burn-in adaptation of the local proposal scales from the batch counters.
oracle_adapt_proposal_scales <- function(st, cfg) {
  for (k in seq_len(cfg$K)) {
    rate <- if (st$batch_attempts[k] > 0) {
      st$batch_accepts[k] / st$batch_attempts[k]
    } else {
      0
    }
    d <- rate - 0.44
    if (d >= 0.5) {
      d <- 0.5
    } else {
      d <- max(d, -0.5)
    }
    st$proposal_scale[k] <- exp(d) * st$proposal_scale[k]
    st$batch_attempts[k] <- 0
    st$batch_accepts[k] <- 0
  }
  invisible(st)
}

# One Metropolis update of coefficient j of chain k: uniform for the kind of
# move, one normal, and a second uniform only when the proposed log
# posterior is finite.
oracle_update_coordinate <- function(st, cfg, k, j) {
  u <- oracle_draw_uniform()
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  large_jump <- !is.na(cfg$large_jump_prob) && cfg$large_jump_prob > u
  sd <- if (large_jump) {
    cfg$tau * s
  } else {
    (cfg$coef_scales[j] * st$proposal_scale[k]) * s
  }
  b <- st$beta[k, j]
  b_new <- b + oracle_draw_normal(sd)
  prop <- oracle_evaluate_coordinate_change(st, cfg, k, j, b_new)

  accepted <- FALSE
  if (is.finite(prop$logpost)) {
    u2 <- oracle_draw_uniform()
    a <- (prop$logpost - st$logpost[k]) * itemp
    if (!is.na(a) && a > log(u2)) {
      oracle_commit_coordinate_change(st, cfg, k, j, prop)
      accepted <- TRUE
    }
  }

  if (st$t <= cfg$burn_in) {
    if (!large_jump) {
      st$batch_attempts[k] <- st$batch_attempts[k] + 1
      if (accepted) st$batch_accepts[k] <- st$batch_accepts[k] + 1
    }
  } else {
    st$move_attempts[k] <- st$move_attempts[k] + 1
    if (accepted) st$move_accepts[k] <- st$move_accepts[k] + 1
    if (large_jump) {
      st$large_jump_attempts[k] <- st$large_jump_attempts[k] + 1
      if (accepted) st$large_jump_accepts[k] <- st$large_jump_accepts[k] + 1
    }
  }
  invisible(st)
}

# Exchange sweep: pairs (m, m + 1) with 0-based m = parity, parity + 2, ...;
# one uniform per pair examined, in increasing pair order, burn-in or not.
oracle_exchange_sweep <- function(st, cfg, parity) {
  K <- cfg$K
  m0 <- parity
  while (m0 < K - 1) {
    a <- m0 + 1
    b <- m0 + 2
    q <- (cfg$inverse_temperatures[a] - cfg$inverse_temperatures[b]) *
      (st$logpost[b] - st$logpost[a])
    after_burn_in <- st$t > cfg$burn_in
    if (after_burn_in) st$swap_attempts[a] <- st$swap_attempts[a] + 1
    u <- oracle_draw_uniform()
    if (!is.na(q) && q > log(u)) {
      tmp <- st$beta[a, ]
      st$beta[a, ] <- st$beta[b, ]
      st$beta[b, ] <- tmp
      tmp <- st$resid[, a]
      st$resid[, a] <- st$resid[, b]
      st$resid[, b] <- tmp
      tmp <- st$coef_logprior[a, ]
      st$coef_logprior[a, ] <- st$coef_logprior[b, ]
      st$coef_logprior[b, ] <- tmp
      tmp <- st$loglik[a]
      st$loglik[a] <- st$loglik[b]
      st$loglik[b] <- tmp
      tmp <- st$logprior[a]
      st$logprior[a] <- st$logprior[b]
      st$logprior[b] <- tmp
      tmp <- st$logpost[a]
      st$logpost[a] <- st$logpost[b]
      st$logpost[b] <- tmp
      if (isTRUE(cfg$learn_sigma2)) {
        for (field in c("log_sigma2", "sigma_logprior", "t_log_const", "t_inv_nu_sigma2")) {
          tmp <- st[[field]][a]
          st[[field]][a] <- st[[field]][b]
          st[[field]][b] <- tmp
        }
      }
      if (after_burn_in) st$swap_accepts[a] <- st$swap_accepts[a] + 1
    }
    m0 <- m0 + 2
  }
  invisible(st)
}

# -----------------------------------------------------------------------------
# Recording and summaries
# -----------------------------------------------------------------------------

# Posterior slab probability of one coefficient value, from the log odds
# d = slab - spike; exp is only ever taken of a non-positive number.
oracle_inclusion_probability <- function(b, cfg) {
  s <- oracle_spike_log_term(b, cfg)
  t <- oracle_slab_log_term(b, cfg)
  d <- t - s
  if (!is.na(d) && d >= 0) {
    1.0 / (exp(-d) + 1.0)
  } else {
    e <- exp(d)
    e / (1.0 + e)
  }
}

# Record the first chain into the next row of the run's draw matrix.
# When coefficients are recorded, its coefficients go into the next row of
# the run's coefficient matrix too.
oracle_record_draw <- function(st, cfg) {
  row <- st$saved_count + 1
  for (j in seq_len(cfg$p)) {
    b <- st$beta[1, j]
    st$run_draws[row, j] <- oracle_inclusion_probability(b, cfg)
    st$beta_sums[j] <- st$beta_sums[j] + b
  }
  if (cfg$record_coefficients) st$coefficient_draws[row, ] <- st$beta[1, ]
  if (isTRUE(cfg$learn_sigma2)) st$sigma2_draws[row] <- exp(st$log_sigma2[1])
  st$saved_count <- st$saved_count + 1
  invisible(st)
}

oracle_rate_or_na <- function(accepts, attempts) {
  if (attempts > 0) accepts / attempts else NA_real_
}

# Write row r of every summary matrix held in `res` (an environment).
oracle_summarise_run <- function(st, cfg, res, r) {
  for (j in seq_len(cfg$p)) {
    res$beta_means[r, j] <- st$beta_sums[j] / as.double(cfg$n_saved)
  }
  for (k in seq_len(cfg$K)) {
    res$local_acceptance[r, k] <-
      oracle_rate_or_na(st$move_accepts[k], st$move_attempts[k])
    res$large_jump_acceptance[r, k] <-
      oracle_rate_or_na(st$large_jump_accepts[k], st$large_jump_attempts[k])
    res$proposal_scales[r, k] <- st$proposal_scale[k]
  }
  for (m in seq_len(cfg$K - 1)) {
    res$swap_acceptance[r, m] <-
      oracle_rate_or_na(st$swap_accepts[m], st$swap_attempts[m])
  }
  if (isTRUE(cfg$learn_sigma2)) {
    for (k in seq_len(cfg$K)) {
      res$sigma2_acceptance[r, k] <-
        oracle_rate_or_na(st$sigma_accepts[k], st$sigma_attempts[k])
    }
  }
  invisible(res)
}

# -----------------------------------------------------------------------------
# The sampler
# -----------------------------------------------------------------------------

# Same arguments, same result and same generator consumption as the compiled
# routine. Inputs that the compiled routine rejects up front (thin < 1,
# swap_every == 0, n_temps < 1, n_runs < 0, negative burn_in or n_saved, NA
# counts, mismatched sizes) are not handled here.
# With `record_coefficients` the result gains `beta_draws`, chain 1's
# coefficients at every recording, as the package's own routine returns them
# with that option.
oracle_mom_pt <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                          nu, sigma2, spike_sd, tau, prior_inclusion,
                          n_iter, burn_in, thin, n_runs, n_temps,
                          large_jump_prob, swap_every,
                          t_log_const = c_t_log_const(nu, sigma2),
                          record_coefficients = FALSE,
                          twin_threshold = NULL,
                          learn_sigma2 = FALSE, sigma_floor = 0, sigma_scale = 1) {
  storage.mode(X) <- "double"
  cfg <- list(
    beta_init = as.double(beta_init),
    y = as.double(y),
    X = X,
    inverse_temperatures = as.double(inverse_temperatures),
    coef_scales = as.double(coef_scales),
    nu = as.double(nu),
    sigma2 = as.double(sigma2),
    spike_sd = as.double(spike_sd),
    tau = as.double(tau),
    prior_inclusion = as.double(prior_inclusion),
    n_iter = as.integer(n_iter),
    burn_in = as.integer(burn_in),
    thin = as.integer(thin),
    R = as.integer(n_runs),
    K = as.integer(n_temps),
    large_jump_prob = as.double(large_jump_prob),
    swap_every = as.integer(swap_every)
  )
  cfg$record_coefficients <- record_coefficients
  cfg$learn_sigma2 <- learn_sigma2
  cfg$sigma_floor_sq <- sigma_floor * sigma_floor
  cfg$sigma_inv_scale_sq <- 1 / (sigma_scale * sigma_scale)
  if (learn_sigma2) cfg$t_lgamma_diff <- c_t_lgamma_diff(cfg$nu)
  cfg$twin_pairs <- oracle_find_twin_pairs(X, twin_threshold)

  # Sizes and derived constants (no draw).
  cfg$p <- length(cfg$beta_init)
  cfg$n <- length(cfg$y)
  cfg$t_exponent <- (1 + cfg$nu) * 0.5
  cfg$t_inv_nu_sigma2 <- 1 / (cfg$nu * cfg$sigma2)
  # 32-bit integer division truncating toward zero.
  cfg$n_saved <- as.integer(trunc((cfg$n_iter - cfg$burn_in) / cfg$thin))
  cfg$t_log_const <- as.double(t_log_const)
  # Values constant for the whole call.
  cfg$log_w <- suppressWarnings(log(cfg$prior_inclusion))
  cfg$log1p_neg_w <- suppressWarnings(log1p(-cfg$prior_inclusion))
  cfg$log_tau <- suppressWarnings(log(cfg$tau))

  sample_int_fn <- oracle_lookup_sample_int()

  R <- cfg$R
  K <- cfg$K
  p <- cfg$p
  n <- cfg$n
  res <- new.env(parent = emptyenv())
  res$pip_draws <- vector("list", R)
  res$beta_draws <- vector("list", R)
  res$sigma2_draws <- vector("list", R)
  res$sigma2_acceptance <- matrix(0, nrow = R, ncol = K)
  res$beta_means <- matrix(0, nrow = R, ncol = p)
  res$local_acceptance <- matrix(0, nrow = R, ncol = K)
  res$large_jump_acceptance <- matrix(0, nrow = R, ncol = K)
  res$swap_acceptance <- matrix(0, nrow = R, ncol = K - 1L)
  res$proposal_scales <- matrix(0, nrow = R, ncol = K)
  res$twin_acceptance <- matrix(0, nrow = R, ncol = K)
  res$ridge_acceptance <- matrix(0, nrow = R, ncol = K)

  for (r in seq_len(R)) {
    st <- new.env(parent = emptyenv())
    st$beta <- matrix(0, nrow = K, ncol = p)
    oracle_initialise_chains(st, cfg, r)

    st$resid <- matrix(0, nrow = n, ncol = K)
    st$coef_logprior <- matrix(0, nrow = K, ncol = p)
    st$loglik <- numeric(K)
    st$logprior <- numeric(K)
    st$logpost <- numeric(K)
    oracle_init_chain_caches(st, cfg)
    if (cfg$learn_sigma2) oracle_init_scales(st, cfg)

    st$proposal_scale <- rep(2.4, K)
    st$move_accepts <- numeric(K)
    st$move_attempts <- numeric(K)
    st$batch_accepts <- numeric(K)
    st$batch_attempts <- numeric(K)
    st$large_jump_accepts <- numeric(K)
    st$large_jump_attempts <- numeric(K)
    st$swap_accepts <- numeric(K - 1L)
    st$swap_attempts <- numeric(K - 1L)
    st$swap_parity <- 0L
    st$t <- 1L
    st$saved_count <- 0L
    st$run_draws <- matrix(0, nrow = cfg$n_saved, ncol = p)
    st$beta_sums <- numeric(p)
    st$sigma_step <- rep(2.4 * sqrt(2 / max(n, 1)), K)
    st$sigma_accepts <- numeric(K)
    st$sigma_attempts <- numeric(K)
    st$sigma_batch_accepts <- numeric(K)
    st$sigma_batch_attempts <- numeric(K)
    st$sigma2_draws <- numeric(cfg$n_saved)
    st$coefficient_draws <- matrix(0, nrow = cfg$n_saved, ncol = p)
    st$twin_accepts <- numeric(K)
    st$twin_attempts <- numeric(K)
    st$ridge_accepts <- numeric(K)
    st$ridge_attempts <- numeric(K)

    if (cfg$n_iter >= 1L) {
      for (t in seq_len(cfg$n_iter)) {
        st$t <- t
        # sweep: one coordinate order per chain, then its updates in order
        for (k in seq_len(K)) {
          perm <- oracle_coordinate_order(sample_int_fn, p)
          # the chain's own error scale, when it is learnt
          call_cfg <- cfg
          if (cfg$learn_sigma2) cfg <- oracle_chain_cfg(call_cfg, st, k)
          for (pos in seq_len(p)) {
            oracle_update_coordinate(st, cfg, k, perm[pos])
          }
          if (length(cfg$twin_pairs$a)) oracle_update_twins(st, cfg, k)
          cfg <- call_cfg
          if (cfg$learn_sigma2) oracle_update_scale(st, cfg, k)
        }
        # burn-in adaptation every 50 iterations
        if (t <= cfg$burn_in && t %% 50L == 0L) {
          oracle_adapt_proposal_scales(st, cfg)
          if (cfg$learn_sigma2) oracle_adapt_scale_steps(st, cfg)
        }
        # exchange schedule: zero remainder (negative intervals schedule at
        # multiples of their magnitude); the parity flips even when no pair
        # is examined
        if (t %% cfg$swap_every == 0L) {
          st$swap_parity <- 1L - st$swap_parity
          if (K - 1L > st$swap_parity) {
            oracle_exchange_sweep(st, cfg, st$swap_parity)
          }
        }
        # recording after burn-in, every `thin` iterations
        if (t > cfg$burn_in && (t - cfg$burn_in) %% cfg$thin == 0L) {
          oracle_record_draw(st, cfg)
        }
      }
    }

    res$pip_draws[[r]] <- st$run_draws
    res$beta_draws[[r]] <- st$coefficient_draws
    res$sigma2_draws[[r]] <- st$sigma2_draws
    oracle_summarise_run(st, cfg, res, r)
    oracle_summarise_twins(st, cfg, res, r)
  }

  out <- list(
    pip_draws = res$pip_draws,
    beta_means = res$beta_means,
    local_acceptance = res$local_acceptance,
    large_jump_acceptance = res$large_jump_acceptance,
    swap_acceptance = res$swap_acceptance,
    proposal_scales = res$proposal_scales
  )
  if (record_coefficients) out$beta_draws <- res$beta_draws
  if (learn_sigma2) {
    out$sigma2_draws <- res$sigma2_draws
    out$sigma2_acceptance <- res$sigma2_acceptance
  }
  if (!is.null(twin_threshold)) {
    out$twin_pairs <- matrix(c(cfg$twin_pairs$a, cfg$twin_pairs$b), ncol = 2)
    out$twin_acceptance <- res$twin_acceptance
    out$ridge_acceptance <- res$ridge_acceptance
  }
  out
}

# -----------------------------------------------------------------------------
# A learnt error scale
# -----------------------------------------------------------------------------

# lgamma((1 + nu) / 2) - lgamma(nu / 2) with the C library's lgamma.
c_t_lgamma_diff <- function(nu) {
  fn <- .tevka_oracle_cache$t_lgamma_diff
  if (is.null(fn)) {
    fn <- Rcpp::cppFunction('
      double tevka_oracle_t_lgamma_diff(double nu) {
        double one_plus_nu = 1.0 + nu;
        double t_exponent = one_plus_nu * 0.5;
        double half_nu = 0.5 * nu;
        double lg_exponent = ::lgamma(t_exponent);
        double lg_half_nu = ::lgamma(half_nu);
        double result = lg_exponent - lg_half_nu;
        return result;
      }', includes = "#include <cmath>", env = new.env())
    .tevka_oracle_cache$t_lgamma_diff <- fn
  }
  fn(nu)
}

# Log prior of theta = log(sigma2): half-Cauchy on sigma times
# exp(-(floor / sigma)^2), theta's Jacobian included.
oracle_sigma2_log_prior <- function(theta, cfg) {
  (0.5 * theta - cfg$sigma_floor_sq * exp(-theta)) - log1p(exp(theta) * cfg$sigma_inv_scale_sq)
}

# The Student-t constants of sigma2 = exp(theta).
oracle_scale_constants <- function(theta, cfg) {
  sigma2 <- exp(theta)
  list(t_inv_nu_sigma2 = 1 / (cfg$nu * sigma2),
       t_log_const = cfg$t_lgamma_diff - 0.5 * log((cfg$nu * 3.141592653589793) * sigma2))
}

# Every chain starts a run at the call's sigma2 and constants, and its log
# posterior gains the scale's prior.
oracle_init_scales <- function(st, cfg) {
  st$log_sigma2 <- rep(log(cfg$sigma2), cfg$K)
  st$t_log_const <- rep(cfg$t_log_const, cfg$K)
  st$t_inv_nu_sigma2 <- rep(cfg$t_inv_nu_sigma2, cfg$K)
  st$sigma_logprior <- vapply(st$log_sigma2, oracle_sigma2_log_prior, 0, cfg = cfg)
  st$logpost <- st$logpost + st$sigma_logprior
  invisible(st)
}

# cfg with chain k's Student-t constants.
oracle_chain_cfg <- function(cfg, st, k) {
  cfg$t_log_const <- st$t_log_const[k]
  cfg$t_inv_nu_sigma2 <- st$t_inv_nu_sigma2[k]
  cfg
}

# Random-walk Metropolis update of chain k's log(sigma2): a normal, and a
# uniform only when the proposed log posterior is finite.
oracle_update_scale <- function(st, cfg, k) {
  itemp <- cfg$inverse_temperatures[k]
  s <- 1.0 / suppressWarnings(sqrt(itemp))
  theta <- st$log_sigma2[k] + oracle_draw_normal(st$sigma_step[k] * s)
  constants <- oracle_scale_constants(theta, cfg)
  loglik <- oracle_loglik_sum(st$resid[seq_len(cfg$n), k], modifyList(cfg, constants))
  sigma_logprior <- oracle_sigma2_log_prior(theta, cfg)
  logpost <- (loglik + st$logprior[k]) + sigma_logprior
  accepted <- FALSE
  if (is.finite(logpost)) {
    u <- oracle_draw_uniform()
    a <- (logpost - st$logpost[k]) * itemp
    if (!is.na(a) && a > log(u)) {
      st$log_sigma2[k] <- theta
      st$t_log_const[k] <- constants$t_log_const
      st$t_inv_nu_sigma2[k] <- constants$t_inv_nu_sigma2
      st$loglik[k] <- loglik
      st$sigma_logprior[k] <- sigma_logprior
      st$logpost[k] <- logpost
      accepted <- TRUE
    }
  }
  if (st$t <= cfg$burn_in) {
    st$sigma_batch_attempts[k] <- st$sigma_batch_attempts[k] + 1
    if (accepted) st$sigma_batch_accepts[k] <- st$sigma_batch_accepts[k] + 1
  } else {
    st$sigma_attempts[k] <- st$sigma_attempts[k] + 1
    if (accepted) st$sigma_accepts[k] <- st$sigma_accepts[k] + 1
  }
  invisible(st)
}

oracle_adapt_scale_steps <- function(st, cfg) {
  for (k in seq_len(cfg$K)) {
    rate <- if (st$sigma_batch_attempts[k] > 0) {
      st$sigma_batch_accepts[k] / st$sigma_batch_attempts[k]
    } else {
      0
    }
    d <- min(0.5, max(rate - 0.44, -0.5))
    st$sigma_step[k] <- exp(d) * st$sigma_step[k]
    st$sigma_batch_attempts[k] <- 0
    st$sigma_batch_accepts[k] <- 0
  }
  invisible(st)
}


# -----------------------------------------------------------------------------
# Moves between twins
# -----------------------------------------------------------------------------

# Pairs of columns (a < b, in increasing order) whose correlation exceeds the
# threshold in magnitude, with its sign and the ratio of the columns' centred
# norms; the p most correlated when there are more (earlier pairs first on
# ties). None without a threshold. Sums are plain double sums in row order.
oracle_find_twin_pairs <- function(X, threshold) {
  none <- list(a = integer(0), b = integer(0), sign = numeric(0), ratio = numeric(0))
  p <- ncol(X)
  n <- nrow(X)
  if (is.null(threshold) || p < 2 || n < 2) return(none)
  mean <- numeric(p)
  norm <- numeric(p)
  for (j in seq_len(p)) {
    total <- 0
    for (i in seq_len(n)) total <- total + X[i, j]
    mean[j] <- total / n
    squares <- 0
    for (i in seq_len(n)) squares <- squares + (X[i, j] - mean[j]) * (X[i, j] - mean[j])
    norm[j] <- sqrt(squares)
  }
  found <- list()
  for (a in seq_len(p - 1L)) {
    for (b in (a + 1L):p) {
      r <- 0
      if (norm[a] > 0 && norm[b] > 0) {
        products <- 0
        for (i in seq_len(n)) products <- products + (X[i, a] - mean[a]) * (X[i, b] - mean[b])
        r <- (products / norm[a]) / norm[b]
      }
      if (abs(r) > threshold) {
        found[[length(found) + 1L]] <- list(a = a, b = b, sign = if (r > 0) 1 else -1,
                                            ratio = norm[b] / norm[a], strength = abs(r))
      }
    }
  }
  if (!length(found)) return(none)
  if (length(found) > p) {
    strength <- vapply(found, `[[`, 0, "strength")
    found <- found[sort(order(-strength, seq_along(found))[seq_len(p)])]
  }
  list(a = vapply(found, `[[`, 0L, "a"), b = vapply(found, `[[`, 0L, "b"),
       sign = vapply(found, `[[`, 0, "sign"), ratio = vapply(found, `[[`, 0, "ratio"))
}

# What chain k's caches would become with coefficients a and b at new_a and
# new_b: residuals (r - x_a delta_a) - x_b delta_b; changes nothing.
oracle_evaluate_pair_change <- function(st, cfg, k, a, b, new_a, new_b) {
  rows <- seq_len(cfg$n)
  delta_a <- new_a - st$beta[k, a]
  delta_b <- new_b - st$beta[k, b]
  resid <- (st$resid[rows, k] - cfg$X[rows, a] * delta_a) - cfg$X[rows, b] * delta_b
  prior_a <- oracle_coef_log_prior(new_a, cfg)
  prior_b <- oracle_coef_log_prior(new_b, cfg)
  logprior <- (((st$logprior[k] - st$coef_logprior[k, a]) + prior_a) -
                 st$coef_logprior[k, b]) + prior_b
  loglik <- oracle_loglik_sum(resid, cfg)
  logpost <- loglik + logprior
  if (isTRUE(cfg$learn_sigma2)) logpost <- logpost + st$sigma_logprior[k]
  list(resid = resid, loglik = loglik, prior_a = prior_a, prior_b = prior_b,
       logprior = logprior, logpost = logpost)
}

# Tempered Metropolis test of the pair change; a uniform only when the
# proposed log posterior is finite. Returns whether it was accepted.
oracle_try_pair_change <- function(st, cfg, k, a, b, new_a, new_b) {
  prop <- oracle_evaluate_pair_change(st, cfg, k, a, b, new_a, new_b)
  if (!is.finite(prop$logpost)) return(FALSE)
  u <- oracle_draw_uniform()
  ratio <- (prop$logpost - st$logpost[k]) * cfg$inverse_temperatures[k]
  if (is.na(ratio) || !(ratio > log(u))) return(FALSE)
  st$beta[k, a] <- new_a
  st$beta[k, b] <- new_b
  st$resid[seq_len(cfg$n), k] <- prop$resid
  st$loglik[k] <- prop$loglik
  st$coef_logprior[k, a] <- prop$prior_a
  st$coef_logprior[k, b] <- prop$prior_b
  st$logprior[k] <- prop$logprior
  st$logpost[k] <- prop$logpost
  TRUE
}

# Every pair in turn: the exchange (b_a, b_b) -> (s c b_b, s b_a / c), then a
# shift (d, -s d / c) along the ridge, d normal of sd
# tau / sqrt(inverse temperature).
oracle_update_twins <- function(st, cfg, k) {
  counted <- st$t > cfg$burn_in
  pairs <- cfg$twin_pairs
  for (q in seq_along(pairs$a)) {
    a <- pairs$a[q]
    b <- pairs$b[q]
    s <- pairs$sign[q]
    c <- pairs$ratio[q]
    swapped <- oracle_try_pair_change(st, cfg, k, a, b, (s * c) * st$beta[k, b],
                                      (s * st$beta[k, a]) / c)
    if (counted) {
      st$twin_attempts[k] <- st$twin_attempts[k] + 1
      if (swapped) st$twin_accepts[k] <- st$twin_accepts[k] + 1
    }
    shift <- oracle_draw_normal(cfg$tau / sqrt(cfg$inverse_temperatures[k]))
    moved <- oracle_try_pair_change(st, cfg, k, a, b, st$beta[k, a] + shift,
                                    st$beta[k, b] - (s * shift) / c)
    if (counted) {
      st$ridge_attempts[k] <- st$ridge_attempts[k] + 1
      if (moved) st$ridge_accepts[k] <- st$ridge_accepts[k] + 1
    }
  }
  invisible(st)
}

oracle_summarise_twins <- function(st, cfg, res, r) {
  for (k in seq_len(cfg$K)) {
    res$twin_acceptance[r, k] <- oracle_rate_or_na(st$twin_accepts[k], st$twin_attempts[k])
    res$ridge_acceptance[r, k] <- oracle_rate_or_na(st$ridge_accepts[k], st$ridge_attempts[k])
  }
  invisible(res)
}