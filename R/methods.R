# Methods for fits: print, summary, coef, predict, fitted, nobs and plot; the
# intervals and draws they use come from intervals.R and draws.R.

#' Print a fit
#'
#' Shows the call, the size of the fit and, per coefficient, the posterior
#' mean on the original scale and the inclusion probability. [summary.mom_pt()]
#' gives intervals, run agreement and sampler health.
#'
#' @param x A fit returned by [mom_pt()].
#' @param digits Significant digits of the printed numbers.
#' @param ... Unused.
#' @return `x`, invisibly.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' print(fit, digits = 3)
#' @export
print.mom_pt <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  s <- x$settings
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(sprintf("%s regression, %d observations, %d predictors; %d runs x %d recorded draws.\n\n",
              if (is.infinite(s$nu)) "Normal-error" else sprintf("Student-t (nu = %s)", format(s$nu)),
              x$nobs, length(x$inclusion), s$n_runs, nrow(x$draws$pip_draws[[1]])))
  means <- vapply(signif(x$coefficients, digits), format, "")
  table <- rbind("Posterior mean" = means,
                 "Inclusion prob." = c("", formatC(x$inclusion, digits = 3, format = "f")))
  print(table, quote = FALSE, right = TRUE)
  cat("\n")
  invisible(x)
}

