// Registration of the package's single native routine with R; lookup by
// dynamic symbol is switched off, so R finds it only through this table.
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>

extern "C" SEXP _tevka_mom_parallel_tempering_cpp(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                                  SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP,
                                                  SEXP);

static const R_CallMethodDef call_routines[] = {
    {"_tevka_mom_parallel_tempering_cpp", (DL_FUNC)&_tevka_mom_parallel_tempering_cpp, 17},
    {NULL, NULL, 0}};

extern "C" void R_init_tevka(DllInfo* dll) {
    R_registerRoutines(dll, NULL, call_routines, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
}
