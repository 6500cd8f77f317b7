# What a fit reports about itself: print(), summary() and the formatters of
# its printed tables; the intervals and run diagnostics it shows come from
# intervals.R, models.R and diagnostics.R.

#' Print a fit
#'
#' Shows the call, the size of the fit, the intercept and, for the `top`
#' predictors by inclusion probability (most probable first), the posterior
#' mean on the original scale and the inclusion probability; then one line
#' counts the predictors left out and gives the range of their inclusion
#' probabilities. [summary.mom_pt()] gives intervals, run agreement and
#' sampler health.
#'
#' @param x A fit returned by [mom_pt()].
#' @param digits Significant digits of the printed numbers.
#' @param top How many predictors to show, a positive whole number; `Inf`
#'   shows them all. Default 20.
#' @param ... Unused.
#' @return `x`, invisibly.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' print(fit, digits = 3)
#' print(fit, top = 1)
#' @export
print.mom_pt <- function(x, digits = max(3L, getOption("digits") - 3L), top = 20, ...) {
  digits <- check_digits(digits)
  top <- check_top(top)
  s <- x$settings
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(sprintf("%s regression, %d observations, %d predictors; %d %s x %d recorded draws.\n\n",
              error_model(x, digits), x$nobs, length(x$inclusion), s$n_runs,
              plural(s$n_runs, "run"), nrow(x$draws$pip_draws[[1]])))
  shown <- shown_predictors(x$inclusion, top)
  means <- vapply(signif(x$coefficients[c(1L, shown + 1L)], digits), format, "")
  table <- cbind("Posterior mean" = means,
                 "Inclusion prob." = c("", formatC(x$inclusion[shown], digits = 3, format = "f")))
  rownames(table) <- names(x$coefficients)[c(1L, shown + 1L)]
  print(table, quote = FALSE, right = TRUE)
  rest <- format_rest(x$inclusion, shown)
  if (!is.null(rest)) cat(rest, "\n", sep = "")
  cat(verdict_line(convergence_verdict(x)), "\n\n", sep = "")
  invisible(x)
}

