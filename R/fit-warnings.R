# What a fit warns about when it returns: runs that still disagree at the
# longest run length the doubling may use, and a fit that explains the noise
# (an error scale at its floor, or all the variance from at least as many
# predictors as observations).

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
    y <- modelled_response(fit)
    explained <- 1 - sum(fit$residuals^2) / sum((y - mean(y))^2)
    if (explained > r2) {
      found <- c(found, sprintf(
        "the posterior mean fit explains %s%% of the variance of the response with %d predictors for %d observations", # nolint: line_length_linter.
        format(signif(100 * explained, 4)), p, fit$nobs))
    }
  }
  if (!length(found)) return(invisible())
  warn_tevka(
    "tevka_warning_overfit",
    "The fit may be fitting the noise: %s. The predictors that are out can fit the data between them when their spikes are wide and there are many of them. Try a smaller `spike_sd`, a sparser `prior_inclusion` such as `beta_binomial(1, ncol(x))`, or a fixed `sigma2`.", # nolint: line_length_linter.
    paste(found, collapse = ", and "))
}
