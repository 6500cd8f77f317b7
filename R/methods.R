# Methods for fits: print, summary, coef, predict, fitted, nobs and plot.

#' @export
print.mom_pt <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  s <- x$settings
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(sprintf("Student-t (nu = %s) regression, %d observations, %d predictors; %d runs x %d recorded draws.\n\n",
              format(s$nu), x$nobs, length(x$inclusion), s$n_runs,
              nrow(x$draws$pip_draws[[1]])))
  table <- rbind("Posterior mean" = x$coefficients,
                 "Inclusion prob." = c(NA, x$inclusion))
  print(table, digits = digits, na.print = "", quote = FALSE)
  cat("\n")
  invisible(x)
}

#' Summarise a fit: inclusion probabilities, coefficients and sampler health
#'
#' Per coefficient: the inclusion probability averaged over runs, its
#' standard deviation and range across runs, and the posterior mean on the
#' original scale; with coda installed also R-hat across runs and the total
#' effective sample size of the recorded inclusion probabilities. Per chain:
#' the acceptance rates of coordinate updates and of large jumps, and the
#' adapted proposal scale; per neighbouring pair of chains: the exchange rate.
#'
#' Two kinds of advice are printed. When an exchange rate falls outside
#' `exchange_band`, a hint says how to change the temperature ladder. When
#' the runs disagree on an inclusion probability by more than `disagreement`
#' (largest minus smallest run), a warning line names the coefficients and
#' what to try: the runs have not converged to the same answer.
#'
#' @param object A fit returned by [mom_pt()].
#' @param disagreement Largest acceptable difference between runs in a
#'   coefficient's inclusion probability. Default 0.1.
#' @param exchange_band Exchange rates considered useful. Default 0.2 to 0.8.
#' @param ... Unused.
#' @return An object of class `"summary.mom_pt"`: a list with `coefficients`
#'   (a data frame, one row per predictor), `intercept`, `chains` and `pairs`
#'   (data frames of sampler statistics averaged over runs), `disagreeing`
#'   (names of coefficients whose runs disagree) and `hints`.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' summary(fit)
#' @export
summary.mom_pt <- function(object, disagreement = 0.1, exchange_band = c(0.2, 0.8), ...) {
  by_run <- object$inclusion_by_run
  run_min <- apply(by_run, 2, min)
  run_max <- apply(by_run, 2, max)
  coefficients <- data.frame(
    inclusion = object$inclusion,
    sd_across_runs = if (nrow(by_run) > 1) apply(by_run, 2, stats::sd) else NA_real_,
    min_run = run_min,
    max_run = run_max,
    mean = object$coefficients[-1],
    row.names = names(object$inclusion))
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

  disagreeing <- colnames(by_run)[nrow(by_run) > 1 & run_max - run_min > disagreement]
  structure(list(
    call = object$call, coefficients = coefficients,
    intercept = object$coefficients[[1]], chains = chains, pairs = pairs,
    disagreeing = disagreeing, disagreement = disagreement, hints = hints,
    nobs = object$nobs, settings = s, n_saved = nrow(d$pip_draws[[1]])
  ), class = "summary.mom_pt")
}

# The coefficient table as text: probabilities to three decimals, means to
# `digits` significant digits, R-hat and ESS where defined.
format_coefficients <- function(table, digits) {
  table <- table[order(-table$inclusion), , drop = FALSE]
  prob <- function(v) ifelse(is.na(v), "-", formatC(v, digits = 3, format = "f"))
  out <- data.frame(
    "inclusion" = prob(table$inclusion),
    "sd (runs)" = prob(table$sd_across_runs),
    "min run" = prob(table$min_run),
    "max run" = prob(table$max_run),
    "posterior mean" = vapply(signif(table$mean, digits), format, ""),
    row.names = rownames(table), check.names = FALSE)
  if (!is.null(table$rhat)) {
    out[["R-hat"]] <- ifelse(is.na(table$rhat), "-", formatC(table$rhat, digits = 2, format = "f"))
    out[["ESS"]] <- ifelse(is.na(table$ess), "-", formatC(round(table$ess), format = "d"))
  }
  out
}

#' @export
print.summary.mom_pt <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  s <- x$settings
  cat("\nCall:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(sprintf("Student-t errors: nu = %s, scale^2 = %s (sampler scale); spike sd = %s, slab tau = %s, prior inclusion = %s\n",
              format(s$nu), format(signif(s$sigma2, digits)), format(s$spike_sd),
              format(s$tau), format(s$prior_inclusion)))
  cat(sprintf("%d observations; %d runs x %d recorded draws (n_iter = %d, burn_in = %d, thin = %d)\n\n",
              x$nobs, s$n_runs, x$n_saved, s$n_iter, s$burn_in, s$thin))

  cat("Coefficients, most probable first:\n")
  print(format_coefficients(x$coefficients, digits), right = TRUE)
  cat(sprintf("Intercept (from the means): %s\n", format(signif(x$intercept, digits + 2))))
  if (is.null(x$coefficients$rhat)) {
    cat("(Install the coda package for R-hat and effective sample sizes.)\n")
  } else if (anyNA(x$coefficients$rhat)) {
    cat("(R-hat and ESS are '-' where the inclusion probability never moved, or with one run.)\n")
  }

  cat("\nChains (averaged over runs):\n")
  print(round(as.matrix(x$chains), digits), na.print = "NA")
  if (nrow(x$pairs)) {
    cat("\nExchange rates between neighbouring chains:\n")
    print(round(as.matrix(x$pairs), digits), na.print = "NA")
  }
  for (hint in x$hints) cat("\nHint:", hint, "\n")
  if (length(x$disagreeing)) {
    cat(sprintf(
      "\nWarning: the runs disagree by more than %s on the inclusion probability of %s. The sampler has not converged there: increase n_iter, add chains (n_temps) or raise large_jump_prob.\n",
      format(x$disagreement), paste0("`", x$disagreeing, "`", collapse = ", ")))
  }
  cat("\n")
  invisible(x)
}

