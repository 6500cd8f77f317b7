// Conversion of R arguments into the sampler's types, with the rules and
// messages of Rcpp's conversions, but with R's own coercion run under unwind
// protection: a coercion warning turned into an error (options(warn = 2), or
// a calling handler that exits) then unwinds through our destructors instead
// of jumping past them.
#ifndef TEVKA_CONVERT_H
#define TEVKA_CONVERT_H

#include <Rcpp.h>

// x itself when it already has the target type; a coerced copy for logical,
// integer, double, complex and raw input; otherwise Rcpp::not_compatible.
SEXP coerce_vector(SEXP x, SEXPTYPE target);

double as_real(SEXP x);
int as_integer(SEXP x);
Rcpp::NumericVector as_numeric_vector(SEXP x);
Rcpp::NumericMatrix as_numeric_matrix(SEXP x);

#endif