#' Summarise a fit: inclusion probabilities, coefficients and sampler health
#'
#' Per coefficient: the inclusion probability averaged over runs, the
#' posterior mean on the original scale, the posterior mean given inclusion
#' and an equal-tailed credible interval (with the draws kept), the standard
#' deviation and range of the inclusion probability across runs, and, with
#' coda installed, R-hat across runs and the total effective sample size of
#' the recorded inclusion probabilities. Then the most probable models (see
#' [top_models()]). Per chain: the acceptance rates of coordinate updates and
#' of large jumps, and the adapted proposal scale; per neighbouring pair of
#' chains: the exchange rate.
#'
#' The posterior mean given inclusion is Rao-Blackwellised: each recorded
#' draw of a coefficient is weighted by its recorded inclusion probability,
#' \eqn{E[\beta_j \mid \textrm{in}] = E[\beta_j \pi_j] / E[\pi_j]}. It is the
#' size of the effect when the predictor is in the model, where the posterior
#' mean shrinks it towards zero by the probability of being out.
#'
#' Two kinds of advice are printed. When an exchange rate falls outside
#' `exchange_band`, a hint says how to change the temperature ladder. When
#' the runs disagree on an inclusion probability, a warning line names the
#' coefficients and what to try: the runs have not converged to the same
#' answer. Runs disagree when their estimates differ by more than their Monte
#' Carlo errors allow (each run's error from batch means of its recorded
#' inclusion probabilities; a chi-square test across runs at level 0.001,
#' p-value in the column `agreement_p`) *and* by more than `disagreement`
#' (largest minus smallest run), a difference too large to ignore. Runs that
#' differ only as much as their effective sample sizes allow do not warn, in
#' line with R-hat.
#'
#' @param object A fit returned by [mom_pt()].
#' @param level Probability mass of the credible intervals. Default 0.95.
#' @param disagreement Largest difference between runs in a coefficient's
#'   inclusion probability that is ignored even when it exceeds the Monte
#'   Carlo error. Default 0.1.
#' @param exchange_band Exchange rates considered useful. Default 0.2 to 0.8.
#' @param models How many of the most probable models to list. Default 5.
#' @param ... Unused.
#' @return An object of class `"summary.mom_pt"`: a list with `coefficients`
#'   (a data frame, one row per predictor), `intercept`, `models` (see
#'   [top_models()]), `chains` and `pairs` (data frames of sampler statistics
#'   averaged over runs), `twins` (the pairs of predictors with moves between
#'   them and their correlations, or `NULL`), `ladder` (for
#'   `inverse_temperatures = "auto"`: the pilots' rejection rates, barrier
#'   and measured costs), `disagreeing` (names of coefficients whose runs
#'   disagree) and `hints`.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' summary(fit)
#' summary(fit, level = 0.9)
#' @export
summary.mom_pt <- function(object, level = 0.95, disagreement = 0.1,
                           exchange_band = c(0.2, 0.8), models = 5, ...) {
  check_no_dots(...)
  probs <- interval_probs(level)
  models <- check_count(models, "models", min = 1)
  by_run <- object$inclusion_by_run
  run_min <- apply(by_run, 2, min)
  run_max <- apply(by_run, 2, max)
  coefficients <- data.frame(
    inclusion = object$inclusion,
    mean = object$coefficients[-1],
    row.names = names(object$inclusion))
  if (!is.null(object$draws$beta_draws)) {
    coefficients$mean_if_included <- mean_given_inclusion(object)
    interval <- confint.mom_pt(object, level = level)[-1, , drop = FALSE]
    coefficients$lower <- interval[, 1]
    coefficients$upper <- interval[, 2]
  }
  coefficients$sd_across_runs <- if (nrow(by_run) > 1) apply(by_run, 2, stats::sd) else NA_real_
  coefficients$min_run <- run_min
  coefficients$max_run <- run_max
  convergence <- convergence_statistics(object)
  if (!is.null(convergence)) coefficients <- cbind(coefficients, convergence)

  d <- object$draws
  s <- object$settings
  mean_rate <- function(m) {
    out <- colMeans(m, na.rm = TRUE)
    out[is.nan(out)] <- NA_real_
    out
  }
  chains <- data.frame(
    inverse_temperature = s$inverse_temperatures,
    acceptance = mean_rate(d$local_acceptance),
    large_jump_acceptance = mean_rate(d$large_jump_acceptance),
    proposal_scale = colMeans(d$proposal_scales),
    row.names = paste("chain", seq_len(s$n_temps)))
  if (length(d$twin_pairs)) {
    chains$twin_exchange_acceptance <- mean_rate(d$twin_acceptance)
    chains$twin_shift_acceptance <- mean_rate(d$ridge_acceptance)
  }
  pairs <- data.frame(
    exchange_rate = mean_rate(d$swap_acceptance),
    row.names = if (s$n_temps > 1) paste0("chains ", seq_len(s$n_temps - 1), "-", seq_len(s$n_temps - 1) + 1)
                else character(0))

  hints <- character(0)
  rates <- pairs$exchange_rate
  if (any(rates < exchange_band[1], na.rm = TRUE)) {
    hints <- c(hints, sprintf(
      "Exchange rates below %s: neighbouring chains rarely swap. Bring the inverse temperatures closer together (a ratio nearer 1, e.g. 0.9) or add chains.",
      format(exchange_band[1])))
  }
  if (any(rates > exchange_band[2], na.rm = TRUE)) {
    hints <- c(hints, sprintf(
      "Exchange rates above %s: the chains are nearly alike. A wider ladder (a smaller ratio, e.g. 0.6) lets the hottest chain explore more.",
      format(exchange_band[2])))
  }

  coefficients$agreement_p <- run_agreement_p_values(object)
  disagreeing <- disagreeing_coefficients(object, disagreement, coefficients$agreement_p)
  structure(list(
    call = object$call, coefficients = coefficients, level = level,
    scale = scale_summary(object, probs),
    intercept = object$coefficients[[1]], models = top_models(object, models),
    chains = chains, pairs = pairs, twins = twin_pair_table(object),
    ladder = s$ladder, disagreeing = disagreeing, disagreement = disagreement, hints = hints,
    nobs = object$nobs, settings = s, n_saved = nrow(d$pip_draws[[1]])
  ), class = "summary.mom_pt")
}

# The pairs of predictors with moves between them and their correlations (on
# the data of the fit), or NULL when there are none.
twin_pair_table <- function(fit) {
  pairs <- fit$draws$twin_pairs
  if (!length(pairs)) return(NULL)
  names <- colnames(fit$x)
  correlation <- vapply(seq_len(nrow(pairs)), function(q) {
    stats::cor(fit$x[, pairs[q, 1]], fit$x[, pairs[q, 2]])
  }, 0)
  data.frame(first = names[pairs[, 1]], second = names[pairs[, 2]], correlation = correlation)
}

# "1 chain, chosen by pilot runs: ..." for a tuned ladder, NULL otherwise.
format_ladder <- function(ladder, n_temps, digits) {
  if (!isTRUE(ladder$auto)) return(NULL)
  cost <- ladder$pilot_cost
  if (n_temps == 1) {
    return(sprintf(
      "Ladder: 1 chain, chosen by pilot runs (tempering measured %s times the Monte Carlo variance per unit of work)",
      format(signif(cost[["tempered"]] / cost[["single"]], 2))))
  }
  sprintf(
    "Ladder: %d chains placed for equal exchange rates by pilot runs (communication barrier %s; one chain measured %s times the Monte Carlo variance per unit of work)",
    n_temps, format(signif(ladder$barrier, digits)),
    format(signif(cost[["single"]] / cost[["tempered"]], 2)))
}

