# What a fit warns about when it returns: runs that still disagree at the
# longest run length the doubling may use, and a fit that explains the noise
# (an error scale at its floor, or, with at least as many predictors as
# observations, most of their degrees of freedom spent).

warn_about_fit <- function(fit) {
  warn_if_runs_disagree(fit)
  warn_if_fitting_noise(fit)
}

# With the run length chosen by doubling, the doubling stopped at max_iter
# while the runs still disagree (the fit's verdict, convergence.R).
warn_if_runs_disagree <- function(fit) {
  verdict <- fit$convergence
  if (!verdict$auto_length || verdict$status != "disagree") return(invisible())
  warn_tevka(
    "tevka_warning_disagreement",
    "The runs still disagree, after %d iterations each (the longest `max_iter` allows), on the inclusion probability of %s: the sampler has not converged there.%s %s; summary() shows each run's probabilities for them.", # nolint: line_length_linter.
    verdict$n_iter, quote_some_names(verdict$disagreeing),
    length_to_agree_sentence(fit, verdict$disagreeing),
    disagreement_advice(length(fit$inclusion), fit$nobs, TRUE))
}

# Runs are taken to agree once no inclusion probability spreads over more
# than `spread` between them, which at the runs' Monte Carlo error sd s
# happens on average when s times the mean range of that many standard
# normal draws is `spread`. Monte Carlo variance shrinks as 1 / draws, so
# runs whose largest variance between them is v after m recorded iterations
# need about m v / s^2 of them, after the same burn-in. It assumes the runs
# are slow; runs that stay in different sets of predictors need more.
iterations_to_agree <- function(fit, disagreeing, spread = 0.1) {
  by_run <- fit$inclusion_by_run[, disagreeing, drop = FALSE]
  target_sd <- spread / mean_normal_range(nrow(by_run))
  s <- fit$settings
  s$burn_in + (s$n_iter - s$burn_in) * max(apply(by_run, 2, stats::var)) / target_sd^2
}

# The mean range of `runs` independent standard normal draws.
mean_normal_range <- function(runs) {
  stats::integrate(function(x) 1 - stats::pnorm(x)^runs - stats::pnorm(x, lower.tail = FALSE)^runs,
                   -Inf, Inf)$value
}

# The warning's sentence on how long agreement would take, to one figure as
# the run-to-run variances it rests on are themselves rough; "" when that is
# no longer than the runs already are.
length_to_agree_sentence <- function(fit, disagreeing) {
  needed <- iterations_to_agree(fit, disagreeing)
  rounded <- signif(needed, 1)
  n_iter <- fit$settings$n_iter
  if (!isTRUE(rounded > n_iter)) return("")
  times <- signif(needed / n_iter, 1)
  sprintf(" If their spread shrank only as Monte Carlo error does (as 1 / sqrt(iterations)), runs this far apart would need of the order of %s iterations each%s before the largest spread averaged 0.1; more if they stay in different sets of predictors.", # nolint: line_length_linter.
          format(rounded, big.mark = ",", scientific = FALSE),
          if (times > 1) sprintf(" (%s times these)", format(times)) else "")
}

# A learnt error scale whose posterior median is below `near` times its
# floor, or, with at least as many predictors as observations, a fit that
# spends more than `share` of the observations' degrees of freedom: the
# posterior mean model size plus what the spikes of the predictors that are
# out fit between them at the posterior median error variance
# (spike_degrees_of_freedom()). Both are what a fit made by the spikes
# together, as a ridge regression would, looks like; a sparse answer that
# merely fits well in sample (spectra whose few wavelengths explain 99% of
# the response) is neither.
warn_if_fitting_noise <- function(fit, near = 2, share = 0.5) {
  s <- fit$settings
  found <- character(0)
  sigma2 <- if (isTRUE(s$learn_sigma2)) stats::median(unlist(fit$draws$sigma2_draws)) else
    s$sigma2
  if (isTRUE(s$learn_sigma2) && s$sigma_floor > 0 && sqrt(sigma2) < near * s$sigma_floor) {
    found <- sprintf("the learnt error scale (posterior median %s) sits near its floor (%s)",
                     format(signif(sqrt(sigma2) * fit$scaling$y_scale, 3)),
                     format(signif(s$sigma_floor * fit$scaling$y_scale, 3)))
  }
  p <- length(fit$inclusion)
  if (p >= fit$nobs) {
    spikes <- spike_degrees_of_freedom(fit$scaling$design_eigenvalues, s$spike_sd, sigma2)
    used <- sum(fit$inclusion) + spikes
    if (used > share * fit$nobs) {
      found <- c(found, sprintf(
        "with %d predictors for %d observations it spends %s of their degrees of freedom (%s in the model, %s for the spikes of those out)", # nolint: line_length_linter.
        p, fit$nobs, format(signif(used, 3)), format(signif(sum(fit$inclusion), 3)),
        format(signif(spikes, 3))))
    }
  }
  if (!length(found)) return(invisible())
  warn_tevka(
    "tevka_warning_overfit",
    "The fit may be fitting the noise: %s. The predictors that are out can fit the data between them when their spikes are wide and there are many of them. Try a smaller `spike_sd`, a sparser `prior_inclusion` such as `beta_binomial(1, ncol(x))`, or a fixed `sigma2`.", # nolint: line_length_linter.
    paste(found, collapse = ", and "))
}
