// Registration of the package's native routines with R: the plain sampler,
// the package's own sampler with options, quantiles of posterior draws, the
// inclusion probabilities given the rest and the covariance of draws.
// Lookup by dynamic symbol is switched off, so R finds them only through this
// table. Base R's sample.int is recorded as it is at load (binding/host.h).
#include "binding/host.h"

#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

extern "C" SEXP _tevka_mom_parallel_tempering_cpp(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                                  SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                                  SEXP);
extern "C" SEXP _tevka_mom_pt_sample_cpp(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                         SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
extern "C" SEXP _tevka_column_quantiles_cpp(SEXP, SEXP);
extern "C" SEXP _tevka_predictor_quantiles_cpp(SEXP, SEXP, SEXP, SEXP);
extern "C" SEXP _tevka_slab_given_rest_cpp(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                           SEXP);
extern "C" SEXP _tevka_column_covariance_cpp(SEXP, SEXP);

static const R_CallMethodDef call_routines[] = {
    {"_tevka_mom_parallel_tempering_cpp", (DL_FUNC)&_tevka_mom_parallel_tempering_cpp, 17},
    {"_tevka_mom_pt_sample_cpp", (DL_FUNC)&_tevka_mom_pt_sample_cpp, 18},
    {"_tevka_column_quantiles_cpp", (DL_FUNC)&_tevka_column_quantiles_cpp, 2},
    {"_tevka_predictor_quantiles_cpp", (DL_FUNC)&_tevka_predictor_quantiles_cpp, 4},
    {"_tevka_slab_given_rest_cpp", (DL_FUNC)&_tevka_slab_given_rest_cpp, 10},
    {"_tevka_column_covariance_cpp", (DL_FUNC)&_tevka_column_covariance_cpp, 2},
    {NULL, NULL, 0}};

extern "C" void R_init_tevka(DllInfo* dll) {
    R_registerRoutines(dll, NULL, call_routines, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
    record_base_sample_int();
}