#' Summarise a fit: inclusion probabilities, coefficients and sampler health
#'
#' Per coefficient: the inclusion probability averaged over runs, the
#' posterior mean on the original scale, the posterior mean given inclusion
#' and an equal-tailed credible interval (with the draws kept), the standard
#' deviation and range of the inclusion probability across runs, and, with
#' coda installed, R-hat across runs and the total effective sample size of
#' the per-draw inclusion probabilities. Then the most probable models (see
#' [top_models()]). Per chain: the acceptance rates of coordinate updates and
#' of large jumps, the adapted proposal scale, and the acceptance rate of
#' every other move the fit made (the moves between twins, the predictor
#' swaps, the intercept, and the error scale, the prior inclusion probability
#' and the degrees of freedom when they are learnt); per neighbouring pair of
#' chains: the exchange rate. Per run: how often it moved between the sets of
#' predictors it held for at least 1% of its recorded draws (the predictors
#' whose inclusion probability given their value is above 1/2), and how many
#' such sets it held, and the share of its draws in sets that another run
#' held as often. Runs that agree having each held one set, or runs that
#' never cross into the sets the others hold, have not shown that the answer
#' is unique: their agreement is only a check when they move.
#'
#' The posterior mean given inclusion is Rao-Blackwellised: each recorded
#' draw of a coefficient is weighted by its recorded inclusion probability,
#' \eqn{E[\beta_j \mid \textrm{in}] = E[\beta_j \pi_j] / E[\pi_j]}. It is the
#' size of the effect when the predictor is in the model, where the posterior
#' mean shrinks it towards zero by the probability of being out.
#'
#' Two kinds of advice are printed. When an exchange rate falls outside
#' `exchange_band`, a hint says how to change the temperature ladder. When
#' the runs disagree on an inclusion probability, a table gives each run's
#' probability for those coefficients and a warning line names them and says
#' what to try: the runs have not converged to the same answer. Runs
#' disagree when their estimates differ by more than their Monte Carlo
#' errors allow (each run's error from batch means of its per-draw inclusion
#' probabilities; a chi-square test across runs at level 0.001, p-value in
#' the column `agreement_p`) *and* by more than `disagreement` (largest minus
#' smallest run), a difference too large to ignore.
#'
#' This is the fit's one verdict on convergence: the same test chooses the
#' run length with `n_iter = NULL`, raises the fit's warning, and gives
#' `glance()`'s `runs.agree` (see [tidy.mom_pt()]), [print.mom_pt()]'s last
#' line and the summary's last lines, which say that the runs agree, that
#' they disagree, or, with one run, that nothing was checked. Where the runs
#' agree but differ by more than `disagreement` within their Monte Carlo
#' error, the last line names those coefficients as imprecise; where the
#' runs agree without any of them visiting a set of predictors that another
#' run held often, it says that their agreement is a weak check. R-hat and ESS are shown where they
#' are informative, and are '-' for a probability that never moved or that
#' stays within 0.02 of 0 or 1, whose rare excursions make R-hat swing
#' without a bearing on the estimate. No verdict rests on them: where the
#' runs agree but a shown R-hat is above 1.05 (runs that differ by more
#' than their spread within runs suggests, yet by less than
#' `disagreement`), the last line says so, with how far apart the runs are.
#'
#' When a term of the formula has several columns (a factor, a polynomial),
#' when the formula has interactions, or when `groups` are given, a table of
#' terms follows the coefficients: the probability that at least one of the
#' term's columns is in, and, with interactions, given that the model is
#' hierarchical, with the posterior probability that it is (see
#' [term_inclusion()]). It lists the terms of several columns, the terms
#' with interactions above or below them, and the groups.
#'
#' @param object A fit returned by [mom_pt()].
#' @param level Probability mass of the credible intervals. Default 0.95.
#' @param disagreement Largest difference between runs in a coefficient's
#'   inclusion probability that is ignored even when it exceeds the Monte
#'   Carlo error. Default 0.1.
#' @param exchange_band Exchange rates considered useful. Default 0.2 to 0.8.
#' @param models How many of the most probable models to list, a positive
#'   whole number. Default 5.
#' @param top How many coefficients to show, most probable first, a positive
#'   whole number; `Inf` shows them all. Default 20. One line then counts the
#'   rest and gives the largest of their inclusion probabilities. The
#'   statistics that need a pass over a coefficient's draws (the mean given
#'   inclusion, the interval, R-hat and ESS) are computed for the coefficients
#'   shown only, so that a summary of thousands of predictors takes seconds.
#' @param groups Groups of columns whose inclusion to show with the terms, a
#'   named list as for [term_inclusion()]; default `NULL`, none.
#' @param ... Unused.
#' @return An object of class `"summary.mom_pt"`: a list with `coefficients`
#'   (a data frame, one row per predictor; `mean_if_included`, `lower`,
#'   `upper`, `rhat` and `ess` are `NA` for the predictors beyond `top`),
#'   `terms` (the rows of [term_inclusion()] shown, or `NULL`),
#'   `hierarchical` (the posterior probability of a hierarchical model when
#'   the formula has interactions, otherwise `NULL`), `convergence` (the
#'   verdict: `status`, `"agree"`, `"disagree"` or `"unchecked"`, with the
#'   coefficients `disagreeing` and `imprecise`), `by_run` (each run's
#'   inclusion probability for at most 10 disagreeing coefficients, or
#'   `NULL`), `intercept` (its posterior
#'   mean) and `intercept_interval` (its credible interval, `NULL` without
#'   coefficient draws), `scale` and `nu`
#'   (the error scale and the degrees of freedom: posterior mean and interval
#'   when learnt, the value when fixed), `models` (see
#'   [top_models()]), `chains` and `pairs` (data frames of sampler statistics
#'   averaged over runs), `twins` (the pairs of predictors with moves between
#'   them and their correlations, or `NULL`), `set_moves` (per run, how
#'   often it moved between the sets of predictors it held for at least 1% of
#'   its recorded draws, `changes`, counted between recorded draws (so a
#'   thinned fit misses the sets held only between two of them), how many
#'   such sets it held, `sets`, and
#'   the share of its draws in a set that another run held as often,
#'   `shared`),
#'   `visited` (with
#'   `adaptive_scan`, the mean share of coefficients updated per iteration
#'   after burn-in, otherwise `NULL`), `ladder` (for
#'   `inverse_temperatures = "auto"`: the pilots' rejection rates, barrier
#'   and measured costs), `disagreeing` (names of coefficients whose runs
#'   disagree) and `hints`.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' summary(fit)
#' summary(fit, level = 0.9)
#' summary(fit, top = 2, models = 3)
#' @export
summary.mom_pt <- function(object, level = 0.95, disagreement = 0.1,
                           exchange_band = c(0.2, 0.8), models = 5, top = 20, groups = NULL,
                           ...) {
  check_no_dots(...)
  probs <- interval_probs(level)
  check_probability(disagreement, "disagreement")
  check_band(exchange_band, "exchange_band")
  models <- check_count(models, "models", min = 1)
  top <- check_top(top)
  terms <- term_summary(object, groups)
  shown <- shown_predictors(object$inclusion, top)
  coefficients <- coefficient_table(object, shown, level)

  d <- object$draws
  s <- object$settings
  chains <- chain_table(d, s)
  pairs <- data.frame(
    exchange_rate = mean_rate(d$swap_acceptance),
    row.names = if (s$n_temps > 1) {
      paste0("chains ", seq_len(s$n_temps - 1), "-", seq_len(s$n_temps - 1) + 1)
    } else {
      character(0)
    })

  hints <- character(0)
  rates <- pairs$exchange_rate
  if (any(rates < exchange_band[1], na.rm = TRUE)) {
    hints <- c(hints, sprintf(
      "Exchange rates below %s: neighbouring chains rarely exchange their states. Bring the inverse temperatures closer together (a ratio nearer 1, e.g. 0.9) or add chains.", # nolint: line_length_linter.
      format(exchange_band[1])))
  }
  if (any(rates > exchange_band[2], na.rm = TRUE)) {
    hints <- c(hints, sprintf(
      "Exchange rates above %s: the chains are nearly alike. A wider ladder (a smaller ratio, e.g. 0.6) lets the hottest chain explore more.", # nolint: line_length_linter.
      format(exchange_band[2])))
  }

  convergence <- convergence_verdict(object, disagreement)
  coefficients$agreement_p <- convergence$agreement_p
  structure(list(
    call = object$call, coefficients = coefficients, level = level, terms = terms$table,
    hierarchical = terms$hierarchical, convergence = convergence,
    by_run = disagreeing_by_run(object, convergence),
    scale = scale_summary(object, probs), nu = nu_summary(object, probs),
    inclusion_prior = inclusion_prior_summary(object, probs),
    intercept = object$coefficients[[1]], intercept_interval = intercept_interval(object, probs),
    models = top_models(object, models),
    chains = chains, pairs = pairs, twins = twin_pair_table(object),
    visited = visited_share(object),
    set_moves = if (is.null(convergence$moves)) set_moves(object) else convergence$moves,
    ladder = s$ladder, disagreeing = convergence$disagreeing, disagreement = disagreement,
    hints = hints,
    nobs = object$nobs, settings = s, n_saved = nrow(d$pip_draws[[1]]), top = top
  ), class = "summary.mom_pt")
}

