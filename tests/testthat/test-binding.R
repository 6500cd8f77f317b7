# The native routine's contract with R: argument conversion and its errors,
# the up-front checks, and the shape of the result.

test_that("each argument position reports its own conversion error", {
  type_error <- function(type, target) {
    sprintf("Not compatible with requested type: [type=%s; target=%s].", type, target)
  }
  cases <- list(
    list(arg = "swap_every", value = 1:2, message = "Expecting a single value: [extent=2]."),
    list(arg = "large_jump_prob", value = "a", message = type_error("character", "double")),
    list(arg = "n_temps", value = list(1), message = type_error("list", "integer")),
    list(arg = "n_runs", value = integer(0), message = "Expecting a single value: [extent=0]."),
    list(arg = "thin", value = NULL, message = "Expecting a single value: [extent=0]."),
    list(arg = "n_iter", value = "10", message = type_error("character", "integer")),
    list(arg = "prior_inclusion", value = c(0.1, 0.2), message = "Expecting a single value: [extent=2]."),
    list(arg = "nu", value = NULL, message = "Expecting a single value: [extent=0]."),
    list(arg = "nu", value = "3", message = type_error("character", "double")),
    list(arg = "coef_scales", value = letters, message = type_error("character", "double")),
    list(arg = "inverse_temperatures", value = list(1), message = type_error("list", "double")),
    list(arg = "X", value = as.numeric(1:36), message = "Not a matrix.",
         class = "Rcpp::not_a_matrix"),
    list(arg = "X", value = data.frame(a = 1:12), message = type_error("list", "double")),
    list(arg = "y", value = NULL, message = type_error("NULL", "double")),
    list(arg = "beta_init", value = sum, message = type_error("builtin", "double"))
  )
  for (case in cases) {
    args <- native_args()
    args[case$arg] <- list(case$value)
    cnd <- tryCatch(call_native(args), error = identity)
    expect_identical(conditionMessage(cnd), case$message, info = case$arg)
    expected_class <- if (is.null(case$class)) "Rcpp::not_compatible" else case$class
    expect_s3_class(cnd, c(expected_class, "error"))
  }
})

test_that("the error concerns the highest failing position", {
  args <- native_args(swap_every = 1:2, X = 1:36, nu = "a")
  expect_error(call_native(args), "Expecting a single value: [extent=2].", fixed = TRUE)
  args <- native_args(nu = "a", X = 1:36)
  expect_error(call_native(args), "target=double", fixed = TRUE)
})

test_that("integer and logical inputs are coerced like R does", {
  args <- native_args(n = 6, p = 2, n_iter = 6L)
  args$X <- matrix(as.integer(round(args$X * 10)), 6, 2)
  args$y <- as.integer(round(args$y))
  args$thin <- 2.9
  args$n_runs <- TRUE
  reference <- args
  reference$X <- matrix(as.double(args$X), 6, 2)
  reference$y <- as.double(args$y)
  reference$thin <- 2L
  reference$n_runs <- 1L
  expect_identical(run_from_seed(call_native, args), run_from_seed(call_native, reference))
})

test_that("bad sizes and counts are rejected before anything is drawn", {
  cases <- list(
    list(args = list(thin = 0L), message = "`thin` must be 1 or more, not 0."),
    list(args = list(thin = -2L), message = "`thin` must be 1 or more, not -2."),
    list(args = list(swap_every = 0L), message = "`swap_every` must not be 0"),
    list(args = list(n_temps = 0L, inverse_temperatures = numeric(0)),
         message = "`n_temps` must be 1 or more, not 0."),
    list(args = list(n_runs = -1L), message = "`n_runs` must be 0 or more, not -1."),
    list(args = list(burn_in = -1L), message = "`burn_in` must be 0 or more, not -1."),
    list(args = list(n_iter = NA_integer_), message = "`n_iter` is NA"),
    list(args = list(burn_in = NA), message = "`burn_in` is NA"),
    list(args = list(thin = NA_real_), message = "`thin` is NA"),
    list(args = list(n_runs = NA_integer_), message = "`n_runs` is NA"),
    list(args = list(n_temps = NA_integer_), message = "`n_temps` is NA"),
    list(args = list(swap_every = NA_integer_), message = "`swap_every` is NA"),
    list(args = list(n_iter = 5L, burn_in = 10L),
         message = "`burn_in` (10) is larger than `n_iter` (5)"),
    list(args = list(n_iter = -.Machine$integer.max, burn_in = .Machine$integer.max),
         message = "would be -4294967294."),
    list(args = list(X = matrix(0, 11, 3)),
         message = "`X` must have length(y) = 12 rows and length(beta_init) = 3 columns, not 11 x 3."),
    list(args = list(X = matrix(0, 12, 4)), message = "not 12 x 4."),
    list(args = list(inverse_temperatures = 1),
         message = "`inverse_temperatures` has 1 elements but `n_temps` is 2."),
    list(args = list(coef_scales = c(1, 1)),
         message = "`coef_scales` has 2 elements but `beta_init` has 3.")
  )
  for (case in cases) {
    args <- do.call(native_args, case$args)
    set.seed(3)
    before <- .Random.seed
    expect_error(call_native(args), case$message, fixed = TRUE, info = case$message)
    expect_identical(.Random.seed, before, info = case$message)
  }
})