# The error scale sigma in units of y: its posterior mean and interval when it
# was learnt, its value when fixed.
scale_summary <- function(fit, probs) {
  sigma <- scale_draws_by_run(fit)
  if (is.null(sigma)) return(list(learnt = FALSE, value = sqrt(fit$settings$sigma2_original)))
  sigma <- do.call(rbind, sigma)
  list(learnt = TRUE, mean = mean(sigma), interval = drop(column_quantiles(sigma, probs)))
}

# Posterior mean of each coefficient given inclusion, on the original scale:
# the draws weighted by their recorded inclusion probabilities.
mean_given_inclusion <- function(fit) {
  pips <- do.call(rbind, fit$draws$pip_draws)
  beta <- do.call(rbind, fit$draws$beta_draws)
  internal <- colSums(beta * pips) / colSums(pips)
  internal * fit$scaling$y_scale / fit$scaling$x_scale
}

# The coefficient table as text: probabilities to three decimals, means to
# `digits` significant digits, R-hat and ESS where defined.
format_coefficients <- function(table, digits, level) {
  table <- table[order(-table$inclusion), , drop = FALSE]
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

# "scale sigma = 4.1 (95% interval 3.8 to 4.4), learnt" or "... fixed".
format_scale <- function(scale, level, digits) {
  if (!scale$learnt) return(sprintf("scale sigma fixed at %s", format(signif(scale$value, digits))))
  sprintf("scale sigma %s (%s%% interval %s to %s), learnt from the data",
          format(signif(scale$mean, digits)), format(100 * level),
          format(signif(scale$interval[1], digits)), format(signif(scale$interval[2], digits)))
}

#' @export
print.summary.mom_pt <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  s <- x$settings
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(sprintf("%s errors: %s\n", if (is.infinite(s$nu)) "Normal" else sprintf("Student-t (nu = %s)", format(s$nu)),
              format_scale(x$scale, x$level, digits)))
  cat(sprintf("Prior: spike sd = %s, slab tau = %s, prior inclusion = %s (standardised effects)\n",
              format(s$spike_sd), format(s$tau), format(s$prior_inclusion)))
  cat(sprintf("%d observations; %d runs x %d recorded draws (n_iter = %d%s, burn_in = %d, thin = %d)\n\n",
              x$nobs, s$n_runs, x$n_saved, s$n_iter,
              if (isTRUE(s$auto_length)) ", chosen for agreement between runs" else "",
              s$burn_in, s$thin))

  cat("Coefficients, most probable first (posterior means on the original scale):\n")
  print(format_coefficients(x$coefficients, digits, x$level), right = TRUE)
  cat(sprintf("Intercept (from the means): %s\n", format(signif(x$intercept, digits + 2))))
  if (is.null(x$coefficients$mean_if_included)) {
    cat("(No coefficient draws were kept: refit with `keep_draws = TRUE` for intervals.)\n")
  }
  if (is.null(x$coefficients$rhat)) {
    cat("(Install the coda package for R-hat and effective sample sizes.)\n")
  } else if (anyNA(x$coefficients$rhat)) {
    cat("(R-hat and ESS are '-' where the inclusion probability never moved, or with one run.)\n")
  }
  cat("\n")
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
  ladder <- format_ladder(x$ladder, s$n_temps, digits)
  if (!is.null(ladder)) cat("\n", ladder, "\n", sep = "")
  cat("\nChains (averaged over runs):\n")
  print(round(as.matrix(x$chains), digits), na.print = "NA")
  if (nrow(x$pairs)) {
    cat("\nExchange rates between neighbouring chains:\n")
    print(round(as.matrix(x$pairs), digits), na.print = "NA")
  }
  for (hint in x$hints) cat("\nHint:", hint, "\n")
  if (length(x$disagreeing)) {
    cat(sprintf(
      "\nWarning: the runs disagree, beyond their Monte Carlo error and by more than %s, on the inclusion probability of %s. The sampler has not converged there: increase n_iter, add chains (n_temps) or raise large_jump_prob.\n",
      format(x$disagreement), quote_names(x$disagreeing)))
  }
  cat("\n")
  invisible(x)
}

