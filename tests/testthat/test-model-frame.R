# model.matrix() and model.frame() of a fit: the design and the variables the
# fit used, from what it kept, for the formula and the matrix interface.

test_that("a formula fit's model.matrix() is lm()'s design, after its missing-value handling", {
  d <- known_answer_data(n = 60)
  d$n1[5] <- NA
  formula <- y ~ big + g + n1:g
  fit <- quick_fit(formula, data = d, na.action = stats::na.omit, n_iter = 300, burn_in = 100)
  design <- model.matrix(fit)
  expect_identical(design, model.matrix(lm(formula, data = d, na.action = stats::na.omit)))
  expect_identical(nrow(design), 59L)
  expect_error(model.matrix(fit, data = d), "Unused argument: `data`.",
               class = "tevka_error_argument")
})

test_that("a matrix fit's design is the intercept and x, and its frame rebuilds it", {
  d <- known_answer_data(n = 40)
  # A predictor called `y` leaves the response another name.
  x <- cbind(y = d$big, n1 = d$n1)
  fit <- quick_fit(x, d$y, offset = d$n2, n_iter = 300, burn_in = 100)
  design <- model.matrix(fit)
  expect_identical(design, cbind("(Intercept)" = 1, x))
  frame <- model.frame(fit)
  expect_identical(names(frame), c("(response)", "y", "n1", "(offset)"))
  expect_identical(frame[["(response)"]], d$y)
  expect_identical(stats::model.offset(frame), d$n2)
  rebuilt <- model.matrix(attr(frame, "terms"), frame)
  expect_equal(rebuilt, design, ignore_attr = TRUE)
  expect_identical(colnames(rebuilt), colnames(design))
})