# The terms and groups the summary shows (see term_inclusion()): the terms of
# several columns, those with interactions above or below them, and the
# groups; with the probability of a hierarchical model when the formula has
# interactions. NULL elements when there is nothing to add to the
# coefficients, which also spares a fit of thousands of single columns the
# pass over its draws.
term_summary <- function(fit, groups) {
  terms <- fit_terms(fit)
  if (is.null(groups) && is.null(terms$marginal) && all(lengths(terms$members) == 1)) {
    return(list())
  }
  table <- term_inclusion(fit, groups)
  related <- if (!is.null(terms$marginal)) rowSums(terms$marginal) + colSums(terms$marginal) > 0
  # The terms come first in the table, the groups after them.
  interacting <- rep(FALSE, nrow(table))
  if (!is.null(related)) interacting[seq_along(related)] <- related
  shown <- table$kind == "group" | table$size > 1 | interacting
  list(table = table[shown, , drop = FALSE], hierarchical = attr(table, "hierarchical"))
}

# The term table as text: probabilities to three decimals.
format_terms <- function(table) {
  prob <- function(v) ifelse(is.na(v), "-", formatC(v, digits = 3, format = "f"))
  out <- data.frame(columns = table$size, inclusion = prob(table$inclusion),
                    "sd (runs)" = prob(table$sd_across_runs),
                    row.names = rownames(table), check.names = FALSE)
  if (!is.null(table$inclusion_if_hierarchical)) {
    out[["if hierarchical"]] <- prob(table$inclusion_if_hierarchical)
  }
  out
}