#' Coefficients, predictions and fitted values of a fit
#'
#' `coef()` gives the posterior means of the coefficients on the original
#' scale, the intercept first. `predict()` applies them to new data (by
#' default, to the data of the fit), optionally with intervals from the
#' recorded draws; `fitted()` returns the values for the data of the fit.
#'
#' `interval = "credible"` gives an equal-tailed credible interval of the
#' mean response at each row (model-averaged over the recorded draws);
#' `interval = "prediction"` one of a new observation at that row, which adds
#' the fitted Student-t error (its `nu`, and the draw's error scale when it
#' was learnt) to every draw of the mean.
#' The error quantiles paired with the draws follow a fixed low-discrepancy
#' sequence, so prediction intervals are reproducible and `predict()` draws
#' no random numbers.
#'
#' @param object A fit returned by [mom_pt()].
#' @param newdata For a formula fit, a data frame with the predictors of the
#'   formula (factor levels and transformations are applied as in the fit);
#'   for a matrix fit, a matrix (or data frame) with the same columns as `x`.
#'   `NULL` (the default) predicts for the data of the fit.
#' @param interval `"none"` (the default), `"credible"` or `"prediction"`.
#' @param level Probability mass inside each interval, in (0, 1).
#' @param ... Unused.
#' With `na.action = na.exclude` in the fit, `fitted()` and `predict()`
#' without `newdata` are padded with `NA` for the rows left out, as
#' `residuals()` is.
#'
#' @return `coef()`: a named numeric vector. `fitted()`, and `predict()` with
#'   `interval = "none"`: a numeric vector with one value per row. `nobs()`:
#'   the number of observations the fit used. `predict()`
#'   with an interval: a matrix with columns `fit`, `lwr` and `upr`, as
#'   [stats::predict.lm()] returns.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' coef(fit)
#' new <- data.frame(Air.Flow = c(60, 70), Water.Temp = 20, Acid.Conc. = 85)
#' predict(fit, newdata = new)
#' predict(fit, newdata = new, interval = "prediction", level = 0.9)
#' @export
coef.mom_pt <- function(object, ...) object$coefficients

#' @rdname coef.mom_pt
#' @export
predict.mom_pt <- function(object, newdata = NULL, interval = c("none", "credible", "prediction"),
                           level = 0.95, ...) {
  check_no_dots(...)
  interval <- check_choice(interval, c("none", "credible", "prediction"), "interval")
  if (interval != "none") {
    interval_probs(level)
    require_draws(object, "Intervals")
  }
  x <- if (is.null(newdata)) object$x else new_design(object, newdata)
  if (is.null(newdata)) {
    fitted <- if (interval == "none") object$fitted.values else
      predict_intervals(object, x, interval, level)
    return(stats::napredict(object$na.action, fitted))
  }
  if (interval != "none") return(predict_intervals(object, x, interval, level))
  beta <- object$coefficients
  drop(beta[[1]] + x %*% beta[-1])
}

#' @rdname coef.mom_pt
#' @export
fitted.mom_pt <- function(object, ...) stats::napredict(object$na.action, object$fitted.values)

#' @rdname coef.mom_pt
#' @export
nobs.mom_pt <- function(object, ...) object$nobs

# The design matrix of new data, built the way the fit built its own.
new_design <- function(object, newdata) {
  predictors <- names(object$inclusion)
  if (!is.null(object$terms)) {
    terms <- stats::delete.response(object$terms)
    check_new_frame(newdata, terms, object$xlevels)
    frame <- stats::model.frame(terms, newdata, na.action = stats::na.pass,
                                xlev = object$xlevels)
    x <- stats::model.matrix(terms, frame, contrasts.arg = object$contrasts)
    return(x[, predictors, drop = FALSE])
  }
  x <- as_design_matrix(newdata, "newdata", allow_missing = TRUE)
  if (ncol(x) != length(predictors)) {
    stop_arg("`newdata` must have %d columns like the data of the fit, not %d.",
             length(predictors), ncol(x))
  }
  if (!is.null(colnames(newdata)) && all(predictors %in% colnames(x))) {
    x <- x[, predictors, drop = FALSE]
  }
  x
}

