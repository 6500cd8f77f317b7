# A few small calls that reach every path that holds R objects: a plain call,
# several runs, a call stopped by an error inside sample.int, a call stopped by
# a coercion warning, a rejected call, calls with progress reports and one
# stopped by its progress callback, a full fit with its summary, a call with
# moves between twins, and a call with a worker thread (n at the split,
# src/sampler/row_workers.h), finished and stopped by an error inside sample.int.
# Each result is compared with one made before the checker was switched on.
#
#   Rscript tools/small-calls.R             plain (valgrind runs it this way)
#   Rscript tools/small-calls.R --gctorture  with gctorture(TRUE) around the calls
suppressPackageStartupMessages(library(tevka))
torture <- "--gctorture" %in% commandArgs(trailingOnly = TRUE)

set.seed(7)
n <- 8
X <- matrix(rnorm(n * 2), n)
y <- X[, 1] + rnorm(n)
args <- list(c(0.1, 0), y, X, c(1, 0.7), c(0.3, 0.3), 4, 1, 0.05, 0.5, 0.4,
             6L, 2L, 1L, 2L, 2L, 0.3, 1L)
native <- function(a = args) do.call(tevka:::mom_parallel_tempering_cpp, a)
n_split <- 1000
X_split <- matrix(rnorm(n_split * 2), n_split) # nolint: object_name_linter.
split_args <- replace(args, c(2:3, 14), list(X_split[, 1] + rnorm(n_split), X_split, 1L))
threaded <- function() {
  do.call(tevka:::mom_pt_sample_cpp, c(split_args, list(options = list(threads = 2L))))
}
# Near-copies of one column, with moves between them and a learnt scale.
twin_args <- replace(args, 3, list(cbind(X[, 1], X[, 1] + 0.1 * X[, 2])))
with_twins <- function() {
  do.call(tevka:::mom_pt_sample_cpp,
          c(twin_args, list(options = list(twin_moves = TRUE, twin_threshold = 0.5,
                                           learn_sigma2 = TRUE))))
}
with_progress_callback <- function(callback) {
  do.call(tevka:::mom_pt_sample_cpp, c(args, list(options = list(progress = callback))))
}
data <- data.frame(y = y, a = X[, 1], b = X[, 2], g = factor(rep(c("u", "v"), n / 2)))
fit_small <- function() mom_pt(y ~ ., data = data, n_iter = 6, burn_in = 2, n_runs = 2)

# Runs f() with base R's sample.int replaced by `replacement`.
with_sample_int <- function(replacement, f) {
  original <- get("sample.int", envir = baseenv())
  swap <- function(value) {
    unlockBinding("sample.int", baseenv())
    assign("sample.int", value, envir = baseenv())
    lockBinding("sample.int", baseenv())
  }
  swap(replacement)
  on.exit(swap(original))
  f()
}

calls <- list(
  plain = function() native(),
  three_runs = function() native(replace(args, 14, list(3L))),
  sample_int_error = function() {
    with_sample_int(function(n) stop("stopped inside sample.int"),
                    function() tryCatch(native(), error = conditionMessage))
  },
  coordinate_order_warning = function() {
    with_sample_int(function(n) c(1e10, seq_len(n)),
                    function() tryCatch(native(), warning = conditionMessage))
  },
  argument_warning = function() {
    tryCatch(native(replace(args, 11, list(1e10))), warning = conditionMessage)
  },
  rejected = function() tryCatch(native(replace(args, 13, list(0L))), error = conditionMessage),
  threaded = threaded,
  twins = with_twins,
  threaded_error = function() {
    original <- get("sample.int", envir = baseenv())
    count <- 0
    with_sample_int(function(n) {
      count <<- count + 1
      if (count == 5) stop("stopped inside sample.int")
      original(n)
    }, function() tryCatch(threaded(), error = conditionMessage))
  },
  progress = function() {
    reports <- integer(0)
    value <- with_progress_callback(function(i) reports <<- c(reports, i))
    list(value, reports)
  },
  progress_error = function() {
    tryCatch(with_progress_callback(function(i) stop("stopped by the progress callback")),
             error = conditionMessage)
  },
  fit = function() {
    fit <- fit_small()
    list(coef(fit), utils::capture.output(summary(fit)))
  }
)

run_all <- function() {
  lapply(calls, function(f) {
    set.seed(1)
    value <- f()
    list(value = value, seed = .Random.seed)
  })
}

reference <- run_all()
if (torture) gctorture(TRUE)
checked <- run_all()
if (torture) gctorture(FALSE)

same <- vapply(names(calls), function(k) identical(checked[[k]], reference[[k]]), logical(1))
if (!all(same)) {
  cat("results differ for:", names(calls)[!same], "\n")
  quit(status = 1)
}
cat(sprintf("%d small calls%s: results identical to the reference\n", length(calls),
            if (torture) " under gctorture" else ""))
