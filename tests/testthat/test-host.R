# The coordinate order comes from base R's sample.int, evaluated on R's one
# random stream (the package's routine makes the same draws itself); what it
# returns or raises must never hurt the sampler.

test_that("an error inside sample.int reaches the caller unwrapped, after the draws before it", {
  calls <- new.env()
  calls$n <- 0
  boom <- structure(class = c("tevka_test_error", "error", "condition"),
                    list(message = "boom from sample.int", call = NULL))
  args <- native_args(n_iter = 10L, n_runs = 2L)
  set.seed(21)
  reference <- call_native(args)

  traced <- local({
    trace("sample.int", where = baseenv(), print = FALSE, tracer = bquote({
      assign("n", get("n", envir = .(calls)) + 1, envir = .(calls))
      if (get("n", envir = .(calls)) == 7) stop(.(boom))
    }))
    withr::defer(suppressMessages(untrace("sample.int", where = baseenv())))
    native <- run_from_seed(call_native, args, seed = 21)
    calls$n <- 0
    oracle <- run_from_seed(function(a) do.call(oracle_mom_pt, a), args, seed = 21)
    list(native = native, oracle = oracle)
  })
  native <- traced$native
  oracle <- traced$oracle

  expect_s3_class(native$value, "tevka_test_error")
  expect_identical(conditionMessage(native$value), "boom from sample.int")
  expect_identical(native$seed, oracle$seed)
  expect_s3_class(oracle$value, "tevka_test_error")
  set.seed(21)
  expect_identical(call_native(args), reference)
})

test_that("an unusable sample.int result is rejected with a clear error, not an argument error", {
  cases <- list(
    list(fn = function(n) seq_len(n)[-1], message = "it returned a vector of length 2."),
    list(fn = function(n) c(1L, 4L, 2L), message = "it returned 4 at position 2."),
    list(fn = function(n) c(0, 1, 2), message = "it returned 0 at position 1."),
    list(fn = function(n) c(1L, NA, 2L), message = "it returned NA at position 2."),
    list(fn = function(n) c("1", "2", "3"),
         message = "Not compatible with requested type: [type=character; target=integer].")
  )
  args <- native_args(p = 3)
  for (case in cases) {
    local({
      local_base_sample_int(case$fn)
      cnd <- expect_error(call_native(args), case$message, fixed = TRUE, info = case$message)
      expect_false(inherits(cnd, "tevka_error"), info = case$message)
    })
  }
  local({
    local_base_sample_int(function(n) rev(seq_len(n + 2)) - 0)
    expect_error(call_native(args),
                 "`sample.int(3)` must return at least 3 indices between 1 and 3", fixed = TRUE)
  })
})

test_that("only base R's own sample.int is used", {
  args <- native_args()
  set.seed(2)
  reference <- call_native(args)
  assign("sample.int", function(...) stop("not this one"), envir = globalenv())
  withr::defer(rm("sample.int", envir = globalenv()))
  set.seed(2)
  expect_identical(call_native(args), reference)

  local({
    local_base_sample_int(42)
    cnd <- expect_error(
      call_native(args),
      "Cannot convert object to a function: [type=double; target=CLOSXP, SPECIALSXP, or BUILTINSXP].", # nolint: line_length_linter.
      fixed = TRUE)
    expect_false(inherits(cnd, "tevka_error"))
  })
  local({
    # A replacement that returns a longer vector: only the first p entries count.
    local_base_sample_int(function(n) c(rev(seq_len(n)), 99L))
    expect_silent(call_native(args))
  })
})