# The line on hierarchical models: their posterior probability, or why it is
# missing.
format_hierarchical <- function(probability) {
  if (is.na(probability)) {
    return("The probability of hierarchical models was not computed: too many terms have interactions above them (see ?term_inclusion).") # nolint: line_length_linter.
  }
  sprintf("Hierarchical models (every interaction with its lower-order terms) hold %s of the posterior probability.", # nolint: line_length_linter.
          formatC(probability, digits = 3, format = "f"))
}

# The pairs of predictors with moves between them and their correlations (on
# the data of the fit, from the standardised columns at once), or NULL when
# there are none.
twin_pair_table <- function(fit) {
  pairs <- fit$draws$twin_pairs
  if (!length(pairs)) return(NULL)
  names <- colnames(fit$x)
  used <- unique(c(pairs))
  z <- scale(fit$x[, used, drop = FALSE])
  correlation <- unname(colSums(z[, match(pairs[, 1], used), drop = FALSE] *
                                  z[, match(pairs[, 2], used), drop = FALSE]) / (nrow(z) - 1))
  data.frame(first = names[pairs[, 1]], second = names[pairs[, 2]], correlation = correlation)
}

# With the adaptive scan, the mean share of coefficients each chain updates
# per iteration after burn-in (the mean visit probability over coefficients
# and runs); NULL without it, or without coefficients.
visited_share <- function(fit) {
  visits <- fit$draws$visit_probabilities
  if (!length(visits)) return(NULL)
  mean(visits)
}

# "1 chain, chosen by pilot runs: ..." for a tuned ladder, what a later pass
# added for an untuned one that was, NULL otherwise.
format_ladder <- function(ladder, n_temps, digits) {
  if (isTRUE(ladder$retry)) {
    return("Ladder: 2 chains, the second added after the first pass's runs disagreed (at least as many predictors as observations and a learnt prior inclusion; see `n_temps` in ?mom_pt)") # nolint: line_length_linter.
  }
  if (!isTRUE(ladder$auto)) return(NULL)
  cost <- ladder$pilot_cost
  if (n_temps == 1) {
    return(sprintf(
      "Ladder: 1 chain, chosen by pilot runs (tempering measured %s times the Monte Carlo variance per unit of work)", # nolint: line_length_linter.
      format(signif(cost[["tempered"]] / cost[["single"]], 2))))
  }
  sprintf(
    "Ladder: %d chains placed for equal exchange rates by pilot runs (communication barrier %s; one chain measured %s times the Monte Carlo variance per unit of work)", # nolint: line_length_linter.
    n_temps, format(signif(ladder$barrier, digits)),
    format(signif(cost[["single"]] / cost[["tempered"]], 2)))
}

# A parameter that is learnt or fixed: its posterior mean and interval from
# its draws (`by_run`, one single-column matrix per run) when it was learnt,
# its value `fixed` otherwise.
learnt_or_fixed_summary <- function(by_run, fixed, probs) {
  if (is.null(by_run)) return(list(learnt = FALSE, value = fixed))
  draws <- do.call(rbind, by_run)
  list(learnt = TRUE, mean = mean(draws), interval = drop(column_quantiles(draws, probs)))
}

# A rate averaged over runs, per column; NA where no run has one.
mean_rate <- function(m) {
  out <- colMeans(m, na.rm = TRUE)
  out[is.nan(out)] <- NA_real_
  out
}

