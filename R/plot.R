# The plots of a fit (base graphics): inclusion probabilities by run, their
# running means, and the coefficients with their intervals.

#' Plot inclusion probabilities, their running means, or the coefficients
#'
#' Base graphics. With `type = "inclusion"` (the default), up to two panels:
#' `"inclusion"`, each shown coefficient's inclusion probability in each run
#' (points) and averaged over runs (a bar), most probable first, so that runs
#' that disagree stand apart; `"running"`, the running mean of each run's
#' inclusion probabilities over the recorded iterations, one colour per
#' coefficient and one line type per run: lines that have not settled, or
#' runs that settle apart, call for longer runs.
#'
#' With `type = "coefficients"`, one panel: each shown coefficient's
#' posterior mean (a point) and equal-tailed credible interval (a line),
#' coloured by its inclusion probability, most probable at the top.
#'
#' The coefficients shown are those named in `coefs`, in every panel; by
#' default the `top` most probable (20) in the inclusion and coefficient
#' panels and the six most probable in the running means, so that a fit of
#' thousands of predictors draws a readable plot. `scale = "standardised"`
#' shows them per standard deviation of the predictor, in standard deviations
#' of the response, which puts predictors measured in different units side by
#' side.
#'
#' @param x A fit returned by [mom_pt()].
#' @param which For `type = "inclusion"`: which panels to draw,
#'   `"inclusion"`, `"running"` or both.
#' @param coefs Coefficients (names or positions) to show in every panel;
#'   `NULL` (the default) shows the most probable ones (see `top`).
#' @param top With `coefs = NULL`: how many of the most probable coefficients
#'   the inclusion and coefficient panels show, a positive whole number, or
#'   `Inf` for all. Default 20. The running-mean panel shows at most six.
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
#' plot(fit, type = "coefficients", coefs = c("Air.Flow", "Water.Temp"))
#' @export
plot.mom_pt <- function(x, which = c("inclusion", "running"), coefs = NULL,
                        type = c("inclusion", "coefficients"), level = 0.95,
                        scale = c("original", "standardised"), top = 20, ...) {
  type <- check_choice(type, c("inclusion", "coefficients"), "type")
  top <- check_top(top)
  shown <- if (is.null(coefs)) shown_predictors(x$inclusion, top) else
    plotted_coefficients(coefs, names(x$inclusion))
  if (type == "coefficients") {
    scale <- check_choice(scale, c("original", "standardised"), "scale")
    plot_coefficients(x, shown, level, scale, ...)
    return(invisible(x))
  }
  which <- check_choices(which, c("inclusion", "running"))
  if (length(which) > 1) {
    old <- graphics::par(mfrow = c(1, length(which)))
    on.exit(graphics::par(old))
  }
  if ("inclusion" %in% which) plot_inclusion(x, shown, ...)
  if ("running" %in% which) {
    plot_running_means(x, if (is.null(coefs)) utils::head(shown, 6) else shown, ...)
  }
  invisible(x)
}

# Positions of the predictors named or numbered in `coefs`.
plotted_coefficients <- function(coefs, names) {
  positions <- if (is.character(coefs)) match(coefs, names) else coefs
  if (!is.numeric(positions) || !length(positions) || anyNA(positions) ||
      any(positions < 1 | positions > length(names) | positions != round(positions))) {
    stop_arg("`coefs` must name or number coefficients of the fit.")
  }
  positions
}

# An empty plot with our defaults for the frame, any of which the caller's
# graphical parameters replace.
plot_frame <- function(defaults, dots) {
  do.call(graphics::plot, utils::modifyList(defaults, dots))
}

# The predictors at `shown`, most probable first.
plot_inclusion <- function(fit, shown, ...) {
  by_run <- fit$inclusion_by_run
  order <- shown[order(-fit$inclusion[shown])]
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

# Posterior means and intervals of the predictors at `shown`, one row each,
# coloured by inclusion, most probable at the top.
# The response's spread that standardised effects are measured in: the
# prior's (its sd without outliers) when the fit standardised, else the sd of
# the response less its offset.
response_spread <- function(fit) {
  if (fit$settings$standardize) fit$scaling$y_scale else stats::sd(modelled_response(fit))
}

plot_coefficients <- function(fit, shown, level, scale, ...) {
  require_draws(fit, "The coefficient plot")
  shown <- shown[order(-fit$inclusion[shown])]
  interval <- confint.mom_pt(fit, parm = shown + 1L, level = level)
  means <- fit$coefficients[shown + 1L]
  if (scale == "standardised") {
    per_sd <- apply(fit$x[, shown, drop = FALSE], 2, stats::sd) / response_spread(fit)
    interval <- interval * per_sd
    means <- means * per_sd
  }
  p <- length(shown)
  order <- rev(seq_len(p))
  # From light to dark, none so light that an interval fades into the page.
  palette <- grDevices::hcl.colors(11, "viridis", rev = TRUE)
  colours <- palette[1 + round(10 * fit$inclusion[shown][order])]
  xlab <- if (scale == "standardised") "Standardised coefficient" else "Coefficient"
  old <- graphics::par(mar = pmax(graphics::par("mar"),
                                  c(0, max(nchar(names(means))) * 0.5 + 1, 0, 0)))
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

# The running means of the predictors at `coefs`.
plot_running_means <- function(fit, coefs, ...) {
  names <- names(fit$inclusion)
  draws <- inclusion_estimate_draws(fit$draws)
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