# newdata must hold every variable of the formula's right-hand side, and its
# factors only levels the fit has seen.
check_new_frame <- function(newdata, terms, xlevels) {
  if (!is.data.frame(newdata) && !is.list(newdata)) {
    stop_arg("`newdata` must be a data frame, not %s.", describe(newdata))
  }
  missing <- setdiff(all.vars(terms), names(newdata))
  if (length(missing)) {
    stop_arg("`newdata` lacks the %s %s.", plural(length(missing), "predictor"),
             quote_names(missing))
  }
  for (name in intersect(names(xlevels), names(newdata))) {
    values <- as.character(newdata[[name]])
    unseen <- setdiff(unique(values[!is.na(values)]), xlevels[[name]])
    if (length(unseen)) {
      stop_arg("`newdata` has %s %s of `%s` that the fit did not see (it knows %s).",
               plural(length(unseen), "level"), quote_names(unseen, "\""), name,
               quote_names(xlevels[[name]], "\""))
    }
  }
}

#' Plot inclusion probabilities, their running means, or the coefficients
#'
#' Base graphics. With `type = "inclusion"` (the default), up to two panels:
#' `"inclusion"`, every coefficient's inclusion probability in each run
#' (points) and averaged over runs (a bar), most probable first, so that runs
#' that disagree stand apart; `"running"`, the running mean of each run's
#' inclusion probabilities over the recorded iterations, one colour per
#' coefficient and one line type per run: lines that have not settled, or
#' runs that settle apart, call for longer runs.
#'
#' With `type = "coefficients"`, one panel: every coefficient's posterior mean
#' (a point) and equal-tailed credible interval (a line), coloured by its
#' inclusion probability, most probable at the top. `scale = "standardised"`
#' shows them per standard deviation of the predictor, in standard deviations
#' of the response, which puts predictors measured in different units side by
#' side.
#'
#' @param x A fit returned by [mom_pt()].
#' @param which For `type = "inclusion"`: which panels to draw,
#'   `"inclusion"`, `"running"` or both.
#' @param coefs Coefficients (names or positions) shown in the running-mean
#'   panel; by default the six with the highest inclusion probability.
#' @param type `"inclusion"` or `"coefficients"`.
#' @param level For `type = "coefficients"`: the probability mass of the
#'   intervals. Default 0.95.
#' @param scale For `type = "coefficients"`: `"original"` (the default) or
#'   `"standardised"`.
#' @param ... Further graphical parameters passed to [graphics::plot()], such
#'   as `main` or `xlab`; they replace the defaults.
#' @return `x`, invisibly.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' plot(fit)
#' plot(fit, type = "coefficients", scale = "standardised")
#' @export
plot.mom_pt <- function(x, which = c("inclusion", "running"), coefs = NULL,
                        type = c("inclusion", "coefficients"), level = 0.95,
                        scale = c("original", "standardised"), ...) {
  type <- check_choice(type, c("inclusion", "coefficients"), "type")
  if (type == "coefficients") {
    scale <- check_choice(scale, c("original", "standardised"), "scale")
    plot_coefficients(x, level, scale, ...)
    return(invisible(x))
  }
  which <- match.arg(which, several.ok = TRUE)
  if (length(which) > 1) {
    old <- graphics::par(mfrow = c(1, length(which)))
    on.exit(graphics::par(old))
  }
  if ("inclusion" %in% which) plot_inclusion(x, ...)
  if ("running" %in% which) plot_running_means(x, coefs, ...)
  invisible(x)
}

# An empty plot with our defaults for the frame, any of which the caller's
# graphical parameters replace.
plot_frame <- function(defaults, dots) {
  do.call(graphics::plot, utils::modifyList(defaults, dots))
}

plot_inclusion <- function(fit, ...) {
  by_run <- fit$inclusion_by_run
  order <- order(-fit$inclusion)
  p <- length(order)
  plot_frame(list(x = NA, xlim = c(0.5, p + 0.5), ylim = c(0, 1), xaxt = "n", xlab = "",
                  ylab = "Inclusion probability", main = "Inclusion probability by run"),
             list(...))
  # Every label is drawn, smaller as there are more of them, rather than R
  # dropping those that would overlap.
  graphics::axis(1, at = seq_len(p), labels = names(fit$inclusion)[order], las = 2,
                 cex.axis = max(0.4, min(0.8, 24 / p)), gap.axis = -1)
  graphics::abline(h = 0.5, col = "grey70", lty = 3)
  graphics::segments(seq_len(p) - 0.3, fit$inclusion[order], seq_len(p) + 0.3,
                     fit$inclusion[order], lwd = 3)
  runs <- nrow(by_run)
  fills <- grDevices::hcl.colors(runs, "Dark 3")
  offsets <- if (runs > 1) seq(-0.2, 0.2, length.out = runs) else 0
  for (r in seq_len(runs)) {
    graphics::points(seq_len(p) + offsets[r], by_run[r, order], pch = 21 + (r - 1) %% 5,
                     col = "grey30", bg = fills[r], cex = 0.9)
  }
  graphics::legend("topright", legend = c("mean over runs", paste("run", seq_len(runs))),
                   lwd = c(3, rep(NA, runs)), pch = c(NA, 21 + (seq_len(runs) - 1) %% 5),
                   pt.bg = c(NA, fills), bty = "n", cex = 0.8)
}