# The names the chain table gives some of the sampler's rates.
chain_rate_names <- c(local_acceptance = "acceptance", twin_acceptance = "twin_exchange_acceptance",
                      ridge_acceptance = "twin_shift_acceptance")

# Per chain, averaged over runs: the inverse temperature, the acceptance rates
# of the coordinate updates and their large jumps, the adapted proposal scale,
# then every other move's rates (each `*_acceptance` result with a column per
# chain, in the order of the results), leaving out moves never attempted.
chain_table <- function(d, s) {
  chains <- data.frame(
    inverse_temperature = s$inverse_temperatures,
    acceptance = mean_rate(d$local_acceptance),
    large_jump_acceptance = mean_rate(d$large_jump_acceptance),
    proposal_scale = colMeans(d$proposal_scales),
    row.names = paste("chain", seq_len(s$n_temps)))
  per_chain <- vapply(d, function(m) is.matrix(m) && ncol(m) == s$n_temps, NA)
  moves <- setdiff(names(d)[endsWith(names(d), "_acceptance") & per_chain],
                   c("local_acceptance", "large_jump_acceptance", "swap_acceptance"))
  for (move in moves) {
    rate <- mean_rate(d[[move]])
    if (all(is.na(rate))) next
    name <- if (move %in% names(chain_rate_names)) chain_rate_names[[move]] else move
    chains[[name]] <- rate
  }
  chains
}

# The intercept's credible interval; NULL without coefficient draws.
intercept_interval <- function(fit, probs) {
  if (is.null(fit$draws$beta_draws)) return(NULL)
  drop(column_quantiles(coefficient_draws_at(fit, 1L), probs))
}

# The error scale sigma in units of y.
scale_summary <- function(fit, probs) {
  learnt_or_fixed_summary(scale_draws_by_run(fit), sqrt(fit$settings$sigma2_original), probs)
}

# "Normal-error", "Student-t (nu = 4)" or, learnt, "Student-t (nu = 6.1, learnt)"
# with the posterior mean.
error_model <- function(fit, digits) {
  if (!is.null(fit$draws$nu_draws)) {
    return(sprintf("Student-t (nu = %s, learnt)", format(signif(mean(nu_draws(fit)), digits))))
  }
  if (is.infinite(fit$settings$nu)) "Normal-error" else
    sprintf("Student-t (nu = %s)", format(fit$settings$nu))
}

# The degrees of freedom nu, with their prior when they were learnt.
nu_summary <- function(fit, probs) {
  out <- learnt_or_fixed_summary(nu_draws_by_run(fit), fit$settings$nu, probs)
  if (out$learnt) out$prior <- fit$settings$nu_prior
  out
}

# The prior inclusion probability w: its posterior mean and interval when it
# was learnt under a beta-binomial prior; NULL when fixed.
inclusion_prior_summary <- function(fit, probs) {
  w <- fit$draws$prior_inclusion_draws
  if (is.null(w)) return(NULL)
  w <- unlist(w)
  list(prior = fit$settings$inclusion_prior, mean = mean(w),
       interval = stats::quantile(w, probs, names = FALSE))
}

# "0.5" or "beta-binomial(1, 1), learnt: 0.012 (95% interval 0.004 to 0.03)".
format_inclusion_prior <- function(s, w, level, digits) {
  if (is.null(w)) return(format(s$prior_inclusion))
  sprintf("%s, learnt: %s (%s%% interval %s to %s)", format(w$prior),
          format(signif(w$mean, digits)), format(100 * level),
          format(signif(w$interval[1], digits)), format(signif(w$interval[2], digits)))
}

# The predictors to show: the positions of the `top` most probable, most
# probable first (ties in column order).
shown_predictors <- function(inclusion, top) {
  utils::head(order(-inclusion), top)
}

