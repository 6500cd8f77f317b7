# Transcription of src/sampler/chain_state.*: each chain's caches at the start of
# a run, and the evaluation and commit of a coordinate change and of a pair change
# (the inclusion probability's and the degrees of freedom's evaluations are in
# helper-oracle-inclusion.R and helper-oracle-degrees_of_freedom.R).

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
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, logprior)
  list(new_value = new_value, delta = delta, loglik = loglik,
       coef_logprior = coef_logprior, logprior = logprior, logpost = logpost)
}

# The log posterior from its parts: the error scale's prior when it is learnt,
# then the inclusion probability's when it is, then the degrees of freedom's.
oracle_chain_logpost <- function(st, cfg, k, loglik, logprior,
                                 sigma_logprior = st$sigma_logprior[k],
                                 inclusion_logprior = st$inclusion_logprior[k],
                                 nu_logprior = st$nu_logprior[k],
                                 intercept_logprior = st$intercept_logprior[k]) {
  logpost <- loglik + logprior
  if (isTRUE(cfg$learn_sigma2)) logpost <- logpost + sigma_logprior
  if (isTRUE(cfg$learn_inclusion)) logpost <- logpost + inclusion_logprior
  if (isTRUE(cfg$learn_nu)) logpost <- logpost + nu_logprior
  if (isTRUE(cfg$learn_intercept)) logpost <- logpost + intercept_logprior
  logpost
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

# Every chain starts a run at the call's inclusion probability, and its log
# posterior gains that probability's prior (after the scale's).
oracle_init_inclusion <- function(st, cfg) {
  st$log_w <- rep(cfg$log_w, cfg$K)
  st$log1p_neg_w <- rep(cfg$log1p_neg_w, cfg$K)
  st$logit_w <- rep(cfg$log_w - cfg$log1p_neg_w, cfg$K)
  st$inclusion_logprior <- rep(oracle_inclusion_log_prior(
    list(log_w = cfg$log_w, log1p_neg_w = cfg$log1p_neg_w), cfg), cfg$K)
  st$logpost <- st$logpost + st$inclusion_logprior
  invisible(st)
}

# cfg with chain k's inclusion odds.
oracle_chain_inclusion_cfg <- function(cfg, st, k) {
  cfg$log_w <- st$log_w[k]
  cfg$log1p_neg_w <- st$log1p_neg_w[k]
  cfg
}

# Every chain starts a run at the call's nu, and its log posterior gains the
# prior of log(nu - 1) (after the other hyperparameters'). With the scale
# fixed, the chains' term constants start here too.
oracle_init_nu <- function(st, cfg) {
  K <- cfg$K
  if (!cfg$learn_sigma2) {
    st$t_log_const <- rep(cfg$t_log_const, K)
    st$t_inv_nu_sigma2 <- rep(cfg$t_inv_nu_sigma2, K)
  }
  st$nu <- rep(cfg$nu, K)
  st$t_exponent <- rep(cfg$t_exponent, K)
  st$t_lgamma_diff <- rep(cfg$t_lgamma_diff, K)
  st$weight_scale <- rep(cfg$weight_scale, K)
  st$log_nu_excess <- rep(log(cfg$nu - 1), K)
  st$nu_logprior <- rep(oracle_nu_log_prior(log(cfg$nu - 1), cfg$nu, cfg), K)
  st$logpost <- st$logpost + st$nu_logprior
  invisible(st)
}

# cfg with chain k's Student-t constants (and its nu's, when learnt).
oracle_chain_cfg <- function(cfg, st, k) {
  cfg$t_log_const <- st$t_log_const[k]
  cfg$t_inv_nu_sigma2 <- st$t_inv_nu_sigma2[k]
  if (isTRUE(cfg$learn_nu)) cfg <- oracle_chain_tail_cfg(cfg, st, k)
  cfg
}

# cfg with the constants of chain k's nu.
oracle_chain_tail_cfg <- function(cfg, st, k) {
  cfg$nu <- st$nu[k]
  cfg$t_exponent <- st$t_exponent[k]
  cfg$t_lgamma_diff <- st$t_lgamma_diff[k]
  cfg$weight_scale <- st$weight_scale[k]
  cfg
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
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, logprior)
  list(new_a = new_a, new_b = new_b, resid = resid, loglik = loglik, prior_a = prior_a,
       prior_b = prior_b, logprior = logprior, logpost = logpost)
}

