# Point estimates and predictions: coef(), predict(), fitted(), nobs(),
# sigma(), and the design matrix of new data built the way the fit built its
# own.

#' Coefficients, predictions and fitted values of a fit
#'
#' `coef()` gives the posterior means of the coefficients on the original
#' scale, the intercept first. `predict()` applies them to new data (by
#' default, to the data of the fit), optionally with intervals and standard
#' errors from the recorded draws; `fitted()` returns the values for the data
#' of the fit.
#'
#' `interval = "credible"` gives an equal-tailed credible interval of the
#' mean response at each row (model-averaged over the recorded draws: the
#' quantiles of \eqn{\alpha + x^\top\beta} across draws);
#' `interval = "confidence"`, the name [stats::predict.lm()] uses, gives the
#' same interval.
#' `interval = "prediction"` gives one of a new observation at that row, which
#' adds the fitted Student-t error (the draw's `nu` and error scale, each when
#' it was learnt, the fixed value otherwise) to every draw of the mean.
#' The error quantiles paired with the draws follow a fixed low-discrepancy
#' sequence, so prediction intervals are reproducible and `predict()` draws
#' no random numbers.
#'
#' `se.fit = TRUE` adds the posterior standard deviation of the mean response
#' at each row, in the layout of [stats::predict.lm()]. Its `df` and
#' `residual.scale` describe the error of a new observation, which is
#' `residual.scale` times a Student-t variable with `df` degrees of freedom:
#' `df` is `nu` (`Inf` for normal errors) and `residual.scale` the error
#' scale in units of the response (its posterior mean when it was learnt).
#' The posterior is not Student-t around the fit, so the intervals come from
#' the draws' quantiles, not from `fit +/- qt(., df) * se.fit`. With learnt
#' degrees of freedom (`nu = NULL`) `df` is their posterior mean; prediction
#' intervals use each draw's own.
#'
#' Credible intervals of the mean and `se.fit` include the uncertainty of
#' the intercept, a parameter of the model sampled with the slopes.
#'
#' A fit with an offset adds it to every prediction: for a formula fit it is
#' computed from `newdata` (its `offset()` terms, and the fit's `offset`
#' argument evaluated there), as [stats::predict.lm()] does; for a matrix fit
#' with `newdata` it must be given as `offset`.
#'
#' @param object A fit returned by [mom_pt()].
#' @param newdata For a formula fit, a data frame with the variables of the
#'   formula's right-hand side, each of the type it had in the fit, as
#'   [stats::predict.lm()] demands (a factor or text where a factor was
#'   fitted, a number where a number was; factor levels and transformations
#'   are applied as in the fit). For a matrix fit, a matrix or data frame of
#'   numbers (logical values count as 0 and 1) with a column for every column
#'   of `x`, found by name: their order does not matter and further columns
#'   are ignored. Only when `x` had no column names (its columns are then
#'   called `x1`, `x2`, ...) can `newdata` have none either: its columns are
#'   then taken in order, and there must be as many as in `x`. Missing values
#'   give `NA` predictions, and a column of `NA` alone stands for missing
#'   values of whatever type was fitted. `NULL` (the default) predicts for the
#'   data of the fit.
#' @param interval `"none"` (the default), `"credible"` (or its synonym
#'   `"confidence"`) or `"prediction"`.
#' @param level Probability mass inside each interval, in (0, 1).
#' @param se.fit Also return the posterior standard deviations of the mean
#'   response? Default `FALSE`.
#' @param offset For a matrix fit with an offset and `newdata`: the offset of
#'   each row of `newdata` (numbers, `NA` giving `NA`). Formula fits take it
#'   from `newdata`.
#' @param ... Unused.
#' With `na.action = na.exclude` in the fit, `fitted()` and `predict()`
#' without `newdata` are padded with `NA` for the rows left out, as
#' `residuals()` is.
#'
#' @return `coef()`: a named numeric vector. `fitted()`, and `predict()` with
#'   `interval = "none"`: a numeric vector with one value per row. `nobs()`:
#'   the number of observations the fit used. `sigma()`: the error scale in
#'   units of the response, its posterior mean when it was learnt (as
#'   `glance()`'s `sigma` and `se.fit`'s `residual.scale`), its value when
#'   fixed. `predict()`
#'   with an interval: a matrix with columns `fit`, `lwr` and `upr`, as
#'   [stats::predict.lm()] returns. With `se.fit = TRUE`, `predict()` returns
#'   a list as [stats::predict.lm()] does: `fit` (the vector or matrix
#'   above), `se.fit` (the posterior standard deviations of the mean), `df`
#'   and `residual.scale` (see Details). Intervals and standard errors need
#'   the draws (`keep_draws = TRUE`, the default).
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' coef(fit)
#' new <- data.frame(Air.Flow = c(60, 70), Water.Temp = 20, Acid.Conc. = 85)
#' predict(fit, newdata = new)
#' predict(fit, newdata = new, interval = "prediction", level = 0.9)
#' predict(fit, newdata = new, interval = "confidence", se.fit = TRUE)
#' @export
coef.mom_pt <- function(object, ...) object$coefficients