# One row per predictor. The statistics from the recorded draws (the mean
# given inclusion, the interval, R-hat and ESS) cost a pass over every draw
# of a predictor, so they are computed for the predictors `shown` only and
# are NA for the rest; the others are cheap and complete.
coefficient_table <- function(fit, shown, level) {
  by_run <- fit$inclusion_by_run
  table <- data.frame(inclusion = fit$inclusion, mean = fit$coefficients[-1],
                      row.names = names(fit$inclusion))
  only_shown <- function(values) replace(rep(NA_real_, nrow(table)), shown, values)
  if (!is.null(fit$draws$beta_draws)) {
    table$mean_if_included <- only_shown(mean_given_inclusion(fit, shown))
    interval <- confint.mom_pt(fit, parm = shown + 1L, level = level)
    table$lower <- only_shown(interval[, 1])
    table$upper <- only_shown(interval[, 2])
  }
  table$sd_across_runs <- if (nrow(by_run) > 1) apply(by_run, 2, stats::sd) else NA_real_
  table$min_run <- apply(by_run, 2, min)
  table$max_run <- apply(by_run, 2, max)
  convergence <- convergence_statistics(fit, shown)
  if (!is.null(convergence)) table <- cbind(table, convergence)
  table
}

# Posterior mean given inclusion of the predictors at `columns`, on the
# original scale: their draws weighted by their recorded inclusion
# probabilities.
mean_given_inclusion <- function(fit, columns) {
  stacked <- function(draws) do.call(rbind, lapply(draws, function(d) d[, columns, drop = FALSE]))
  pips <- stacked(fit$draws$pip_draws)
  beta <- stacked(fit$draws$beta_draws)
  internal <- colSums(beta * pips) / colSums(pips)
  internal * fit$scaling$y_scale / fit$scaling$x_scale[columns]
}

# "... and 4068 more predictors, with inclusion from 0.000 to 0.012 ..." for
# the predictors not `shown` (the range of their inclusion probabilities,
# rounded outwards to the printed three decimals); NULL when every one is
# shown.
format_rest <- function(inclusion, shown) {
  rest <- length(inclusion) - length(shown)
  if (rest == 0) return(NULL)
  others <- inclusion[-shown]
  others <- others[!is.na(others)]
  # Their range, not only the largest: ties with the shown ones (several at
  # 1.000) would make "at most 1.000" say nothing.
  bound <- ""
  if (length(others)) {
    lowest <- floor(1000 * min(others) + 1e-9) / 1000
    highest <- ceiling(1000 * max(others) - 1e-9) / 1000
    bound <- if (lowest == highest) sprintf(", with inclusion %.3f", highest) else
      sprintf(", with inclusion from %.3f to %.3f", lowest, highest)
  }
  sprintf("... and %d more %s%s (`top = Inf` shows them all).", rest,
          plural(rest, "predictor"), bound)
}

# The coefficient table as text, its rows in the given order: probabilities to
# three decimals, means to `digits` significant digits, R-hat and ESS where
# defined.
format_coefficients <- function(table, digits, level) {
  prob <- function(v) ifelse(is.na(v), "-", formatC(v, digits = 3, format = "f"))
  number <- function(v) ifelse(is.na(v), "-", vapply(signif(v, digits), format, ""))
  out <- data.frame(
    "inclusion" = prob(table$inclusion),
    "mean" = number(table$mean),
    row.names = rownames(table), check.names = FALSE)
  if (!is.null(table$mean_if_included)) {
    out[["mean if in"]] <- number(table$mean_if_included)
    labels <- percent_labels(c((1 - level) / 2, (1 + level) / 2))
    out[[labels[1]]] <- number(table$lower)
    out[[labels[2]]] <- number(table$upper)
  }
  out[["sd (runs)"]] <- prob(table$sd_across_runs)
  if (!is.null(table$rhat)) {
    out[["R-hat"]] <- ifelse(is.na(table$rhat), "-", formatC(table$rhat, digits = 2, format = "f"))
    out[["ESS"]] <- ifelse(is.na(table$ess), "-", formatC(round(table$ess), format = "d"))
  }
  out
}

# The errors' kind: "Normal", "Student-t (nu = 4)", or "Student-t" when nu
# was learnt (format_nu then has its own line).
format_errors <- function(nu) {
  if (nu$learnt) return("Student-t")
  if (is.infinite(nu$value)) "Normal" else sprintf("Student-t (nu = %s)", format(nu$value))
}

