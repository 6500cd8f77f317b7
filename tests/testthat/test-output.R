# Output at scale: print() and summary() show the top predictors and count
# the rest, top_models() finds the most probable sets by their members and
# prints long ones shortened, and plots show the top predictors or `coefs`.

fit <- quick_fit(y ~ ., data = known_answer_data(n = 60), n_iter = 400, burn_in = 100)

test_that("print and summary show the top predictors and count the rest", {
  shown <- names(sort(fit$inclusion, decreasing = TRUE))[1:2]
  rest <- setdiff(names(fit$inclusion), shown)
  bound <- sprintf("from %.3f to %.3f", floor(1000 * min(fit$inclusion[rest]) + 1e-9) / 1000,
                   ceiling(1000 * max(fit$inclusion[rest]) - 1e-9) / 1000)
  count <- sprintf("... and %d more predictors, with inclusion %s", length(rest), bound)

  printed <- capture.output(print(fit, top = 2))
  rows <- sub(" .*", "", printed)
  expect_identical(rows[rows %in% names(coef(fit))], c("(Intercept)", shown))
  expect_match(printed, count, fixed = TRUE, all = FALSE)

  small <- summary(fit, top = 2)
  full <- summary(fit, top = Inf)
  printed <- capture.output(print(small))
  expect_identical(sub(" .*", "", printed)[sub(" .*", "", printed) %in% names(fit$inclusion)],
                   shown)
  expect_match(printed, count, fixed = TRUE, all = FALSE)
  expect_false(any(grepl("more predictors", capture.output(print(full)))))
  # `top` changes only which rows get the statistics from the draws.
  expect_identical(small$coefficients[shown, ], full$coefficients[shown, ])
  from_draws <- c("mean_if_included", "lower", "upper", "rhat", "ess")
  expect_true(all(is.na(small$coefficients[rest, from_draws])))
  cheap <- setdiff(names(full$coefficients), from_draws)
  expect_identical(small$coefficients[, cheap], full$coefficients[, cheap])
})

# Every rounded set visited, its probability averaged by brute force, most
# probable first: what top_models() must list.
brute_force_models <- function(pips) {
  all <- do.call(rbind, pips)
  visited <- unique(lapply(seq_len(nrow(all)), function(i) unname(which(all[i, ] > 0.5))))
  probability <- vapply(visited, function(set) {
    inside <- seq_len(ncol(all)) %in% set
    mean(apply(all, 1, function(p) prod(ifelse(inside, p, 1 - p))))
  }, 0)
  list(sets = visited[order(-probability)], probability = sort(probability, decreasing = TRUE))
}

test_that("top_models lists the most probable visited sets, long ones shortened in print", {
  p <- 30
  names <- sprintf("gene%02d", seq_len(p))
  long <- 1:12
  # Draws that stay in a set for a while, as a chain does, with probabilities
  # of exactly 0 and 1 among them.
  pips <- withr::with_seed(3, lapply(1:2, function(r) {
    m <- matrix(stats::runif(40 * p, 0, 0.3), 40, dimnames = list(NULL, names))
    m[, long] <- stats::runif(40 * length(long), 0.7, 1)
    m[sample(40, 15), 13] <- 0.9
    m[1:5, 14] <- 1
    m[6:8, 1] <- 0
    m[9:20, ] <- rep(m[9, ], each = 12)
    m
  }))
  toy <- fit
  toy$draws$pip_draws <- pips
  toy$inclusion <- colMeans(do.call(rbind, pips))
  exact <- brute_force_models(pips)
  models <- top_models(toy, n = 3)
  expect_identical(lapply(seq_len(3), function(i) unname(which(attr(models, "membership")[i, ]))),
                   exact$sets[1:3])
  expect_equal(models$probability, exact$probability[1:3], tolerance = 1e-12)
  expect_identical(models$predictors[1], paste(names[exact$sets[[1]]], collapse = " + "))

  printed <- capture.output(print(models))
  expect_match(printed, paste(paste(names[1:8], collapse = " + "), "+ ... (12 predictors)"),
               fixed = TRUE, all = FALSE)
  expect_false(any(grepl("gene12", printed)))
})

test_that("plots show the top predictors, or those in `coefs` in every panel", {
  grDevices::pdf(NULL)
  grDevices::dev.control("enable")
  withr::defer(grDevices::dev.off())
  # The labels of the axes the last plot drew, from the display list.
  axis_labels <- function() {
    args <- lapply(grDevices::recordPlot()[[1]], `[[`, 2)
    axes <- Filter(function(a) identical(a[[1]]$name, "C_axis"), args)
    unlist(lapply(axes, function(a) a[[4]]))
  }
  by_inclusion <- names(sort(fit$inclusion, decreasing = TRUE))
  plot(fit, which = "inclusion", top = 3)
  expect_identical(axis_labels(), by_inclusion[1:3])
  plot(fit, type = "coefficients", top = 2)
  expect_identical(axis_labels(), rev(by_inclusion[1:2]))
  plot(fit, type = "coefficients", coefs = c("n1", "big"))
  expect_setequal(axis_labels(), c("n1", "big"))
  plot(fit, which = "inclusion", coefs = 3:4)
  expect_setequal(axis_labels(), names(fit$inclusion)[3:4])
  # The running means show the predictors whose runs differ most, not the
  # most probable, whose runs are often all at 1.
  apart <- fit
  apart$inclusion_by_run[] <- 1
  apart$inclusion_by_run[, 4] <- c(0.3, 0.6)
  apart$inclusion_by_run[, 2] <- c(0.5, 0.6)
  expect_identical(head(tevka:::most_different(apart, 6), 2), c(4L, 2L))
})

test_that("moves between sets count the changes among each run's frequent sets", {
  fit <- quick_fit(y ~ big + small + n1, data = known_answer_data(n = 60), n_iter = 300,
                   burn_in = 100)
  # Rows as sets: {1}, {1, 2} alternate in blocks in run 1 (with one draw in
  # {3}, too rare to count); run 2 holds {1} throughout.
  a <- c(0.9, 0.1, 0.1)
  b <- c(0.9, 0.8, 0.2)
  rare <- c(0.2, 0.1, 0.7)
  blocks <- rep(c(1, 2, 1, 2), each = 50)
  run1 <- t(sapply(blocks, function(k) if (k == 1) a else b))
  run1[120, ] <- rare
  fit$draws$pip_draws <- list(run1, t(replicate(200, a)))
  moves <- tevka:::set_moves(fit)
  # Run 1 holds {1} for 99 of its 200 draws, the one set run 2 holds.
  expect_identical(unname(moves), rbind(c(3, 2, 99 / 200), c(0, 1, 1)))
  out <- capture.output(print(summary(fit)))
  expect_match(out, "per run of 200 iterations: 3, 0 (2, 1 sets); share of each run's draws in a set another run holds as often:  50%, 100%", # nolint: line_length_linter.
               fixed = TRUE, all = FALSE)
  # A thinned fit says that the changes are counted between its recorded draws.
  expect_match(tevka:::format_set_moves(moves, 800L, thin = 4L),
               "per run of 800 iterations, counted between the draws recorded every 4 iterations: 3, 0", # nolint: line_length_linter.
               fixed = TRUE)
})
