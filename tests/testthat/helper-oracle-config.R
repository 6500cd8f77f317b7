# Transcription of the constants src/sampler/config.cpp derives once per call:
# the Student-t normalising constant and lgamma difference, with the C library's lgamma.

.tevka_oracle_cache <- new.env(parent = emptyenv())

# lgamma((1 + nu) / 2) - lgamma(nu / 2) - 1/2 log(nu pi sigma2), with the C
# library's lgamma (R's own lgamma can differ from it in the last bit). Each
# product is its own statement, so no multiply-add can be contracted.
.tevka_oracle_t_log_const_code <- '
double tevka_oracle_t_log_const(double nu, double sigma2) {
    const double pi_value = 3.141592653589793;
    double one_plus_nu = 1.0 + nu;
    double t_exponent = one_plus_nu * 0.5;
    double half_nu = 0.5 * nu;
    double lg_exponent = ::lgamma(t_exponent);
    double lg_half_nu = ::lgamma(half_nu);
    double nu_pi = nu * pi_value;
    double scale_product = nu_pi * sigma2;
    double log_scale = ::log(scale_product);
    double half_log_scale = 0.5 * log_scale;
    double lg_difference = lg_exponent - lg_half_nu;
    double result = lg_difference - half_log_scale;
    return result;
}'

# Compiled once per R session, on first use.
c_t_log_const <- function(nu, sigma2) {
  fn <- .tevka_oracle_cache$t_log_const
  if (is.null(fn)) {
    fn <- Rcpp::cppFunction(
      .tevka_oracle_t_log_const_code,
      includes = "#include <cmath>",
      env = new.env()
    )
    .tevka_oracle_cache$t_log_const <- fn
  }
  fn(nu, sigma2)
}

# lgamma((1 + nu) / 2) - lgamma(nu / 2) with the C library's lgamma.
c_t_lgamma_diff <- function(nu) {
  fn <- .tevka_oracle_cache$t_lgamma_diff
  if (is.null(fn)) {
    fn <- Rcpp::cppFunction('
      double tevka_oracle_t_lgamma_diff(double nu) {
        double one_plus_nu = 1.0 + nu;
        double t_exponent = one_plus_nu * 0.5;
        double half_nu = 0.5 * nu;
        double lg_exponent = ::lgamma(t_exponent);
        double lg_half_nu = ::lgamma(half_nu);
        double result = lg_exponent - lg_half_nu;
        return result;
      }', includes = "#include <cmath>", env = new.env())
    .tevka_oracle_cache$t_lgamma_diff <- fn
  }
  fn(nu)
}
