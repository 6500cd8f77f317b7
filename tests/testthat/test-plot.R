# The inclusion panel in column order (every column at its position, only the
# most probable named) and the running means' axis, read back from the
# display list of a null device.

fit <- quick_fit(y ~ ., data = known_answer_data(n = 80), n_iter = 300, burn_in = 100)

# The arguments of every call to the graphics routine `routine` (e.g.
# "C_text") that the last plot recorded.
recorded_calls <- function(routine) {
  args <- lapply(grDevices::recordPlot()[[1]], `[[`, 2)
  lapply(Filter(function(a) identical(a[[1]]$name, routine), args), `[`, -1)
}

local_null_device <- function(env = parent.frame()) {
  grDevices::pdf(NULL)
  grDevices::dev.control("enable")
  withr::defer(grDevices::dev.off(), envir = env)
}

test_that("order = \"column\" draws the columns at their positions and names the most probable", {
  local_null_device()
  expect_identical(plot(fit, order = "column"), fit)
  plot(fit, which = "inclusion", order = "column")
  needles <- recorded_calls("C_segments")[[1]]
  expect_identical(needles[[1]], as.numeric(seq_along(fit$inclusion)))
  expect_identical(needles[[4]], fit$inclusion)
  above <- fit$inclusion[fit$inclusion > 0.5]
  expect_identical(recorded_calls("C_text")[[1]][[2]], names(sort(above, decreasing = TRUE)))

  # `coefs` picks columns, still at their own positions and in column order.
  plot(fit, which = "inclusion", order = "column", coefs = c("n2", "big"))
  expect_identical(recorded_calls("C_segments")[[1]][[1]],
                   as.numeric(match(c("big", "n2"), names(fit$inclusion))))

  # With no column above 0.5 nothing is named, and the plot still draws.
  plot(fit, which = "inclusion", order = "column", coefs = c("n1", "n2"))
  written <- unlist(lapply(recorded_calls("C_text"), `[[`, 2))
  expect_false(any(c("n1", "n2") %in% written))

  expect_error(plot(fit, order = "position"),
               "`order` must be one of \"inclusion\", \"column\", not \"position\".",
               class = "tevka_error_argument")
})

test_that("thousands of columns get a numbered axis and at most five names", {
  local_null_device()
  p <- 4000
  set.seed(3)
  by_run <- matrix(runif(2 * p)^20, 2, p, dimnames = list(NULL, sprintf("nm%d", 1000 + 1:p)))
  by_run[, c(10, 11, 500, 2000, 3000, 3999, 4000)] <- 0.95
  wide <- structure(list(inclusion = colMeans(by_run), inclusion_by_run = by_run),
                    class = "mom_pt")
  plot(wide, which = "inclusion", order = "column")
  axes <- recorded_calls("C_axis")
  expect_false(any(vapply(axes, function(a) is.character(a[[3]]), NA)))
  expect_length(recorded_calls("C_text")[[1]][[2]], 5)
})

test_that("labels of neighbouring columns are moved apart, others left where they are", {
  local_null_device()
  plot(NA, xlim = c(0, 100), ylim = c(0, 1))
  labels <- c("nm450", "nm451", "nm490", "n")
  heights <- tevka:::label_heights(c(50, 51, 90, 52), rep(0.9, 4), labels, cex = 0.7)
  line <- graphics::strheight("M", cex = 0.7)
  expect_identical(heights[c(1, 3)], c(0.9, 0.9))
  expect_true(all(abs(diff(sort(heights[c(1, 2, 4)]))) > line))
})

test_that("the running means keep to the recorded iterations, their legend in the margin", {
  local_null_device()
  plot(fit, which = "running")
  iterations <- range(tevka:::recorded_iterations(fit))
  # The axis runs over the iterations with R's 4% on either side, no more.
  expect_equal(graphics::par("usr")[1:2], iterations + c(-1, 1) * 0.04 * diff(iterations))
  legend_text <- recorded_calls("C_text")[[1]]
  expect_true(all(legend_text[[1]]$x > graphics::par("usr")[2]))
})