test_that("a conversion error leaves the generator state untouched", {
  set.seed(5)
  before <- .Random.seed
  expect_error(call_native(native_args(nu = "x")))
  expect_identical(.Random.seed, before)
})

test_that("longer temperature and scale vectors are accepted, extra elements ignored", {
  args <- native_args()
  longer <- args
  longer$inverse_temperatures <- c(args$inverse_temperatures, 99)
  longer$coef_scales <- c(args$coef_scales, 99, 99)
  expect_identical(run_from_seed(call_native, longer), run_from_seed(call_native, args))
})

test_that("the result has six named elements of the documented shapes", {
  shapes <- function(res) lapply(res[-1], dim)
  cases <- list(
    list(args = list(n_runs = 0L, K = 3), runs = 0, p = 3, K = 3, saved = NA),
    list(args = list(n_runs = 2L, K = 1), runs = 2, p = 3, K = 1, saved = 15),
    list(args = list(p = 0, n_runs = 2L, K = 2), runs = 2, p = 0, K = 2, saved = 15),
    list(args = list(n_iter = 25L, thin = 4L), runs = 1, p = 3, K = 2, saved = 5)
  )
  for (case in cases) {
    set.seed(11)
    before <- .Random.seed
    res <- call_native(do.call(native_args, case$args))
    expect_identical(names(res), result_names)
    expect_identical(attributes(res), list(names = result_names))
    expect_identical(shapes(res), list(
      beta_means = as.integer(c(case$runs, case$p)),
      local_acceptance = as.integer(c(case$runs, case$K)),
      large_jump_acceptance = as.integer(c(case$runs, case$K)),
      swap_acceptance = as.integer(c(case$runs, case$K - 1)),
      proposal_scales = as.integer(c(case$runs, case$K))))
    expect_length(res$pip_draws, case$runs)
    expect_null(names(res$pip_draws))
    for (draws in res$pip_draws) {
      expect_identical(attributes(draws), list(dim = as.integer(c(case$saved, case$p))))
      expect_type(draws, "double")
    }
    for (m in res[-1]) expect_identical(names(attributes(m)), "dim")
    if (case$runs == 0) expect_identical(.Random.seed, before)
  }
})

test_that("the routines are registered once, and only through the routine table", {
  routines <- getDLLRegisteredRoutines("tevka")
  expect_identical(names(routines$.Call),
                   c("_tevka_mom_parallel_tempering_cpp", "_tevka_mom_pt_sample_cpp",
                     "_tevka_column_quantiles_cpp", "_tevka_predictor_quantiles_cpp"))
  expect_identical(routines$.Call[[1]]$numParameters, 17L)
  expect_identical(routines$.Call[[2]]$numParameters, 18L)
  expect_length(routines$.C, 0)
  expect_length(routines$.Fortran, 0)
  expect_length(routines$.External, 0)
  expect_false(is.loaded("mom_parallel_tempering_cpp", PACKAGE = "tevka"))
  expect_false(is.loaded("mom_pt_sample_cpp", PACKAGE = "tevka"))
})

test_that("a rejected call does not create .Random.seed", {
  saved <- get(".Random.seed", globalenv())
  withr::defer(assign(".Random.seed", saved, globalenv()))
  bad_thin <- native_args(thin = 0L)
  bad_nu <- native_args(nu = "a")
  rm(".Random.seed", envir = globalenv())
  expect_error(call_native(bad_thin), "`thin`")
  expect_error(call_native(bad_nu), "target=double")
  expect_false(exists(".Random.seed", globalenv(), inherits = FALSE))
})