# Posterior means and intervals, one row per predictor, coloured by inclusion.
plot_coefficients <- function(fit, level, scale, ...) {
  require_draws(fit, "The coefficient plot")
  interval <- confint.mom_pt(fit, level = level)[-1, , drop = FALSE]
  means <- fit$coefficients[-1]
  if (scale == "standardised") {
    y <- fit$fitted.values + fit$residuals
    per_sd <- apply(fit$x, 2, stats::sd) / stats::sd(y)
    interval <- interval * per_sd
    means <- means * per_sd
  }
  order <- rev(order(-fit$inclusion))
  p <- length(order)
  # From light to dark, none so light that an interval fades into the page.
  palette <- grDevices::hcl.colors(11, "viridis", rev = TRUE)
  colours <- palette[1 + round(10 * fit$inclusion[order])]
  xlab <- if (scale == "standardised") "Standardised coefficient" else "Coefficient"
  old <- graphics::par(mar = pmax(graphics::par("mar"), c(0, max(nchar(names(means))) * 0.5 + 1, 0, 0)))
  on.exit(graphics::par(old))
  plot_frame(list(x = NA, xlim = range(interval, means, 0), ylim = c(0.5, p + 0.5), yaxt = "n",
                  ylab = "", xlab = xlab,
                  main = sprintf("Posterior means and %s%% intervals", format(100 * level))),
             list(...))
  graphics::axis(2, at = seq_len(p), labels = names(means)[order], las = 1,
                 cex.axis = max(0.4, min(0.8, 24 / p)), gap.axis = -1)
  graphics::abline(v = 0, col = "grey70", lty = 3)
  graphics::segments(interval[order, 1], seq_len(p), interval[order, 2], seq_len(p),
                     col = colours, lwd = 3)
  graphics::points(means[order], seq_len(p), pch = 21, bg = colours, col = "grey20", cex = 1.1)
  graphics::legend("bottomright", title = "inclusion", legend = c("0", "0.5", "1"),
                   pt.bg = palette[c(1, 6, 11)], pch = 21, col = "grey20", bty = "n", cex = 0.8)
}

plot_running_means <- function(fit, coefs, ...) {
  names <- names(fit$inclusion)
  if (is.null(coefs)) coefs <- utils::head(order(-fit$inclusion), 6)
  if (is.character(coefs)) coefs <- match(coefs, names)
  if (anyNA(coefs) || any(coefs < 1 | coefs > length(names))) {
    stop_arg("`coefs` must name or number coefficients of the fit.")
  }
  draws <- fit$draws$pip_draws
  s <- fit$settings
  iterations <- s$burn_in + s$thin * seq_len(nrow(draws[[1]]))
  colours <- if (length(coefs) <= 8) grDevices::palette.colors(length(coefs) + 1)[-1] else
    grDevices::hcl.colors(length(coefs), "Dark 3")
  # The legend gets a margin of its own on the right, so that it covers none
  # of the lines' right-hand ends, where convergence is judged.
  xlim <- range(iterations) + c(0, 0.3 * diff(range(iterations)))
  plot_frame(list(x = NA, xlim = xlim, ylim = c(0, 1), xlab = "Iteration",
                  ylab = "Running mean of inclusion probability",
                  main = "Running means by run"),
             list(...))
  for (r in seq_along(draws)) {
    recorded <- draws[[r]][, coefs, drop = FALSE]
    running <- apply(recorded, 2, cumsum)
    dim(running) <- dim(recorded)
    running <- running / seq_len(nrow(recorded))
    graphics::matlines(iterations, running, col = colours, lty = r)
  }
  graphics::legend("right", legend = c(names[coefs], paste("run", seq_along(draws))),
                   col = c(colours, rep("grey30", length(draws))),
                   lty = c(rep(1, length(coefs)), seq_along(draws)), bty = "n", cex = 0.8)
}
