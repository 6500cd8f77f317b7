#' tevka: Bayesian variable selection with Student-t errors and moment priors
#'
#' Bayesian variable selection for linear regression with Student-t errors
#' and a normal spike / moment (MOM) slab prior on each coefficient, by a
#' Metropolis sampler with coordinate-wise updates, moves between correlated
#' predictors and optional parallel tempering. Results reproduce exactly
#' under [set.seed()].
#'
#' @section Errors and warnings:
#' Every error the package raises has class `tevka_error`; an error about
#' an argument (raised before anything is drawn, so `.Random.seed` is as it
#' was) also has class `tevka_error_argument`, so that it can be told from
#' a failure during sampling, for example with
#' `tryCatch(mom_pt(...), tevka_error_argument = function(e) ...)`; a run
#' that failed, `tevka_error_run`, with the run's number in `run` and the
#' condition that ended it in `parent`. Warnings have class `tevka_warning`
#' after one of their own: `tevka_warning_disagreement` (runs that still
#' disagree), `tevka_warning_overfit` (a fit that may be fitting the noise)
#' `tevka_warning_collinear` (predictors the data cannot tell apart) and
#' `tevka_warning_deprecated` (an argument under its former name). The
#' message that announces a long fit has class `tevka_message`.
#'
#' @keywords internal
#' @useDynLib tevka, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @importFrom stats coef confint fitted nobs predict sigma vcov
#' @importFrom future plan
"_PACKAGE"
