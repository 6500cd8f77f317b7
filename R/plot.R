# The plots of a fit (base graphics): inclusion probabilities by run, most
# probable first or in column order, their running means, and the
# coefficients with their intervals.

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
#' With `order = "column"`, the inclusion panel shows instead every
#' predictor (or those in `coefs`) at its column position, in column order,
#' for designs whose columns have an order of their own: the wavelengths of
#' a spectrum, the markers along a genome. The mean over runs is a needle at
#' each column and each run's values light points around its tip, so that
#' runs that disagree still stand apart; the axis numbers the columns rather
#' than naming them, which keeps thousands of columns fast and readable, and
#' the (at most five) most probable predictors above 0.5 (those of the
#' median probability model) are named beside their needles.
#'
#' With `type = "coefficients"`, one panel: each shown coefficient's
#' posterior mean (a point) and equal-tailed credible interval (a line),
#' coloured by its inclusion probability, most probable at the top.
#'
#' The coefficients shown are those named in `coefs`, in every panel; by
#' default the `top` most probable (20) in the inclusion and coefficient
#' panels, and in the running means the six whose runs differ most (the
#' more probable first among equals), those whose convergence is in doubt,
#' so that a fit of thousands of predictors draws a readable plot. `scale = "standardised"`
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
#' @param order For the inclusion panel: `"inclusion"` (the default), the
#'   shown predictors most probable first, or `"column"`, every predictor
#'   (`top` does not apply) or those in `coefs`, against its column position.
#' @param ... Further graphical parameters passed to [graphics::plot()], such
#'   as `main` or `xlab`; they replace the defaults.
#' @return `x`, invisibly.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' plot(fit)
#' plot(fit, type = "coefficients", scale = "standardised")
#' plot(fit, type = "coefficients", coefs = c("Air.Flow", "Water.Temp"))
#'
#' # Many ordered columns: inclusion along the columns.
#' x <- matrix(rnorm(100 * 200), 100, 200)
#' y <- x[, 50] - x[, 120] + rnorm(100)
#' wide <- mom_pt(x, y, n_iter = 600, burn_in = 200)
#' plot(wide, which = "inclusion", order = "column")
#' @export
plot.mom_pt <- function(x, which = c("inclusion", "running"), coefs = NULL,
                        type = c("inclusion", "coefficients"), level = 0.95,
                        scale = c("original", "standardised"), top = 20,
                        order = c("inclusion", "column"), ...) {
  type <- check_choice(type, c("inclusion", "coefficients"), "type")
  order <- check_choice(order, c("inclusion", "column"), "order")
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
  if ("inclusion" %in% which) {
    if (order == "inclusion") {
      plot_inclusion(x, shown, ...)
    } else {
      columns <- if (is.null(coefs)) seq_along(x$inclusion) else
        sort(unique(plotted_coefficients(coefs, names(x$inclusion))))
      plot_inclusion_by_column(x, columns, ...)
    }
  }
  if ("running" %in% which) {
    plot_running_means(x, if (is.null(coefs)) most_different(x, 6) else shown, ...)
  }
  invisible(x)
}

