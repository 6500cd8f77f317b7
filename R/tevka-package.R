#' tevka: Bayesian variable selection with Student-t errors and moment priors
#'
#' A parallel-tempering Metropolis sampler for linear regression with
#' Student-t errors and a normal spike / moment (MOM) slab prior on each
#' coefficient. Results reproduce exactly under [set.seed()].
#'
#' @keywords internal
#' @useDynLib tevka, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @importFrom stats coef confint fitted nobs predict
#' @importFrom future plan
"_PACKAGE"
