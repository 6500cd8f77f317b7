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

# This file transcribes src/sampler/driver.* (the chains' starting jitter and the
# run loop), with the configuration and the result list of one call.

# Without run starts, every chain starts from beta_init; every chain but the
# first one of the fit's first run is then jittered: p uniforms decide
# inclusion (level q > u), then one normal(0, tau) per included coefficient,
# then one normal(0, spike_sd) per excluded one, both in increasing j. With
# run starts, chain 1 starts at column r and chains 2..K in turn there plus
# one normal(0, spike_sd) per coefficient, in increasing j. r is the run's
# place among all total_runs runs of the fit.
oracle_initialise_chains <- function(st, cfg, r) {
  if (!is.null(cfg$run_starts)) return(oracle_start_at_run_start(st, cfg, r))
  p <- cfg$p
  K <- cfg$K
  for (k in seq_len(K)) {
    for (j in seq_len(p)) {
      st$beta[k, j] <- cfg$beta_init[j]
    }
  }
  for (k in seq_len(K)) {
    if (r == 1L && k == 1L) next
    inclusion_level <- max((k - 1) / K, (r - 1) / cfg$total_runs)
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

oracle_start_at_run_start <- function(st, cfg, r) {
  start <- cfg$run_starts[, r]
  st$beta[1, ] <- start
  for (k in seq_len(cfg$K)[-1]) {
    for (j in seq_len(cfg$p)) {
      st$beta[k, j] <- oracle_draw_normal(cfg$spike_sd) + start[j]
    }
  }
  invisible(st)
}

# Same arguments, same result and same generator consumption as the compiled
# routine. Inputs that the compiled routine rejects up front (thin < 1,
# swap_every == 0, n_temps < 1, n_runs < 0, negative burn_in or n_saved, NA
# counts, mismatched sizes) are not handled here.
# With `record_coefficients` the result gains `beta_draws`, chain 1's
# coefficients at every recording, as the package's own routine returns them
# with that option; with `adaptive_scan`, `visit_probabilities` (runs x p).
# `first_run` and `total_runs` place the call's runs among the fit's, and `run_starts` (p x total_runs) is that option of the routine;
# the other options likewise add what the routine adds. Each move is on by its
# own switch, as in the routine (`twin_moves`, `learn_inclusion`, ...); the
# routine rejects a move's parameters without it, so they are not checked here.
oracle_mom_pt <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                          nu, sigma2, spike_sd, tau, prior_inclusion,
                          n_iter, burn_in, thin, n_runs, n_temps,
                          large_jump_prob, swap_every,
                          t_log_const = c_t_log_const(nu, sigma2),
                          record_coefficients = FALSE,
                          twin_moves = FALSE,
                          twin_threshold = NULL, twin_search_columns = Inf,
                          twins_when_out = FALSE,
                          learn_sigma2 = FALSE, sigma_floor = 0, sigma_scale = 1,
                          first_run = 0L, total_runs = n_runs, run_starts = NULL,
                          informed_jumps = FALSE,
                          learn_inclusion = FALSE,
                          inclusion_prior_a = NULL, inclusion_prior_b = NULL,
                          predictor_swaps = 0L, adaptive_scan = FALSE,
                          learn_nu = FALSE, nu_prior_shape = 2, nu_prior_rate = 0.1,
                          temper_likelihood = FALSE, learn_intercept = FALSE,
                          pair_swaps = 0L,
                          model_moves = 0L,
                          model_move_candidates = 0L,
                          intercept_prior_sd = 1000) {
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
  cfg$first_run <- as.integer(first_run)
  cfg$total_runs <- as.integer(total_runs)
  if (!is.null(run_starts)) cfg$run_starts <- matrix(as.double(run_starts), nrow(run_starts))
  cfg$learn_sigma2 <- learn_sigma2
  cfg$sigma_floor_sq <- sigma_floor * sigma_floor
  cfg$sigma_inv_scale_sq <- 1 / (sigma_scale * sigma_scale)
  if (learn_sigma2 || learn_nu) cfg$t_lgamma_diff <- c_t_lgamma_diff(cfg$nu)
  cfg$learn_nu <- learn_nu
  cfg$nu_prior_shape <- nu_prior_shape
  cfg$nu_prior_rate <- nu_prior_rate
  cfg$twins_when_out <- twins_when_out
  cfg$temper_likelihood <- temper_likelihood
  cfg$learn_intercept <- learn_intercept
  cfg$intercept_prior_sd <- intercept_prior_sd
  cfg$intercept_log_norm <- -ORACLE_MOM_LOG_CONST + log(intercept_prior_sd)
  cfg$twin_moves <- twin_moves
  if (twin_moves) cfg$twin_pairs <- oracle_find_twin_pairs(X, twin_threshold, as.double(y), twin_search_columns)
  cfg$learn_inclusion <- learn_inclusion
  cfg$inclusion_prior_a <- inclusion_prior_a
  cfg$inclusion_prior_b <- inclusion_prior_b

  # Sizes and derived constants (no draw).
  cfg$p <- length(cfg$beta_init)
  cfg$n <- length(cfg$y)
  cfg$t_exponent <- (1 + cfg$nu) * 0.5
  cfg$t_inv_nu_sigma2 <- 1 / (cfg$nu * cfg$sigma2)
  # 32-bit integer division truncating toward zero.
  cfg$n_saved <- as.integer(trunc((cfg$n_iter - cfg$burn_in) / cfg$thin))
  cfg$t_log_const <- as.double(t_log_const)
  # Normal errors (nu = Inf): the normal density's constants in the same places.
  cfg$normal_errors <- is.infinite(cfg$nu) && cfg$nu > 0
  if (cfg$normal_errors) {
    cfg$t_exponent <- 1
    cfg$t_inv_nu_sigma2 <- 0.5 / cfg$sigma2
    cfg$t_log_const <- ORACLE_MOM_LOG_CONST - 0.5 * log(cfg$sigma2)
  }
  cfg$informed_jumps <- informed_jumps
  cfg$predictor_swaps <- as.integer(predictor_swaps)
  cfg$pair_swaps <- as.integer(pair_swaps)
  cfg$model_moves <- as.integer(model_moves)
  cfg$model_move_candidates <- as.integer(model_move_candidates)
  cfg$adaptive_scan <- adaptive_scan
  cfg$weight_scale <- (cfg$nu + 1.0) / cfg$nu
  # Columns at least half zeros, whose informed sums skip the zero rows.
  cfg$sparse_column <- vapply(seq_len(ncol(X)), function(j) {
    zeros <- sum(X[, j] == 0)
    zeros > 0 && 2 * zeros >= nrow(X)
  }, logical(1))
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
  res$inclusion_draws <- vector("list", R)
  res$inclusion_acceptance <- matrix(0, nrow = R, ncol = K)
  res$predictor_swap_acceptance <- matrix(0, nrow = R, ncol = K)
  res$visit_probabilities <- matrix(0, nrow = R, ncol = p)
  res$nu_draws <- vector("list", R)
  res$nu_acceptance <- matrix(0, nrow = R, ncol = K)
  res$intercept_draws <- vector("list", R)
  res$intercept_acceptance <- matrix(0, nrow = R, ncol = K)
  res$pair_swap_acceptance <- matrix(0, nrow = R, ncol = K)
  for (rate in ORACLE_MODEL_MOVE_RATES) res[[rate]] <- matrix(0, nrow = R, ncol = K)

  for (r in seq_len(R)) {
    st <- new.env(parent = emptyenv())
    st$beta <- matrix(0, nrow = K, ncol = p)
    oracle_initialise_chains(st, cfg, cfg$first_run + r)

    st$resid <- matrix(0, nrow = n, ncol = K)
    st$coef_logprior <- matrix(0, nrow = K, ncol = p)
    st$loglik <- numeric(K)
    st$logprior <- numeric(K)
    st$logpost <- numeric(K)
    oracle_init_chain_caches(st, cfg)
    if (cfg$learn_sigma2) oracle_init_scales(st, cfg)
    if (cfg$learn_inclusion) oracle_init_inclusion(st, cfg)
    if (cfg$learn_nu) oracle_init_nu(st, cfg)
    if (cfg$learn_intercept) oracle_init_intercept(st, cfg)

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
    if (cfg$learn_inclusion) st$inclusion_step <- rep(oracle_initial_inclusion_step(cfg), K)
    st$inclusion_accepts <- numeric(K)
    st$inclusion_attempts <- numeric(K)
    st$inclusion_batch_accepts <- numeric(K)
    st$inclusion_batch_attempts <- numeric(K)
    st$inclusion_draws <- numeric(cfg$n_saved)
    st$predictor_swap_accepts <- numeric(K)
    st$predictor_swap_attempts <- numeric(K)
    st$pair_swap_accepts <- numeric(K)
    st$pair_swap_attempts <- numeric(K)
    # per chain and kind: add, delete, swap, pair swap
    st$model_move_accepts <- matrix(0, nrow = K, ncol = 4)
    st$model_move_attempts <- matrix(0, nrow = K, ncol = 4)
    st$nu_step <- rep(ORACLE_NU_INITIAL_STEP, K)
    st$nu_accepts <- numeric(K)
    st$nu_attempts <- numeric(K)
    st$nu_batch_accepts <- numeric(K)
    st$nu_batch_attempts <- numeric(K)
    st$nu_draws <- numeric(cfg$n_saved)
    oracle_reset_scan(st, cfg)

    if (cfg$n_iter >= 1L) {
      for (t in seq_len(cfg$n_iter)) {
        st$t <- t
        # sweep: one coordinate order per chain, then its updates in order
        for (k in seq_len(K)) {
          perm <- oracle_coordinate_order(sample_int_fn, p)
          # the chain's own error scale, nu and inclusion odds, when learnt
          call_cfg <- cfg
          if (cfg$learn_sigma2 || cfg$learn_nu) cfg <- oracle_chain_cfg(call_cfg, st, k)
          if (cfg$learn_inclusion) cfg <- oracle_chain_inclusion_cfg(cfg, st, k)
          for (pos in seq_len(p)) {
            if (oracle_visits(st, cfg, perm[pos])) oracle_update_coordinate(st, cfg, k, perm[pos])
          }
          if (cfg$twin_moves) oracle_update_twins(st, cfg, k)
          if (cfg$predictor_swaps > 0L) oracle_update_swaps(st, cfg, k)
          if (cfg$learn_intercept) oracle_update_intercept(st, cfg, k)
          if (cfg$pair_swaps > 0L) oracle_update_pair_swaps(st, cfg, k)
          if (cfg$model_moves > 0L) oracle_update_model_moves(st, cfg, k)
          # the hyperparameter moves: the scale's terms at the chain's own nu
          cfg <- call_cfg
          if (cfg$learn_nu) cfg <- oracle_chain_tail_cfg(call_cfg, st, k)
          if (cfg$learn_sigma2) oracle_update_scale(st, cfg, k)
          if (cfg$learn_inclusion) oracle_update_inclusion(st, cfg, k)
          if (cfg$learn_nu) oracle_update_nu(st, cfg, k)
          cfg <- call_cfg
        }
        # burn-in adaptation every 50 iterations
        if (t <= cfg$burn_in && t %% 50L == 0L) {
          oracle_adapt_proposal_scales(st, cfg)
          if (cfg$learn_sigma2) oracle_adapt_random_walk_steps(st, "sigma")
          if (cfg$learn_inclusion) oracle_adapt_random_walk_steps(st, "inclusion")
          if (cfg$learn_nu) oracle_adapt_random_walk_steps(st, "nu")
          if (cfg$learn_intercept) oracle_adapt_random_walk_steps(st, "intercept")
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
        # the adaptive scan learns from chain 1 during burn-in
        if (adaptive_scan && t <= cfg$burn_in) oracle_learn_visit_probabilities(st, cfg, t)
        # recording after burn-in, every `thin` iterations
        if (t > cfg$burn_in && (t - cfg$burn_in) %% cfg$thin == 0L) {
          oracle_record_draw(st, cfg)
        }
      }
    }

    res$pip_draws[[r]] <- st$run_draws
    res$beta_draws[[r]] <- st$coefficient_draws
    res$sigma2_draws[[r]] <- st$sigma2_draws
    res$inclusion_draws[[r]] <- st$inclusion_draws
    res$visit_probabilities[r, ] <- st$visit
    res$nu_draws[[r]] <- st$nu_draws
    if (cfg$learn_intercept) {
      res$intercept_draws[[r]] <- st$intercept_draws
      oracle_summarise_intercept(st, cfg, res, r)
    }
    oracle_summarise_run(st, cfg, res, r)
    oracle_summarise_twins(st, cfg, res, r)
    oracle_summarise_swaps(st, cfg, res, r)
    oracle_summarise_nu(st, cfg, res, r)
    oracle_summarise_pair_swaps(st, cfg, res, r)
    oracle_summarise_model_moves(st, cfg, res, r)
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
  if (adaptive_scan) out$visit_probabilities <- res$visit_probabilities
  if (learn_sigma2) {
    out$sigma2_draws <- res$sigma2_draws
    out$sigma2_acceptance <- res$sigma2_acceptance
  }
  if (twin_moves) {
    out$twin_pairs <- matrix(c(cfg$twin_pairs$a, cfg$twin_pairs$b), ncol = 2)
    out$twin_acceptance <- res$twin_acceptance
    out$ridge_acceptance <- res$ridge_acceptance
  }
  if (cfg$learn_inclusion) {
    out$prior_inclusion_draws <- res$inclusion_draws
    out$prior_inclusion_acceptance <- res$inclusion_acceptance
  }
  if (cfg$predictor_swaps > 0L) out$predictor_swap_acceptance <- res$predictor_swap_acceptance
  if (learn_nu) {
    out$nu_draws <- res$nu_draws
    out$nu_acceptance <- res$nu_acceptance
  }
  if (learn_intercept) {
    out$intercept_draws <- res$intercept_draws
    out$intercept_acceptance <- res$intercept_acceptance
  }
  if (cfg$pair_swaps > 0L) out$pair_swap_acceptance <- res$pair_swap_acceptance
  if (cfg$model_moves > 0L) {
    for (rate in ORACLE_MODEL_MOVE_RATES) out[[rate]] <- res[[rate]]
  }
  out
}