# Positions of the `count` predictors whose runs' inclusion probabilities
# differ most, the more probable first among equals.
most_different <- function(fit, count) {
  utils::head(order(-run_spread(fit$inclusion_by_run), -fit$inclusion), count)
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

# The predictors at `columns` (increasing positions) against their position:
# a needle per column for the mean over runs, each run's values light points
# at the same position. Only the few most probable are named, so that
# thousands of columns draw as fast as a few and no label hides another.
plot_inclusion_by_column <- function(fit, columns, ...) {
  means <- fit$inclusion[columns]
  plot_frame(list(x = NA, xlim = range(columns) + c(-0.5, 0.5), ylim = c(0, 1), xlab = "Column",
                  ylab = "Inclusion probability", main = "Inclusion probability by column"),
             list(...))
  graphics::abline(h = 0.5, col = "grey70", lty = 3)
  runs <- nrow(fit$inclusion_by_run)
  fills <- grDevices::adjustcolor(grDevices::hcl.colors(runs, "Dark 3"), alpha.f = 0.6)
  for (r in seq_len(runs)) {
    graphics::points(columns, fit$inclusion_by_run[r, columns], pch = 16, col = fills[r],
                     cex = 0.5)
  }
  # Flat ends, so that a column never included draws nothing.
  graphics::segments(columns, 0, columns, means, col = "grey15",
                     lwd = needle_width(length(columns)), lend = "butt")
  named <- labelled_columns(means)
  if (length(named)) {
    labels <- names(means)[named]
    graphics::text(columns[named], label_heights(columns[named], means[named], labels, 0.7),
                   labels, cex = 0.7, pos = 4, offset = 0.3, xpd = TRUE)
  }
  # Above the panel, where it hides no column at either end.
  graphics::legend("bottomright", inset = c(0, 1), horiz = TRUE, xpd = TRUE, bty = "n",
                   legend = c("mean over runs", paste("run", seq_len(runs))),
                   lwd = c(2, rep(NA, runs)), col = c("grey15", fills),
                   pch = c(NA, rep(16, runs)), cex = 0.7, text.width = NA)
}

# Needles as wide as the device can tell apart: thick for a few columns,
# hairlines for thousands.
needle_width <- function(p) max(0.5, min(3, 150 / p))

# Positions (within `inclusion`) of the at most `at_most` most probable
# predictors above 0.5, most probable first.
labelled_columns <- function(inclusion, at_most = 5) {
  above <- which(inclusion > 0.5)
  utils::head(above[order(-inclusion[above])], at_most)
}

# Heights for labels drawn right of (x, y), in that order: each at its own
# height, or moved down a line at a time until it overlaps none drawn before,
# as neighbouring columns of a spectrum would.
label_heights <- function(x, y, labels, cex) {
  width <- graphics::strwidth(labels, cex = cex)
  line <- 1.3 * graphics::strheight("M", cex = cex)
  for (k in seq_along(x)[-1]) {
    before <- seq_len(k - 1)
    beside <- before[x[before] < x[k] + width[k] & x[k] < x[before] + width[before]]
    while (any(abs(y[beside] - y[k]) < line)) y[k] <- y[k] - line
  }
  y
}

# The response's spread that standardised effects are measured in: the
# prior's (its sd without outliers) when the fit standardised, else the sd of
# the response less its offset.
response_spread <- function(fit) {
  if (fit$settings$standardize) fit$scaling$y_scale else stats::sd(modelled_response(fit))
}

# Posterior means and intervals of the predictors at `shown`, one row each,
# coloured by inclusion, most probable at the top.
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

# The running means of the predictors at `coefs`, one colour per predictor
# and one line type per run.
plot_running_means <- function(fit, coefs, ...) {
  names <- names(fit$inclusion)
  draws <- inclusion_estimate_draws(fit$draws)
  iterations <- recorded_iterations(fit)
  colours <- running_colours(length(coefs))
  labels <- c(names[coefs], paste("run", seq_along(draws)))
  # The legend goes in a right margin of its own, so that it covers none of
  # the lines' right-hand ends, where convergence is judged, and the axis
  # keeps to the iterations.
  old <- graphics::par(mar = legend_margin(graphics::par("mar"), labels, cex = 0.8))
  on.exit(graphics::par(old))
  plot_frame(list(x = NA, xlim = range(iterations), ylim = c(0, 1), xlab = "Iteration",
                  ylab = "Running mean of inclusion probability",
                  main = "Running means by run"),
             list(...))
  for (r in seq_along(draws)) {
    recorded <- draws[[r]][, coefs, drop = FALSE]
    running <- apply(recorded, 2, cumsum)
    dim(running) <- dim(recorded)
    running <- running / seq_len(nrow(recorded))
    graphics::matlines(iterations, running, col = colours, lty = r, lwd = 1.5)
  }
  usr <- graphics::par("usr")
  graphics::legend(usr[2], usr[4], legend = labels, xpd = TRUE, bty = "n", cex = 0.8,
                   col = c(colours, rep("grey30", length(draws))), lwd = 1.5,
                   lty = c(rep(1, length(coefs)), seq_along(draws)))
}

# Colours for `n` lines that stay apart on screen, in print and for the
# colour-blind: Okabe and Ito's, without the yellow that fades on white, and
# for more than seven an HCL palette of as many.
running_colours <- function(n) {
  okabe_ito <- grDevices::palette.colors(palette = "Okabe-Ito")
  distinct <- okabe_ito[c("orange", "skyblue", "bluishgreen", "blue", "vermillion",
                          "reddishpurple", "black")]
  unname(if (n <= length(distinct)) distinct[seq_len(n)] else grDevices::hcl.colors(n, "Dark 3"))
}

# Margins (lines) whose right one holds a legend of `labels` with a line
# sample each, at most half the figure wide, however long the names.
legend_margin <- function(mar, labels, cex) {
  text <- max(graphics::strwidth(labels, units = "inches", cex = cex))
  sample <- 4 * graphics::par("cin")[1] * cex
  inches <- min(text + sample, graphics::par("fin")[1] / 2)
  mar[4] <- max(mar[4], inches / (graphics::par("csi") * graphics::par("mex")) + 0.5)
  mar
}
