# What a fit warns about when it returns: runs that still disagree at the
# longest run length the doubling may use, and a fit that explains the noise
# (an error scale at its floor, or all the variance from at least as many
# predictors as observations).

warn_about_fit <- function(fit) {
  warn_if_runs_disagree(fit)
  warn_if_fitting_noise(fit)
}

# With the run length chosen by doubling, the doubling stopped at max_iter
# while the runs still disagree. The advice follows what was measured on
# riboflavin (n = 71, p = 4088): there the runs settle on different sets of
# genes that fit about equally well, tempered chains from the first pass
# brought them closest and more large jumps set them further apart.
warn_if_runs_disagree <- function(fit) {
  if (!isTRUE(fit$settings$auto_length)) return(invisible())
  disagreeing <- disagreeing_coefficients(fit)
  if (!length(disagreeing)) return(invisible())
  advice <- if (length(fit$inclusion) >= fit$nobs) {
    "With at least as many predictors as observations the runs can settle on different sets of predictors that fit about equally well: raise `max_iter` and give every pass tempered chains (`n_temps = 2` or more)" # nolint: line_length_linter.
  } else {
    "Raise `max_iter`, add chains (`n_temps`, or `inverse_temperatures = \"auto\"`) or raise `large_jump_prob`" # nolint: line_length_linter.
  }
  warn_tevka(
    "The runs still disagree, after %d iterations each (the longest `max_iter` allows), on the inclusion probability of %s: the sampler has not converged there. %s; summary() shows each run's probabilities.", # nolint: line_length_linter.
    fit$settings$n_iter, quote_some_names(disagreeing), advice)
}

# A learnt error scale whose posterior median is below `near` times its
# floor, or, with at least as many predictors as observations, a posterior
# mean fit whose in-sample R^2 exceeds `r2`: the signs of a fit that the
# spikes of the predictors that are out make together, as a ridge regression
# would, rather than of a sparse answer.
warn_if_fitting_noise <- function(fit, near = 2, r2 = 0.99) {
  s <- fit$settings
  found <- character(0)
  if (isTRUE(s$learn_sigma2) && s$sigma_floor > 0) {
    sigma <- stats::median(sqrt(unlist(fit$draws$sigma2_draws)))
    if (sigma < near * s$sigma_floor) {
      found <- sprintf("the learnt error scale (posterior median %s) sits near its floor (%s)",
                       format(signif(sigma * fit$scaling$y_scale, 3)),
                       format(signif(s$sigma_floor * fit$scaling$y_scale, 3)))
    }
  }
  p <- length(fit$inclusion)
  if (p >= fit$nobs) {
    y <- fit$fitted.values + fit$residuals
    explained <- 1 - sum(fit$residuals^2) / sum((y - mean(y))^2)
    if (explained > r2) {
      found <- c(found, sprintf(
        "the posterior mean fit explains %s%% of the variance of the response with %d predictors for %d observations", # nolint: line_length_linter.
        format(signif(100 * explained, 4)), p, fit$nobs))
    }
  }
  if (!length(found)) return(invisible())
  warn_tevka(
    "The fit may be fitting the noise: %s. The predictors that are out can fit the data between them when their spikes are wide and there are many of them. Try a smaller `spike_sd`, a sparser `prior_inclusion` such as `beta_binomial(1, ncol(x))`, or a fixed `sigma2`.", # nolint: line_length_linter.
    paste(found, collapse = ", and "))
}