# "Degrees of freedom nu 6.1 (95% interval 3.2 to 14), learnt under a
# Gamma(2, 0.1) prior on nu > 1"; NULL when nu was fixed.
format_nu <- function(nu, level, digits) {
  if (!nu$learnt) return(NULL)
  sprintf("Degrees of freedom nu %s (%s%% interval %s to %s), learnt under a Gamma(%s, %s) prior on nu > 1", # nolint: line_length_linter.
          format(signif(nu$mean, digits)), format(100 * level),
          format(signif(nu$interval[1], digits)), format(signif(nu$interval[2], digits)),
          format(nu$prior[["shape"]]), format(nu$prior[["rate"]]))
}

# "scale sigma = 4.1 (95% interval 3.8 to 4.4), learnt" or "... fixed".
format_scale <- function(scale, level, digits) {
  if (!scale$learnt) return(sprintf("scale sigma fixed at %s", format(signif(scale$value, digits))))
  sprintf("scale sigma %s (%s%% interval %s to %s), learnt from the data",
          format(signif(scale$mean, digits)), format(100 * level),
          format(signif(scale$interval[1], digits)), format(signif(scale$interval[2], digits)))
}

# One line on how often the runs moved between their frequent sets of
# predictors, per run, over the `iterations` after burn-in. The moves are
# counted between recorded draws, so with `thin` above 1 the line says so:
# a set held between two of them goes uncounted.
format_set_moves <- function(moves, iterations, thin = 1L) {
  between <- if (thin > 1L) {
    sprintf(", counted between the draws recorded every %d iterations", thin)
  } else {
    ""
  }
  out <- sprintf("\nMoves between sets of predictors (each held for 1%% of a run or more), per run of %d iterations%s: %s (%s sets)", # nolint: line_length_linter.
                 iterations, between, paste(moves[, "changes"], collapse = ", "),
                 paste(moves[, "sets"], collapse = ", "))
  if (nrow(moves) < 2) return(out)
  sprintf("%s; share of each run's draws in a set another run holds as often: %s", out,
          paste0(format(round(100 * moves[, "shared"])), "%", collapse = ", "))
}

format_intercept <- function(intercept, interval, level, digits) {
  out <- sprintf("Intercept: %s", format(signif(intercept, digits + 2)))
  if (is.null(interval)) return(out)
  sprintf("%s (%s%% interval %s to %s)", out, format(100 * level),
          format(signif(interval[1], digits + 2)), format(signif(interval[2], digits + 2)))
}

