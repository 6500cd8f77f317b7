# What a fit says about itself while it runs and when it returns: the pass of
# the run-length doubling in the progress messages, a warning when the runs
# still disagree at max_iter or when the fit explains the noise, and the
# announcement of a long fit, which leaves the fit and the random stream
# exactly as they would be without it.

test_that("runs that still disagree at max_iter warn, and progress names each pass", {
  withr::local_options(progressr.enable = TRUE)
  # Two near copies of one signal and no moves between them: each run keeps
  # the one it found first.
  d <- withr::with_seed(2, {
    z <- rnorm(40)
    list(x = cbind(a = z + rnorm(40, sd = 0.003), b = z + rnorm(40, sd = 0.003), c = rnorm(40)),
         y = 2 * z + rnorm(40, sd = 0.2))
  })
  labels <- character(0)
  set.seed(1)
  expect_warning(
    withCallingHandlers(
      fit <- mom_pt(d$x, d$y, max_iter = 6000, twin_threshold = NULL, large_jump_prob = 0),
      progression = function(p) labels <<- c(labels, p$message)),
    "The runs still disagree, after 6000 iterations each (the longest `max_iter` allows), on the inclusion probability of `a`", # nolint: line_length_linter.
    fixed = TRUE, class = "tevka_warning_disagreement")
  expect_identical(fit$settings$n_iter, 6000L)
  expect_match(conditionMessage(tryCatch(tevka:::warn_if_runs_disagree(fit), warning = identity)),
               "runs this far apart would need of the order of [0-9,]+ iterations each")
  expect_identical(unique(sub(", about .*", "", labels)),
                   c("pass 1 of at most 2: 3000 iterations per run",
                     "pass 2 of at most 2: 6000 iterations per run"))
})

test_that("the warning says how long runs this far apart would take to agree", {
  # Worked by hand: the variance of (0.9, 0.1, 0.5, 0.6) is 0.10917; four
  # runs of sd 0.1 / 2.0588 (their mean range 0.1, d2 of control charts)
  # need 4000 * 0.10917 / 0.048573^2 recorded iterations after the burn-in
  # of 2000, about 187080 in all.
  expect_equal(vapply(c(2, 4), tevka:::mean_normal_range, 0), c(1.1284, 2.0588), tolerance = 1e-4)
  fit <- list(inclusion_by_run = cbind(a = c(0.9, 0.1, 0.5, 0.6), b = c(0.5, 0.45, 0.55, 0.5),
                                       c = c(0.5, 0.52, 0.49, 0.45), d = c(0.5, 0.5, 0.5, 0.62)),
              settings = list(n_iter = 6000L, burn_in = 2000L))
  expect_equal(tevka:::iterations_to_agree(fit, c("a", "b")), 187080, tolerance = 1e-4)
  expect_identical(tevka:::length_to_agree_sentence(fit, c("a", "b")), " If their spread shrank only as Monte Carlo error does (as 1 / sqrt(iterations)), runs this far apart would need of the order of 200,000 iterations each (30 times these) before the largest spread averaged 0.1; more if they stay in different sets of predictors.") # nolint: line_length_linter.
  # Just beyond the runs' length: no multiple; already as close: no sentence.
  expect_match(tevka:::length_to_agree_sentence(fit, "d"),
               "of the order of 8,000 iterations each before", fixed = TRUE)
  expect_identical(tevka:::length_to_agree_sentence(fit, "c"), "")
})

