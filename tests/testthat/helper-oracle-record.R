# Transcription of src/sampler/record.*: recording chain 1 and the end-of-run
# summaries.

# Record the first chain into the next row of the run's draw matrix, under
# its own inclusion probability. When coefficients are recorded, its
# coefficients go into the next row of the run's coefficient matrix too.
oracle_record_draw <- function(st, cfg) {
  row <- st$saved_count + 1
  prior_cfg <- if (isTRUE(cfg$learn_inclusion)) oracle_chain_inclusion_cfg(cfg, st, 1L) else cfg
  for (j in seq_len(cfg$p)) {
    b <- st$beta[1, j]
    st$run_draws[row, j] <- oracle_inclusion_probability(b, prior_cfg)
    st$beta_sums[j] <- st$beta_sums[j] + b
  }
  if (cfg$record_coefficients) st$coefficient_draws[row, ] <- st$beta[1, ]
  if (isTRUE(cfg$learn_sigma2)) st$sigma2_draws[row] <- exp(st$log_sigma2[1])
  if (isTRUE(cfg$learn_inclusion)) st$inclusion_draws[row] <- exp(st$log_w[1])
  if (isTRUE(cfg$learn_nu)) st$nu_draws[row] <- st$nu[1]
  if (isTRUE(cfg$learn_intercept)) st$intercept_draws[row] <- st$intercept[1]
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
  if (isTRUE(cfg$learn_inclusion)) {
    for (k in seq_len(cfg$K)) {
      res$inclusion_acceptance[r, k] <-
        oracle_rate_or_na(st$inclusion_accepts[k], st$inclusion_attempts[k])
    }
  }
  invisible(res)
}