#' @export
print.summary.mom_pt <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  digits <- check_digits(digits)
  s <- x$settings
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(sprintf("%s errors: %s\n", format_errors(x$nu), format_scale(x$scale, x$level, digits)))
  nu <- format_nu(x$nu, x$level, digits)
  if (!is.null(nu)) cat(nu, "\n", sep = "")
  cat(sprintf("Prior: spike sd = %s, slab tau = %s (standardised effects), prior inclusion = %s\n",
              format(signif(s$spike_sd, 3)), format(s$tau),
              format_inclusion_prior(s, x$inclusion_prior, x$level, digits)))
  cat(sprintf("%d observations; %d %s x %d recorded draws (n_iter = %d%s, burn_in = %d, thin = %d)\n\n", # nolint: line_length_linter.
              x$nobs, s$n_runs, plural(s$n_runs, "run"), x$n_saved, s$n_iter,
              run_length_words(x$convergence),
              s$burn_in, s$thin))

  cat("Coefficients, most probable first (posterior means on the original scale):\n")
  shown <- shown_predictors(x$coefficients$inclusion, x$top)
  print(format_coefficients(x$coefficients[shown, , drop = FALSE], digits, x$level), right = TRUE)
  rest <- format_rest(x$coefficients$inclusion, shown)
  if (!is.null(rest)) cat(rest, "\n", sep = "")
  cat(format_intercept(x$intercept, x$intercept_interval, x$level, digits), "\n", sep = "")
  if (is.null(x$coefficients$mean_if_included)) {
    cat("(No coefficient draws were kept: refit with `keep_draws = TRUE` for intervals.)\n")
  }
  if (is.null(x$coefficients$rhat)) {
    cat("(Install the coda package for R-hat and effective sample sizes.)\n")
  } else if (anyNA(x$coefficients$rhat)) {
    cat("(R-hat and ESS are '-' where the inclusion probability never moved or stayed within 0.02 of 0 or 1, or with one run.)\n") # nolint: line_length_linter.
  }
  cat("\n")
  if (!is.null(x$terms)) {
    cat("Terms (in when at least one of their columns is in):\n")
    shown <- utils::head(seq_len(nrow(x$terms)), x$top)
    print(format_terms(x$terms[shown, , drop = FALSE]), right = TRUE)
    rest <- nrow(x$terms) - length(shown)
    if (rest > 0) cat(sprintf("... and %d more (term_inclusion(fit)).\n", rest))
  }
  if (!is.null(x$hierarchical)) cat(format_hierarchical(x$hierarchical), "\n", sep = "")
  if (!is.null(x$terms) || !is.null(x$hierarchical)) cat("\n")
  print(x$models)

  if (!is.null(x$twins)) {
    shown <- utils::head(x$twins, 10)
    more <- nrow(x$twins) - nrow(shown)
    cat(sprintf("\nMoves between twins (correlation beyond +/-%s): %s%s\n",
                format(s$twin_threshold),
                paste(sprintf("%s & %s (%s)", shown$first, shown$second,
                              format(round(shown$correlation, 2))), collapse = ", "),
                if (more > 0) sprintf(" and %d more pairs (summary(fit)$twins)", more) else ""))
  }
  if (isTRUE(s$predictor_swaps > 0)) {
    cat(sprintf("\nPredictor swaps: %d per chain and iteration\n", s$predictor_swaps))
  }
  if (isTRUE(s$pair_swaps > 0)) {
    cat(sprintf("\nPair swaps: %d per chain and iteration\n", s$pair_swaps))
  }
  if (isTRUE(s$model_moves > 0)) {
    # Candidates are drawn only when fewer than those out are asked for.
    among <- if (isTRUE(s$model_move_candidates > 0 &&
                        s$model_move_candidates < length(s$beta_init))) {
      sprintf(", each choosing among %d of the predictors that are out, drawn at random",
              s$model_move_candidates)
    } else {
      ""
    }
    cat(sprintf("\nModel moves: %d per chain and iteration%s\n", s$model_moves, among))
  }
  ladder <- format_ladder(x$ladder, s$n_temps, digits)
  if (!is.null(ladder)) cat("\n", ladder, "\n", sep = "")
  if (!is.null(x$visited)) {
    cat(sprintf("\nAdaptive scan: %s%% of the coefficients updated per iteration after burn-in\n",
                format(signif(100 * x$visited, 2))))
  }
  cat(format_set_moves(x$set_moves, x$settings$n_iter - x$settings$burn_in, x$settings$thin),
      "\n", sep = "")
  # A row per quantity, a column per chain: one chain's dozen rates read
  # down a column instead of wrapping across the width.
  cat("\nChains (averaged over runs):\n")
  print(t(round(as.matrix(x$chains), digits)), na.print = "NA")
  if (nrow(x$pairs)) {
    cat("\nExchange rates between neighbouring chains:\n")
    print(round(as.matrix(x$pairs), digits), na.print = "NA")
  }
  for (hint in x$hints) cat("\nHint:", hint, "\n")
  if (!is.null(x$by_run)) {
    cat("\nEach run's inclusion probability where the runs disagree:\n")
    print(round(x$by_run, 3))
    more <- length(x$disagreeing) - nrow(x$by_run)
    if (more > 0) cat(sprintf("... and %d more (summary(fit)$convergence$disagreeing).\n", more))
  }
  rhat <- if (!is.null(x$coefficients$rhat)) {
    stats::setNames(x$coefficients$rhat, rownames(x$coefficients))
  }
  cat("\n", verdict_sentences(x$convergence, nrow(x$coefficients), x$nobs, rhat), "\n", sep = "")
  cat("\n")
  invisible(x)
}