test_that("a warning that ends the call during a coercion leaks nothing", {
  # 1e10 does not fit an integer: coercing the coordinate order warns, and an
  # exiting handler turns the warning into a jump out of the sampler.
  # Each call has allocated a 50000 x 10 draw matrix (4 Mb) before it jumps.
  args <- native_args(p = 10, n_iter = 50000L, burn_in = 0L)
  local_base_sample_int(function(n) c(1e10, seq_len(n)))
  used <- function() sum(gc(full = TRUE)[, 2])
  caught <- function() tryCatch(call_native(args), warning = function(w) conditionMessage(w))
  expect_match(caught(), "NAs introduced by coercion to integer range")
  before <- used()
  for (i in 1:5) caught()
  expect_lt(used() - before, 4)

  withr::local_options(warn = 2)
  expect_error(call_native(native_args(n_iter = 1e10)), "NAs introduced by coercion")
  expect_error(call_native(native_args(beta_init = complex(3, 1, 1), X = matrix(1L, 12, 3))),
               "imaginary parts discarded")
})

test_that("the package's routine draws sample.int's orders itself, under every generator", {
  # p = 70000 needs more than 16 random bits an index under "Rejection".
  cases <- list(
    list(kind = c("Mersenne-Twister", "Inversion", "Rejection"), p = 5),
    list(kind = c("Mersenne-Twister", "Inversion", "Rounding"), p = 5),
    list(kind = c("L'Ecuyer-CMRG", "Inversion", "Rejection"), p = 5),
    list(kind = c("Knuth-TAOCP-2002", "Box-Muller", "Rejection"), p = 2),
    list(kind = c("Wichmann-Hill", "Inversion", "Rounding"), p = 1),
    list(kind = c("Mersenne-Twister", "Inversion", "Rejection"), p = 70000)
  )
  old_kind <- RNGkind()
  withr::defer(suppressWarnings(do.call(RNGkind, as.list(old_kind))))
  for (case in cases) {
    suppressWarnings(do.call(RNGkind, as.list(case$kind)))
    few <- case$p > 100
    args <- native_args(p = case$p, n = if (few) 3 else 12, n_iter = if (few) 2L else 20L,
                        burn_in = 0L)
    info <- paste(c(case$kind, case$p), collapse = " ")
    expect_identical(run_from_seed(call_sampler, args, seed = 9),
                     run_from_seed(call_native, args, seed = 9), info = info)
  }
})

test_that("the package's routine still calls a replaced sample.int", {
  args <- native_args(n_iter = 10L)
  local_base_sample_int(function(n) rev(seq_len(n)))
  expect_identical(run_from_seed(call_sampler, args, seed = 3),
                   run_from_seed(call_native, args, seed = 3))
  local_base_sample_int(function(n) stop("no order here"))
  expect_error(call_sampler(args), "no order here")
})

test_that("the package's routine allocates in R far less often than once per iteration", {
  skip_if_not(capabilities("profmem"))
  # The vectors R allocates in a call (not its pages for small ones), after
  # a first call that loads whatever the call needs. What is left is the
  # .Random.seed written at each look for an interrupt, every few
  # milliseconds.
  allocations <- function(n_iter) {
    args <- native_args(p = 300, n_iter = n_iter, burn_in = 0L)
    file <- withr::local_tempfile()
    call_sampler(args)
    utils::Rprofmem(file, threshold = 100)
    call_sampler(args)
    utils::Rprofmem(NULL)
    sum(!startsWith(readLines(file), "new page"))
  }
  expect_lt(allocations(4000L) - allocations(20L), 400)
})

test_that("a handler of a time limit reached between orders sees the generator's state", {
  # As when sample.int is evaluated: .Random.seed is current when the
  # handler runs, and what the handler draws stays drawn.
  args <- native_args(p = 50, n_iter = 1e6L, burn_in = 0L)
  set.seed(4)
  start <- .Random.seed
  seen <- NULL
  local({
    setTimeLimit(elapsed = 0.3, transient = TRUE)
    on.exit(setTimeLimit())
    expect_error(withCallingHandlers(call_sampler(args), error = function(e) {
      seen <<- .Random.seed
      runif(1)
    }), "time limit")
  })
  expect_false(identical(seen, start))
  after <- .Random.seed
  assign(".Random.seed", seen, envir = globalenv())
  runif(1)
  expect_identical(after, .Random.seed)
})
