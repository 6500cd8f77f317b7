# The native covariance of the columns of a matrix of draws (vcov()'s): against
# stats::cov(), against its own definition (double sums in row order), the
# same for every thread count, and its argument checks.

covariance <- function(draws, threads = 1L) tevka:::draws_covariance(draws, threads)

# The covariance as src/draws/covariance.h defines it, in R's double
# arithmetic: each mean a sum in row order corrected once by its deviations'
# sum, each element the products of centred entries summed in row order from 0.
covariance_by_definition <- function(draws) {
  n <- nrow(draws)
  centred <- apply(draws, 2, function(column) {
    first <- Reduce(`+`, column, 0) / n
    column - (first + Reduce(`+`, column - first, 0) / n)
  })
  centred <- matrix(centred, n)
  out <- matrix(0, ncol(draws), ncol(draws))
  for (i in seq_len(ncol(draws))) for (j in seq_len(i)) {
    out[i, j] <- out[j, i] <- Reduce(`+`, centred[, i] * centred[, j], 0) / (n - 1)
  }
  out
}

test_that("the covariance agrees with stats::cov() at sizes that do not fill the blocks", {
  set.seed(1)
  # Columns around the tile (4) and the column block (64); rows around the
  # depth block (256).
  for (dims in list(c(2, 1), c(2, 5), c(3, 3), c(17, 63), c(40, 65), c(255, 7), c(256, 130),
                    c(513, 67))) {
    draws <- matrix(rnorm(prod(dims), mean = 3, sd = 0.1), dims[[1]], dims[[2]])
    reference <- cov(draws)
    got <- covariance(draws)
    info <- paste(dims, collapse = " x ")
    expect_identical(dim(got), as.integer(c(dims[[2]], dims[[2]])), info = info)
    expect_lt(max(abs(got - reference)), 1e-13 * max(abs(reference)), label = info)
    expect_true(isSymmetric(got, tol = 0), info = info)
  }
})

test_that("every element is its sum in row order, the same on 1, 2, 3 or more threads", {
  set.seed(2)
  draws <- matrix(rnorm(300 * 70, mean = c(-2, 0, 5)), 300, 70)
  one <- covariance(draws, 1)
  expect_identical(one, covariance_by_definition(draws))
  for (threads in c(2, 3, 64)) expect_identical(covariance(draws, threads), one)
  wide <- matrix(rnorm(9 * 261), 9, 261)
  expect_identical(covariance(wide, 3), covariance(wide, 1))
  expect_identical(covariance(wide, 2), covariance_by_definition(wide))
})

test_that("blocks of rows give the covariance of the rows stacked, however they are cut", {
  set.seed(3)
  draws <- matrix(rnorm(600 * 9, mean = 4), 600, 9, dimnames = list(NULL, letters[1:9]))
  whole <- covariance(draws, 2)
  for (cuts in list(c(300, 300), c(1, 599), c(255, 0, 2, 343), c(256, 256, 88))) {
    ends <- cumsum(cuts)
    blocks <- Map(function(from, to) draws[seq_len(to - from) + from, , drop = FALSE],
                  c(0, ends[-length(ends)]), ends)
    expect_identical(covariance(blocks, 3), whole, info = paste(cuts, collapse = " + "))
  }
  expect_identical(dimnames(whole), list(letters[1:9], letters[1:9]))
})

test_that("from a single draw every element is NaN, as the centred cross-products give", {
  single <- matrix(c(1, 2.5, -3), 1, 3, dimnames = list(NULL, c("a", "b", "c")))
  got <- covariance(single, 2)
  centred <- sweep(single, 2L, colMeans(single), check.margin = FALSE)
  expect_identical(got, crossprod(centred) / 0)
  expect_true(all(is.nan(got)))
})

test_that("vcov() is the covariance of the coefficient draws on the fit's threads", {
  d <- known_answer_data(n = 40)
  fit <- quick_fit(y ~ big + g, data = d, nu = 4, n_iter = 300, burn_in = 100, threads = 2)
  draws <- as.matrix(fit, what = "coefficients")
  v <- vcov(fit)
  expect_lt(max(abs(v - cov(draws))), 1e-13 * max(abs(diag(v))))
  expect_identical(v, covariance(draws, 1))
  expect_identical(vcov(fit), v)
  expect_identical(dimnames(v), list(names(coef(fit)), names(coef(fit))))
})

test_that("the covariance's arguments are checked before the routine runs", {
  draws <- matrix(rnorm(12), 4, 3)
  expect_error(covariance(matrix(1:6, 2)), "`draws` must be a double matrix",
               class = "tevka_error_argument")
  expect_error(covariance(draws[0, , drop = FALSE]), "at least one row",
               class = "tevka_error_argument")
  expect_error(covariance(as.vector(draws)), "`draws` must be a double matrix",
               class = "tevka_error_argument")
  expect_error(covariance(draws, 0), "`threads` must be at least 1",
               class = "tevka_error_argument")
  expect_error(covariance(draws, 1.5), "`threads` must be a whole number",
               class = "tevka_error_argument")
  expect_error(covariance(list(draws, draws[, 1:2])), "as many columns, not 3 and 2",
               class = "tevka_error_argument")
  expect_error(covariance(list()), "`draws` must be a double matrix or a list",
               class = "tevka_error_argument")
  # The routine's own checks, for a call that skips R's.
  native <- tevka:::column_covariance_cpp
  expect_error(native(list(draws[0, , drop = FALSE]), 1L), "at least one row",
               class = "tevka_error_argument")
  expect_error(native(list(draws), 0L), "at least 1", class = "tevka_error_argument")
  expect_error(native(list(draws, 1:3), 1L), "double matrices", class = "tevka_error_argument")
  expect_error(native(list(draws, draws[, 1])), "double matrices", class = "tevka_error_argument")
  expect_error(native(list(draws, draws[, 1:2]), 1L), "as many columns",
               class = "tevka_error_argument")
  expect_error(native(list(), 1L), "at least one matrix", class = "tevka_error_argument")
  expect_identical(dim(covariance(matrix(0, 3, 0))), c(0L, 0L))
})