#' @rdname coef.mom_pt
#' @export
predict.mom_pt <- function(object, newdata = NULL,
                           interval = c("none", "credible", "confidence", "prediction"),
                           level = 0.95, se.fit = FALSE, offset = NULL, ...) {
  check_no_dots(...)
  interval <- check_choice(interval, c("none", "credible", "confidence", "prediction"),
                           "interval")
  check_flag(se.fit, "se.fit")
  interval_probs(level)
  if (interval != "none") require_draws(object, "Intervals")
  if (se.fit) require_draws(object, "Standard errors")
  check_offset_use(newdata, offset)
  new <- if (is.null(newdata)) list(x = object$x, offset = object$offset) else
    new_design(object, newdata, offset)
  x <- new$x
  fit <- if (interval != "none") {
    predict_intervals(object, x, interval, level, new$offset)
  } else if (is.null(newdata)) {
    object$fitted.values
  } else {
    mean_fit(object, x, new$offset)
  }
  pad <- function(values) {
    if (is.null(newdata)) stats::napredict(object$na.action, values) else values
  }
  if (!se.fit) return(pad(fit))
  list(fit = pad(fit), se.fit = pad(mean_sd(object, x)), df = mean(nu_draws(object)),
       residual.scale = sigma_estimate(object))
}

#' @rdname coef.mom_pt
#' @export
fitted.mom_pt <- function(object, ...) stats::napredict(object$na.action, object$fitted.values)

#' @rdname coef.mom_pt
#' @export
nobs.mom_pt <- function(object, ...) object$nobs

#' @rdname coef.mom_pt
#' @export
sigma.mom_pt <- function(object, ...) {
  check_no_dots(...)
  sigma_estimate(object)
}

# The design matrix `x` of new data, built the way the fit built its own,
# and the rows' `offset` (NULL when the fit has none): for a matrix fit the
# one given, for a formula fit from newdata.
new_design <- function(object, newdata, offset = NULL) {
  if (is.null(object$terms)) {
    x <- new_matrix_design(names(object$inclusion), newdata)
    return(list(x = x, offset = new_matrix_offset(object, offset, nrow(x))))
  }
  if (!is.null(offset)) {
    stop_arg("`offset` is for matrix fits: a formula fit takes its offset from `newdata`.")
  }
  terms <- stats::delete.response(object$terms)
  classes <- attr(terms, "dataClasses")
  check_new_frame(newdata, terms, object$xlevels)
  newdata <- type_missing_columns(newdata, classes, object$xlevels)
  frame <- tryCatch(
    stats::model.frame(terms, newdata, na.action = stats::na.pass, xlev = object$xlevels),
    error = function(e) {
      stop_arg("The formula's predictors cannot be computed from `newdata`: %s",
               conditionMessage(e))
    })
  check_new_classes(frame, classes)
  x <- stats::model.matrix(terms, frame, contrasts.arg = object$contrasts)
  list(x = x[, names(object$inclusion), drop = FALSE],
       offset = new_formula_offset(object, frame, newdata))
}

