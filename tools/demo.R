# The README's demo: Bayesian variable selection for the Boston housing data
# (MASS), a printed summary, and the plot saved to man/figures/.
library(tevka)

data("Boston", package = "MASS")
set.seed(2026)
fit <- mom_pt(medv ~ ., data = Boston, n_iter = 6000, burn_in = 1000)
print(fit)
print(summary(fit))

out <- file.path("man", "figures", "README-boston.png")
if (dir.exists(dirname(out))) {
  grDevices::png(out, width = 1100, height = 500, res = 100)
  plot(fit)
  grDevices::dev.off()
  cat("Plot written to", out, "\n")
}
