# Priors a user can pass as arguments: the beta-binomial prior on the number
# of predictors in the model, through `prior_inclusion`.

#' A beta-binomial prior on the model size
#'
#' Makes the prior inclusion probability \eqn{w} of every predictor unknown,
#' with a Beta(`a`, `b`) prior, and lets the sampler learn it with the
#' coefficients. Given \eqn{w} each predictor is in the model independently
#' with probability \eqn{w}, so the number of predictors in the model follows
#' the beta-binomial law. With `a = b = 1` every model size from 0 to `p` is
#' equally likely a priori, and the prior odds of adding one more predictor
#' fall as the model grows and as `p` grows: the correction for multiplicity
#' that a fixed \eqn{w} lacks.
#'
#' @param a,b Positive shape parameters of the Beta prior on \eqn{w}. The
#'   prior mean of \eqn{w} is `a / (a + b)`; `b` large against `a` says few
#'   predictors are expected.
#' @return An object of class `"tevka_beta_binomial"`, to pass as
#'   `prior_inclusion` to [mom_pt()].
#' @examples
#' beta_binomial()
#' beta_binomial(1, 9)  # about a tenth of the predictors expected in the model
#' @export
beta_binomial <- function(a = 1, b = 1) {
  check_positive(a, "a")
  check_positive(b, "b")
  structure(list(a = a, b = b), class = "tevka_beta_binomial")
}

#' @export
print.tevka_beta_binomial <- function(x, ...) {
  cat(format(x), "\n", sep = "")
  invisible(x)
}

#' @export
format.tevka_beta_binomial <- function(x, ...) {
  sprintf("beta-binomial(%s, %s)", format(x$a), format(x$b))
}

# The sampler's prior inclusion probability: a fixed one as given; a learnt
# one starts at its posterior mean given an empty model, a / (a + b + p).
starting_inclusion <- function(prior_inclusion, p) {
  if (!inherits(prior_inclusion, "tevka_beta_binomial")) return(prior_inclusion)
  prior_inclusion$a / (prior_inclusion$a + prior_inclusion$b + p)
}
