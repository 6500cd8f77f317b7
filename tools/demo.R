# The README's demo: Bayesian variable selection for the Boston housing data
# (MASS): the summary, intervals, the most probable models, predictions with
# intervals, and the plots saved to man/figures/.
library(tevka)

data("Boston", package = "MASS")
set.seed(2026)
fit <- mom_pt(medv ~ ., data = Boston)
print(summary(fit))
print(confint(fit, c("rm", "lstat", "tax")))
houses <- Boston[c(1, 381), ]
print(predict(fit, houses, interval = "prediction", level = 0.9))

figures <- file.path("man", "figures")
if (dir.exists(figures)) {
  grDevices::png(file.path(figures, "README-boston.png"), width = 1100, height = 500, res = 100)
  plot(fit)
  grDevices::dev.off()
  grDevices::png(file.path(figures, "README-coefficients.png"), width = 800, height = 500,
                 res = 100)
  plot(fit, type = "coefficients", scale = "standardised")
  grDevices::dev.off()
  cat("Plots written to", figures, "\n")
}
