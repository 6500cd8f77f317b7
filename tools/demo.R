# The README's demo: Bayesian variable selection for the Boston housing data
# (MASS): the summary, intervals, the most probable models, predictions with
# intervals, and the plots, saved to a directory beside R's temporary one; with
# `--figures` (`Rscript tools/demo.R --figures`), to man/figures/ as the
# README's, so that a plain `make demo` leaves the checkout as it was.
library(tevka)

data("Boston", package = "MASS")
set.seed(2026)
fit <- mom_pt(medv ~ ., data = Boston)
print(summary(fit))
print(confint(fit, c("rm", "lstat", "tax")))
houses <- Boston[c(1, 381), ]
print(predict(fit, houses, interval = "prediction", level = 0.9))

# A directory of its own beside this session's temporary one, which R
# removes on exit.
figures <- if ("--figures" %in% commandArgs(trailingOnly = TRUE)) {
  file.path("man", "figures")
} else {
  file.path(dirname(tempdir()), "tevka-demo")
}
dir.create(figures, showWarnings = FALSE, recursive = TRUE)
grDevices::png(file.path(figures, "README-boston.png"), width = 1100, height = 500, res = 100)
plot(fit)
invisible(grDevices::dev.off())
grDevices::png(file.path(figures, "README-coefficients.png"), width = 800, height = 500, res = 100)
plot(fit, type = "coefficients", scale = "standardised")
invisible(grDevices::dev.off())
cat("Plots written to", figures, "\n")
