# The native routine's contract with R: which argument's conversion error is
# reported, coercions, the shape of the result and the routine table (the
# errors themselves are in test-arguments.R).

test_that("the error concerns the highest failing position", {
  set.seed(3)
  expect_argument_error(call_native(native_args(swap_every = 1:2, X = 1:36, nu = "a")),
                        "Expecting a single value: [extent=2].", "Rcpp::not_compatible")
  expect_argument_error(call_native(native_args(nu = "a", X = 1:36)), "target=double",
                        "Rcpp::not_compatible")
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
                     "_tevka_column_quantiles_cpp", "_tevka_predictor_quantiles_cpp",
                     "_tevka_slab_given_rest_cpp", "_tevka_column_covariance_cpp"))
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
  expect_argument_error(call_native(bad_thin), "`thin`", "std::invalid_argument")
  expect_argument_error(call_native(bad_nu), "target=double", "Rcpp::not_compatible")
  expect_false(exists(".Random.seed", globalenv(), inherits = FALSE))
})