# A formula fit's offset at the rows of the new model frame: its offset()
# terms, plus the fit's `offset` argument evaluated in newdata, as lm() has it.
new_formula_offset <- function(object, frame, newdata) {
  if (is.null(object$offset)) return(NULL)
  offset <- stats::model.offset(frame)
  if (is.null(offset)) offset <- 0
  if (!is.null(object$call$offset)) {
    given <- tryCatch(eval(object$call$offset, newdata, environment(object$terms)),
                      error = function(e) {
                        stop_arg("The fit's `offset` cannot be computed from `newdata`: %s",
                                 conditionMessage(e))
                      })
    # Checked before the sum, which would recycle a vector of the fit's rows
    # (an `offset` not computed from the data) with a warning.
    offset <- offset + check_new_offset(given, nrow(frame),
                                        "The fit's `offset` computed from `newdata`")
  }
  check_new_offset(offset, nrow(frame), "The offset computed from `newdata`")
}

# An offset is given only with newdata.
check_offset_use <- function(newdata, offset) {
  if (is.null(newdata) && !is.null(offset)) {
    stop_arg("`offset` is for the rows of `newdata`; the fit's own rows have their offset.")
  }
}

# A matrix fit's offset for `rows` new rows: needed when the fit has one.
new_matrix_offset <- function(object, offset, rows) {
  if (is.null(object$offset)) {
    if (!is.null(offset)) stop_arg("`offset` was given, but the fit has no offset.")
    return(NULL)
  }
  if (is.null(offset)) {
    stop_arg("The fit has an offset: give `offset`, one value per row of `newdata` (the `offset` argument of predict()).") # nolint: line_length_linter.
  }
  check_new_offset(offset, rows, "`offset`")
}

# Numbers, one per row, NA allowed (its prediction is NA).
check_new_offset <- function(offset, rows, what) {
  values <- offset_values(offset)
  if (is.null(values) || !length(values) %in% c(1L, rows)) {
    stop_arg("%s must be numeric with one value per row of `newdata` (%d), not %s.", what, rows,
             describe(offset))
  }
  rep_len(values, rows)
}

# The columns `predictors` of newdata for a fit from a matrix, found by name:
# position says nothing about which column is which, except when neither the
# fit's `x` nor newdata has names (the fit's are then positional_names()).
new_matrix_design <- function(predictors, newdata) {
  columns <- if (is.matrix(newdata) || is.data.frame(newdata)) colnames(newdata)
  # A plain vector of numbers is the one column of a one-predictor fit.
  if (length(predictors) == 1L && is.null(dim(newdata)) && !is.object(newdata) &&
      (is.numeric(newdata) || is.logical(newdata))) {
    newdata <- matrix(newdata, ncol = 1L, dimnames = list(names(newdata), predictors))
    columns <- predictors
  }
  positional <- identical(predictors, positional_names(length(predictors)))
  if (is.null(columns)) {
    x <- as_design_matrix(newdata, "newdata", allow_missing = TRUE)
    if (!positional) {
      stop_arg("`newdata` has no column names, but the fit's predictors have: name its columns %s.",
               quote_some_names(predictors))
    }
    if (ncol(x) != length(predictors)) {
      stop_arg("`newdata` must have %d columns like the data of the fit, not %d.",
               length(predictors), ncol(x))
    }
    return(x)
  }
  missing <- setdiff(predictors, columns)
  if (length(missing)) {
    stop_arg("`newdata` lacks the %s %s.%s", plural(length(missing), "predictor"),
             quote_some_names(missing),
             if (positional) " The fit's `x` had no column names; `newdata` without names is taken in column order." else "") # nolint: line_length_linter.
  }
  repeated <- intersect(predictors, columns[duplicated(columns)])
  if (length(repeated)) {
    stop_arg("`newdata` has more than one column named %s; keep one.",
             quote_some_names(repeated))
  }
  newdata <- newdata[, predictors, drop = FALSE]
  if (is.data.frame(newdata)) {
    # Logical values are numbers here, as in the fit's `x`.
    numeric <- vapply(newdata, function(v) is.numeric(v) || is.logical(v), NA)
    if (!all(numeric)) {
      first <- which(!numeric)[1]
      stop_new_type(predictors[first], newdata[[first]], "numeric")
    }
  }
  as_design_matrix(newdata, "newdata", allow_missing = TRUE)
}

