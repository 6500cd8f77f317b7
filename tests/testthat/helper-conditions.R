# An argument error raised before any draw: `expr` fails with class
# `tevka_error_argument` in front of `tevka_error` and the condition's own
# class (for the native routines, the class Rcpp gave it), a message holding
# `message`, and .Random.seed as it was (absent if it was absent).
expect_argument_error <- function(expr, message, class = "tevka_error_argument",
                                  info = message) {
  before <- get0(".Random.seed", envir = globalenv(), inherits = FALSE)
  cnd <- tryCatch(expr, error = identity)
  if (!inherits(cnd, "error")) return(fail(paste("No error; expected:", message), info = info))
  own <- if (class == "tevka_error_argument") character(0) else c(class, "C++Error")
  expect_identical(class(cnd), c("tevka_error_argument", "tevka_error", own, "error", "condition"),
                   info = info)
  expect_match(conditionMessage(cnd), message, fixed = TRUE, info = info)
  expect_identical(get0(".Random.seed", envir = globalenv(), inherits = FALSE), before,
                   info = info)
}
