# Do default fits agree between runs? For Boston, mtcars and stackloss, fits
# with every default under 10 seeds: how many still warn that runs disagree,
# the run lengths the automatic choice settled on, and the time taken.
#
#   Rscript bench/agreement.R
#
# Written to bench/results/agreement-<date>.csv.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))
data("Boston", package = "MASS")

default_fits <- list(
  Boston = function() mom_pt(medv ~ ., data = Boston),
  mtcars = function() mom_pt(mpg ~ ., data = mtcars),
  stackloss = function() mom_pt(stack.loss ~ ., data = stackloss))

rows <- lapply(names(default_fits), function(name) {
  fits <- lapply(1:10, function(seed) {
    set.seed(seed)
    seconds <- system.time(fit <- default_fits[[name]]())[["elapsed"]]
    c(warned = length(summary(fit)$disagreeing) > 0, n_iter = fit$settings$n_iter,
      seconds = seconds)
  })
  fits <- do.call(rbind, fits)
  data.frame(data = name, warned = sum(fits[, "warned"]),
             n_iter = paste(fits[, "n_iter"], collapse = " "),
             mean_seconds = round(mean(fits[, "seconds"]), 1))
})
write_result(do.call(rbind, rows), "agreement")
