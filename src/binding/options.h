// Conversion of the options list of the package's sampler routine: every name
// must be known and every value of its type.
#ifndef TEVKA_BINDING_OPTIONS_H
#define TEVKA_BINDING_OPTIONS_H

#include <Rcpp.h>

#include "sampler/options.h"

struct RoutineOptions {
    SamplerOptions sampler;
    // The progress function, or R's NULL. It is an element of the options
    // list, which keeps it protected.
    SEXP progress = R_NilValue;
    // The run starts as doubles: the options list's own matrix, or a coerced
    // copy that this object protects for the call.
    Rcpp::RObject run_starts;
};

RoutineOptions as_routine_options(SEXP options);

#endif
