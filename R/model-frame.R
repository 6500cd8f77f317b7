# The data a fit was made from, as R's modelling functions ask for them:
# model.frame() (the variables) and model.matrix() (the design, with its
# intercept column), from what the fit kept rather than by evaluating the call.

#' Model frame and design matrix of a fit
#'
#' `model.matrix()` returns the design the fit used: the intercept column
#' `(Intercept)` first, as in [lm()]'s design, then the columns the
#' coefficients were selected from (`fit$x`), one row per observation used.
#' For a fit from a formula it is the design [model.matrix()] made from the
#' formula and the data, with its attributes `assign` (the term of each
#' column) and `contrasts` (those of its factors), as `model.matrix()` of the
#' same formula in [lm()] gives it; for a fit from a matrix, the intercept
#' column and `x`, with its column names.
#'
#' `model.frame()` returns the variables: for a fit from a formula the model
#' frame it kept (after `subset` and `na.action`); for a fit from a matrix a
#' data frame of the response `y` and the columns of `x` (and `(offset)` when
#' the fit has an offset), whose terms are those of the formula `y ~` every
#' column of `x`.
#'
#' Both come from what the fit stored, not from evaluating the call again,
#' so they work wherever the fit is, without the data it was made from.
#'
#' @param object,formula A fit returned by [mom_pt()].
#' @param ... Unused.
#' @return `model.matrix()`: a numeric matrix, observations by 1 + the
#'   number of predictors. `model.frame()`: a data frame with a `"terms"`
#'   attribute.
#' @examples
#' set.seed(1)
#' d <- transform(warpbreaks, breaks = log(breaks))
#' fit <- mom_pt(breaks ~ wool + tension, data = d, n_iter = 600, burn_in = 200)
#' head(model.matrix(fit))
#' all.equal(model.matrix(fit), model.matrix(lm(breaks ~ wool + tension, data = d)))
#' head(model.frame(fit))
#' @importFrom stats model.matrix model.frame
#' @export
model.matrix.mom_pt <- function(object, ...) {
  check_no_dots(...)
  design <- cbind("(Intercept)" = 1, object$x)
  if (!is.null(object$assign)) attr(design, "assign") <- c(0L, object$assign)
  if (!is.null(object$contrasts)) attr(design, "contrasts") <- object$contrasts
  design
}

#' @rdname model.matrix.mom_pt
#' @export
model.frame.mom_pt <- function(formula, ...) {
  check_no_dots(...)
  if (!is.null(formula$model)) return(formula$model)
  matrix_frame(formula)
}

# A model frame for a fit from a matrix: the response, the predictors under
# their own names, and the offset as lm() names it.
matrix_frame <- function(fit) {
  predictors <- colnames(fit$x)
  response <- if ("y" %in% predictors) "(response)" else "y"
  frame <- data.frame(fit$y, fit$x, check.names = FALSE)
  names(frame)[1] <- response
  if (!is.null(fit$offset)) frame[["(offset)"]] <- fit$offset
  formula <- stats::reformulate(quote_names(predictors, collapse = NULL),
                                response = as.name(response))
  # Its variables are all in the frame: the terms need no environment, and
  # one here would keep the fit alive with them.
  environment(formula) <- baseenv()
  attr(frame, "terms") <- stats::terms(formula)
  frame
}