# Write an accepted pair change: the evaluation's residuals and terms.
oracle_commit_pair_change <- function(st, k, a, b, prop) {
  st$beta[k, a] <- prop$new_a
  st$beta[k, b] <- prop$new_b
  st$resid[seq_along(prop$resid), k] <- prop$resid
  st$loglik[k] <- prop$loglik
  st$coef_logprior[k, a] <- prop$prior_a
  st$coef_logprior[k, b] <- prop$prior_b
  st$logprior[k] <- prop$logprior
  st$logpost[k] <- prop$logpost
  invisible(st)
}

# What chain k's caches would become with coefficients columns[q] at
# new_values[q] (a pair swap: the pair that leaves, then the pair that comes
# in): residuals (base - x_c delta_c) - x_d delta_d from the leaving pair's
# residuals `base`, the log prior changed column by column in that order;
# changes nothing.
oracle_evaluate_pair_swap <- function(st, cfg, k, columns, new_values, base) {
  rows <- seq_len(cfg$n)
  delta_c <- new_values[3] - st$beta[k, columns[3]]
  delta_d <- new_values[4] - st$beta[k, columns[4]]
  resid <- (base - cfg$X[rows, columns[3]] * delta_c) - cfg$X[rows, columns[4]] * delta_d
  loglik <- oracle_loglik_sum(resid, cfg)
  logprior <- st$logprior[k]
  coef_logprior <- numeric(4)
  for (q in 1:4) {
    coef_logprior[q] <- oracle_coef_log_prior(new_values[q], cfg)
    logprior <- (logprior - st$coef_logprior[k, columns[q]]) + coef_logprior[q]
  }
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, logprior)
  list(columns = columns, new_values = new_values, resid = resid, loglik = loglik,
       coef_logprior = coef_logprior, logprior = logprior, logpost = logpost)
}

oracle_commit_pair_swap <- function(st, k, prop) {
  st$beta[k, prop$columns] <- prop$new_values
  st$coef_logprior[k, prop$columns] <- prop$coef_logprior
  st$resid[seq_along(prop$resid), k] <- prop$resid
  st$loglik[k] <- prop$loglik
  st$logprior[k] <- prop$logprior
  st$logpost[k] <- prop$logpost
  invisible(st)
}

# What chain k's caches would become with coefficients columns[q] at
# new_values[q] (a model move): residuals resid - x_c delta_c subtracted column
# by column in the order given, the log prior changed in the same order;
# changes nothing.
oracle_evaluate_block_change <- function(st, cfg, k, columns, new_values) {
  rows <- seq_len(cfg$n)
  resid <- st$resid[rows, k]
  logprior <- st$logprior[k]
  coef_logprior <- numeric(length(columns))
  for (q in seq_along(columns)) {
    delta <- new_values[q] - st$beta[k, columns[q]]
    resid <- resid - cfg$X[rows, columns[q]] * delta
    coef_logprior[q] <- oracle_coef_log_prior(new_values[q], cfg)
    logprior <- (logprior - st$coef_logprior[k, columns[q]]) + coef_logprior[q]
  }
  loglik <- oracle_loglik_sum(resid, cfg)
  logpost <- oracle_chain_logpost(st, cfg, k, loglik, logprior)
  list(columns = columns, new_values = new_values, resid = resid, loglik = loglik,
       coef_logprior = coef_logprior, logprior = logprior, logpost = logpost)
}

oracle_commit_block_change <- function(st, k, prop) {
  st$beta[k, prop$columns] <- prop$new_values
  st$coef_logprior[k, prop$columns] <- prop$coef_logprior
  st$resid[seq_along(prop$resid), k] <- prop$resid
  st$loglik[k] <- prop$loglik
  st$logprior[k] <- prop$logprior
  st$logpost[k] <- prop$logpost
  invisible(st)
}