# The response less the offset, when the fit has one: the part of it that the
# intercept and the coefficients explain.
modelled_response <- function(fit) {
  if (is.null(fit$offset)) fit$y else fit$y - fit$offset
}

# The posterior-mean fit at the rows of the design `x`, plus their `offset`.
mean_fit <- function(fit, x, offset = NULL) {
  beta <- fit$coefficients
  out <- drop(beta[[1]] + x %*% beta[-1])
  if (is.null(offset)) out else out + offset
}

# newdata must hold every variable of the formula's right-hand side, and its
# factors only levels the fit has seen.
check_new_frame <- function(newdata, terms, xlevels) {
  if (!is.data.frame(newdata) && !is.list(newdata)) {
    stop_arg("`newdata` must be a data frame, not %s.", describe(newdata))
  }
  missing <- setdiff(all.vars(terms), names(newdata))
  if (length(missing)) {
    stop_arg("`newdata` lacks the %s %s.", plural(length(missing), "predictor"),
             quote_names(missing))
  }
  for (name in intersect(names(xlevels), names(newdata))) {
    if (is.numeric(newdata[[name]])) {
      stop_arg("`newdata`'s `%s` is numeric, but it was a factor in the fit: give it as a factor or as text (its levels are %s).", # nolint: line_length_linter.
               name, quote_names(xlevels[[name]], "\""))
    }
    values <- as.character(newdata[[name]])
    unseen <- setdiff(unique(values[!is.na(values)]), xlevels[[name]])
    if (length(unseen)) {
      stop_arg("`newdata` has %s %s of `%s` that the fit did not see (it knows %s).",
               plural(length(unseen), "level"), quote_names(unseen, "\""), name,
               quote_names(xlevels[[name]], "\""))
    }
  }
}

# newdata with its columns of NA alone given the type they had in the fit
# (`classes`, by stats::.MFclass()): data.frame(a = NA) makes them logical,
# but they stand for missing values, whose predictions are NA.
type_missing_columns <- function(newdata, classes, xlevels) {
  for (name in intersect(names(classes), names(newdata))) {
    values <- newdata[[name]]
    if (!is.logical(values) || !all(is.na(values))) next
    if (name %in% names(xlevels)) {
      newdata[[name]] <- factor(values, levels = xlevels[[name]])
    } else if (classes[[name]] == "numeric") {
      newdata[[name]] <- as.double(values)
    }
  }
  newdata
}

# Every variable of the new model frame must be of the kind it was in the fit
# (`classes`, by stats::.MFclass()), as predict.lm() demands: model.matrix()
# would turn a factor or logical where a number was fitted into other
# columns, and a Date into its day count. An ordered factor stands for a
# factor, and text for either (model.frame() has made it a factor).
check_new_classes <- function(frame, classes) {
  kind <- function(class) if (class %in% c("ordered", "character")) "factor" else class
  for (name in intersect(names(frame), names(classes))) {
    if (kind(stats::.MFclass(frame[[name]])) != kind(classes[[name]])) {
      stop_new_type(name, frame[[name]], classes[[name]])
    }
  }
}

# newdata's `name` holds `values`, which are not of the class the fit had
# (a stats::.MFclass() value).
stop_new_type <- function(name, values, fitted) {
  was <- switch(fitted,
    numeric = , logical = fitted,
    factor = , ordered = , character = "a factor",
    other = "neither numeric, logical nor a factor",
    sprintf("a matrix of %s columns", sub("nmatrix.", "", fitted, fixed = TRUE)))
  is <- if (is.factor(values)) {
    "a factor"
  } else if (is.character(values)) {
    "text"
  } else if (is.matrix(values)) {
    sprintf("a matrix of %d columns", ncol(values))
  } else if (is.numeric(values)) {
    "numeric"
  } else if (is.logical(values)) {
    "logical"
  } else {
    kind <- class(values)[1]
    paste(if (grepl("^[aeiouAEIOU]", kind)) "an" else "a", kind)
  }
  stop_arg("`newdata`'s `%s` is %s, but it was %s in the fit: give it the same type.", name, is,
           was)
}