test_that("with p >= n and a learnt prior inclusion, the passes after the first temper", {
  # Near copies of one signal among noise, no moves between them: the first
  # pass disagrees.
  d <- withr::with_seed(2, {
    z <- rnorm(12)
    x <- cbind(a = z + rnorm(12, sd = 0.003), b = z + rnorm(12, sd = 0.003),
               matrix(rnorm(12 * 12), 12, dimnames = list(NULL, paste0("n", 1:12))))
    list(x = x, y = 2 * z + rnorm(12, sd = 0.2))
  })
  set.seed(1)
  # It also warns that it may be fitting the noise (12 observations).
  warned <- character(0)
  withCallingHandlers(
    fit <- mom_pt(d$x, d$y, max_iter = 6000, twin_threshold = NULL, large_jump_prob = 0,
                  predictor_swaps = 0, model_moves = 0),
    tevka_warning = function(w) {
      warned <<- c(warned, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  expect_match(warned, "With at least as many predictors as observations the runs can settle on different sets of predictors that fit about equally well: raise `max_iter` and give every pass tempered chains (`n_temps = 2` or more)", # nolint: line_length_linter.
               fixed = TRUE, all = FALSE)
  expect_identical(fit$settings$n_iter, 6000L)
  expect_identical(fit$settings$n_temps, 2L)
  expect_identical(fit$settings$inverse_temperatures, tevka:::default_ladder(12, 2L))
  expect_output(print(summary(fit)), "Ladder: 2 chains, the second added after the first pass's runs disagreed", fixed = TRUE) # nolint: line_length_linter.

  # Only then, and never over a ladder the user chose.
  cases <- list(list(12, 14, beta_binomial(), TRUE), list(12, 12, beta_binomial(), TRUE),
                list(14, 12, beta_binomial(), FALSE), list(12, 14, 0.5, FALSE))
  for (case in cases) {
    expect_identical(tevka:::default_temper_on_retry(case[[1]], case[[2]], case[[3]]), case[[4]])
  }
  tempered <- list(n_temps = 3L, inverse_temperatures = c(1, 0.5, 0.25))
  expect_identical(tevka:::retry_ladder(tempered, 12), tempered)
})

test_that("a fit that explains the noise warns and says what to change", {
  overfit <- withr::with_seed(11, {
    x <- matrix(rnorm(20 * 60), 20)
    list(x = x, y = x[, 1] + rnorm(20))
  })
  exact <- withr::with_seed(12, {
    x <- matrix(rnorm(30 * 3), 30)
    list(x = x, y = drop(x %*% c(1, -1, 0.5)) + rnorm(30, sd = 1e-6))
  })
  advice <- "Try a smaller `spike_sd`, a sparser `prior_inclusion` such as `beta_binomial(1, ncol(x))`, or a fixed `sigma2`." # nolint: line_length_linter.
  cases <- list(
    list(quote(mom_pt(overfit$x, overfit$y, spike_sd = 0.05, prior_inclusion = 0.5)),
         "with 60 predictors for 20 observations it spends"),
    list(quote(mom_pt(exact$x, exact$y)), "the learnt error scale (posterior median"))
  for (case in cases) {
    set.seed(1)
    w <- NULL
    withCallingHandlers(
      eval(as.call(c(as.list(case[[1]]), n_iter = 1500, burn_in = 500, n_runs = 2))),
      tevka_warning_overfit = function(cnd) w <<- cnd,
      warning = function(cnd) invokeRestart("muffleWarning"))
    expect_true(inherits(w, "tevka_warning_overfit") && inherits(w, "tevka_warning"))
    expect_match(conditionMessage(w), case[[2]], fixed = TRUE)
    expect_match(conditionMessage(w), advice, fixed = TRUE)
  }
  expect_no_warning(quick_fit(y ~ ., data = known_answer_data(n = 60)))
  # A sparse answer that explains nearly all of the response in sample, with
  # more predictors than observations, is no sign of fitting the noise: here
  # a smooth "spectrum" of 60 wavelengths driven by two factors, as NIR
  # spectra are, whose spikes can fit little between them.
  sparse <- withr::with_seed(13, {
    factors <- matrix(rnorm(30 * 2), 30)
    x <- factors %*% rbind(sin(1:60 / 10), cos(1:60 / 7)) + matrix(rnorm(30 * 60, sd = 0.05), 30)
    list(x = x, y = 2 * x[, 10] + rnorm(30, sd = 0.1))
  })
  set.seed(1)
  fit <- withCallingHandlers(
    mom_pt(sparse$x, sparse$y, n_iter = 1500, burn_in = 500, n_runs = 2),
    tevka_warning_disagreement = function(cnd) invokeRestart("muffleWarning"))
  explained <- 1 - sum(fit$residuals^2) / sum((sparse$y - mean(sparse$y))^2)
  expect_gt(explained, 0.99)
})

test_that("a spike of the user's that lets the predictors that are out fit the data warns", {
  d <- withr::with_seed(5, {
    x <- matrix(rnorm(400 * 8), 400)
    list(x = x, y = x[, 1] + rnorm(400))
  })
  fit_with <- function(spike_sd) {
    set.seed(1)
    mom_pt(d$x, d$y, spike_sd = spike_sd, n_iter = 200, burn_in = 50, n_runs = 1)
  }
  w <- tryCatch(fit_with(0.05), warning = identity)
  expect_s3_class(w, "tevka_warning_spike")
  expect_match(conditionMessage(w),
               "With `spike_sd = 0.05` the spikes of the predictors that are out fit [0-9.]+ effective degrees of freedom between them") # nolint: line_length_linter.
  chosen <- as.numeric(sub(".*here ([0-9.e-]+)\\).*", "\\1", conditionMessage(w)))
  # The spike the message offers is the default, and neither it nor a
  # spike within a few degrees of freedom warns.
  set.seed(1)
  default <- mom_pt(d$x, d$y, n_iter = 200, burn_in = 50, n_runs = 1)
  expect_identical(default$settings$spike_sd, chosen)
  expect_no_warning(fit_with(chosen))
  expect_no_warning(fit_with(1.5 * chosen))
})

test_that("a long fit is announced, and the timing changes neither the fit nor the stream", {
  x <- matrix(withr::with_seed(5, rnorm(200 * 30)), 200)
  y <- x[, 1] - x[, 2] + withr::with_seed(6, rnorm(200))
  set.seed(5)
  quiet <- mom_pt(x, y, n_iter = 500, burn_in = 100)
  after_quiet <- .Random.seed
  withr::local_options(tevka.long_fit = 0)
  set.seed(5)
  expect_message(announced <- mom_pt(x, y, n_iter = 500, burn_in = 100),
                 "^This fit will take about .* \\(4 runs of 500 iterations, 1 at a time\\)\\.\n$",
                 class = "tevka_message")
  expect_identical(announced, quiet)
  expect_identical(.Random.seed, after_quiet)
  set.seed(5)
  expect_message(mom_pt(x, y, max_iter = 6000, n_runs = 2),
                 "2 runs of 3000 iterations, 1 at a time), and twice as long again for each doubling", # nolint: line_length_linter.
                 fixed = TRUE, class = "tevka_message")
  # No doubling fits within max_iter = 3000, so none is promised.
  set.seed(5)
  expect_message(mom_pt(x, y, max_iter = 3000, n_runs = 2),
                 "2 runs of 3000 iterations, 1 at a time).\n", fixed = TRUE,
                 class = "tevka_message")
})