#' Coefficients, predictions and fitted values of a fit
#'
#' `coef()` gives the posterior means of the coefficients on the original
#' scale, the intercept first. `predict()` applies them to new data (by
#' default, to the data of the fit); `fitted()` returns the values for the
#' data of the fit.
#'
#' @param object A fit returned by [mom_pt()].
#' @param newdata For a formula fit, a data frame with the predictors of the
#'   formula; for a matrix fit, a matrix (or data frame) with the same
#'   columns as `x`. `NULL` (the default) predicts for the data of the fit.
#' @param ... Unused.
#' @return `coef()`: a named numeric vector. `predict()` and `fitted()`: a
#'   numeric vector with one value per row.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' coef(fit)
#' predict(fit, newdata = data.frame(Air.Flow = 60, Water.Temp = 20, Acid.Conc. = 85))
#' @export
coef.mom_pt <- function(object, ...) object$coefficients

#' @rdname coef.mom_pt
#' @export
predict.mom_pt <- function(object, newdata = NULL, ...) {
  if (is.null(newdata)) return(object$fitted.values)
  x <- new_design(object, newdata)
  beta <- object$coefficients
  drop(beta[[1]] + x %*% beta[-1])
}

#' @rdname coef.mom_pt
#' @export
fitted.mom_pt <- function(object, ...) object$fitted.values

#' @export
nobs.mom_pt <- function(object, ...) object$nobs

# The design matrix of new data, built the way the fit built its own.
new_design <- function(object, newdata) {
  predictors <- names(object$inclusion)
  if (!is.null(object$terms)) {
    terms <- stats::delete.response(object$terms)
    frame <- stats::model.frame(terms, newdata, na.action = stats::na.pass,
                                xlev = object$xlevels)
    x <- stats::model.matrix(terms, frame, contrasts.arg = object$contrasts)
    return(x[, predictors, drop = FALSE])
  }
  x <- as_design_matrix(newdata)
  if (ncol(x) != length(predictors)) {
    stop(sprintf("`newdata` must have %d columns like the data of the fit, not %d.",
                 length(predictors), ncol(x)), call. = FALSE)
  }
  if (!is.null(colnames(newdata)) && all(predictors %in% colnames(x))) {
    x <- x[, predictors, drop = FALSE]
  }
  x
}

#' Plot inclusion probabilities and their running means
#'
#' Two panels in base graphics. `"inclusion"`: every coefficient's inclusion
#' probability in each run (points) and averaged over runs (a bar), most
#' probable first; runs that disagree stand apart. `"running"`: the running
#' mean of each run's inclusion probabilities over the recorded iterations,
#' one colour per coefficient and one line type per run; lines that have not
#' settled, or runs that settle apart, call for longer runs.
#'
#' @param x A fit returned by [mom_pt()].
#' @param which Which panels to draw: `"inclusion"`, `"running"` or both.
#' @param coefs Coefficients (names or positions) shown in the running-mean
#'   panel; by default the six with the highest inclusion probability.
#' @param ... Further graphical parameters passed to [graphics::plot()].
#' @return `x`, invisibly.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' plot(fit)
#' @export
plot.mom_pt <- function(x, which = c("inclusion", "running"), coefs = NULL, ...) {
  which <- match.arg(which, several.ok = TRUE)
  if (length(which) > 1) {
    old <- graphics::par(mfrow = c(1, length(which)))
    on.exit(graphics::par(old))
  }
  if ("inclusion" %in% which) plot_inclusion(x, ...)
  if ("running" %in% which) plot_running_means(x, coefs, ...)
  invisible(x)
}

plot_inclusion <- function(fit, ...) {
  by_run <- fit$inclusion_by_run
  order <- order(-fit$inclusion)
  p <- length(order)
  graphics::plot(NA, xlim = c(0.5, p + 0.5), ylim = c(0, 1), xaxt = "n",
                 xlab = "", ylab = "Inclusion probability",
                 main = "Inclusion probability by run", ...)
  graphics::axis(1, at = seq_len(p), labels = names(fit$inclusion)[order], las = 2,
                 cex.axis = 0.8)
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

plot_running_means <- function(fit, coefs, ...) {
  names <- names(fit$inclusion)
  if (is.null(coefs)) coefs <- utils::head(order(-fit$inclusion), 6)
  if (is.character(coefs)) coefs <- match(coefs, names)
  if (anyNA(coefs) || any(coefs < 1 | coefs > length(names))) {
    stop("`coefs` must name or number coefficients of the fit.", call. = FALSE)
  }
  draws <- fit$draws$pip_draws
  s <- fit$settings
  iterations <- s$burn_in + s$thin * seq_len(nrow(draws[[1]]))
  colours <- grDevices::hcl.colors(length(coefs), "Dark 3")
  graphics::plot(NA, xlim = range(iterations), ylim = c(0, 1), xlab = "Iteration",
                 ylab = "Running mean of inclusion probability",
                 main = "Running means by run", ...)
  for (r in seq_along(draws)) {
    recorded <- draws[[r]][, coefs, drop = FALSE]
    running <- apply(recorded, 2, cumsum)
    dim(running) <- dim(recorded)
    running <- running / seq_len(nrow(recorded))
    graphics::matlines(iterations, running, col = colours, lty = r)
  }
  graphics::legend("right", legend = c(names[coefs], paste("run", seq_along(draws))),
                   col = c(colours, rep("grey30", length(draws))),
                   lty = c(rep(1, length(coefs)), seq_along(draws)), bg = "white", cex = 0.8)
}
