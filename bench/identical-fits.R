# A panel of fits that takes every path of a fit (the default Boston and
# diabetes fits, a fixed length, a tuned ladder, many predictors, a timed fit, run-length
# doubling, and doubling with a tempered chain added), for checking that a
# change which should change no result changes none. Fit with one build,
# then the other, then compare:
#   Rscript bench/identical-fits.R fit <library> <file.rds>
#   Rscript bench/identical-fits.R compare <before.rds> <after.rds>
# `library` is where that build of tevka is installed (R CMD INSTALL -l).
args <- commandArgs(trailingOnly = TRUE)

without_environment <- function(terms) {
  attributes(terms) <- attributes(terms)[names(attributes(terms)) != ".Environment"]
  terms
}

panel_fits <- function() {
  data("Boston", package = "MASS", envir = environment())
  data("diabetes", package = "lars", envir = environment())
  wide <- withr::with_seed(1, {
    x <- matrix(rnorm(40 * 60), 40, 60, dimnames = list(NULL, paste0("x", 1:60)))
    list(x = x, y = drop(x[, 1:3] %*% c(1.5, -1, 1)) + rnorm(40, sd = 0.5))
  })
  # Two near copies of one signal and no moves between them: the runs keep
  # disagreeing, so the length doubles.
  copies <- withr::with_seed(2, {
    z <- rnorm(40)
    list(x = cbind(a = z + rnorm(40, sd = 0.003), b = z + rnorm(40, sd = 0.003), c = rnorm(40)),
         y = 2 * z + rnorm(40, sd = 0.2))
  })
  # The same with more predictors than observations and no moves between
  # models either: the later passes temper.
  wide_copies <- withr::with_seed(3, {
    z <- rnorm(30)
    x <- matrix(rnorm(30 * 50), 30, 50, dimnames = list(NULL, paste0("x", 1:50)))
    x[, 1] <- z + rnorm(30, sd = 0.01)
    x[, 2] <- z + rnorm(30, sd = 0.01)
    list(x = x, y = 2 * z + rnorm(30, sd = 0.3))
  })
  quiet <- function(expr) suppressWarnings(suppressMessages(expr))
  fits <- list(
    boston = withr::with_seed(2026, mom_pt(medv ~ ., data = Boston)),
    diabetes = withr::with_seed(7, quiet(mom_pt(unclass(diabetes$x), diabetes$y))),
    mtcars = withr::with_seed(3, mom_pt(mpg ~ ., data = mtcars, n_iter = 2000, burn_in = 500)),
    auto = withr::with_seed(4, mom_pt(mpg ~ wt + hp + qsec, data = mtcars,
                                      inverse_temperatures = "auto", n_iter = 1000)),
    wide = withr::with_seed(5, quiet(mom_pt(wide$x, wide$y, max_iter = 6000))),
    timed = withr::with_seed(6, withr::with_options(list(tevka.long_fit = 0),
                                                    quiet(mom_pt(wide$x, wide$y, n_iter = 600)))),
    doubling = withr::with_seed(1, quiet(mom_pt(copies$x, copies$y, max_iter = 12000,
                                                twin_threshold = NULL, large_jump_prob = 0))),
    tempered = withr::with_seed(1, quiet(mom_pt(wide_copies$x, wide_copies$y, max_iter = 6000,
                                                twin_threshold = NULL, large_jump_prob = 0,
                                                predictor_swaps = 0, model_moves = 0))))
  # The calls name the seeds' wrappers, the terms keep the environment the
  # formula was made in, and the settings' fields come in the order they
  # were set: none of it is anything a build computes.
  lapply(fits, function(f) {
    f$call <- NULL
    f$settings <- f$settings[order(names(f$settings))]
    if (!is.null(f$terms)) {
      f$terms <- without_environment(f$terms)
      attr(f$model, "terms") <- without_environment(attr(f$model, "terms"))
    }
    f
  })
}

if (identical(args[1], "fit")) {
  library(tevka, lib.loc = args[2])
  saveRDS(panel_fits(), args[3])
} else if (identical(args[1], "compare")) {
  before <- readRDS(args[2])
  after <- readRDS(args[3])
  same <- vapply(names(before), function(n) identical(before[[n]], after[[n]]), NA)
  print(data.frame(fit = names(same), identical = same,
                   n_iter = vapply(after, function(f) f$settings$n_iter, 0L),
                   n_temps = vapply(after, function(f) f$settings$n_temps, 0L)),
        row.names = FALSE)
  if (!all(same)) quit(status = 1)
} else {
  stop("usage: Rscript bench/identical-fits.R fit <library> <file> | compare <before> <after>")
}
