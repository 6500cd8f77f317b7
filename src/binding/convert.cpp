// Argument conversion: type and length rules first (with Rcpp's messages),
// then R's vector coercion inside R_UnwindProtect.
#include "binding/convert.h"

namespace {

// Packs both arguments of the coercion behind the single void pointer that Rcpp::unwindProtect
// passes to its callback.
struct Coercion {
    SEXP x;
    SEXPTYPE target;
};

SEXP run_coercion(void* data) {
    const Coercion* c = static_cast<const Coercion*>(data);
    return Rf_coerceVector(c->x, c->target);
}

// The first element of a length-one vector, converted to `target`.
SEXP single_value(SEXP x, SEXPTYPE target) {
    // An empty vector fails here as well as a long one, so the callers can read element 0 of the
    // result.
    if (Rf_xlength(x) != 1)
        throw Rcpp::not_compatible("Expecting a single value: [extent=%i].",
                                   static_cast<long long>(Rf_xlength(x)));
    return coerce_vector(x, target);
}

}  // namespace

// May return x itself, so writing to the result could change the caller's object; a fresh copy
// comes back unprotected, and each caller must protect it.
SEXP coerce_vector(SEXP x, SEXPTYPE target) {
    if (TYPEOF(x) == target) return x;
    switch (TYPEOF(x)) {
        case LGLSXP:
        case INTSXP:
        case REALSXP:
        case CPLXSXP:
        case RAWSXP: {
            Coercion c = {x, target};
            return Rcpp::unwindProtect(&run_coercion, &c);
        }
        default:
            throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=%s].",
                                       Rf_type2char(TYPEOF(x)), Rf_type2char(target));
    }
}

double as_real(SEXP x) {
    Rcpp::Shield<SEXP> value(single_value(x, REALSXP));
    return REAL(value)[0];
}

// A fraction is truncated by R's coercion, so 2.7 gives 2, and NA comes back as NA_INTEGER for the
// caller to test.
int as_integer(SEXP x) {
    Rcpp::Shield<SEXP> value(single_value(x, INTSXP));
    return INTEGER(value)[0];
}

Rcpp::NumericVector as_numeric_vector(SEXP x) {
    return Rcpp::NumericVector(coerce_vector(x, REALSXP));
}

Rcpp::NumericMatrix as_numeric_matrix(SEXP x) {
    Rcpp::NumericVector values = as_numeric_vector(x);
    // R's coercion of atomic vectors keeps the dim attribute, so this test still sees the shape of
    // the argument.
    if (!Rf_isMatrix(values)) throw Rcpp::not_a_matrix();
    return Rcpp::NumericMatrix(values);
}
