// Conversion of the options list of the package's sampler routine into
// SamplerOptions: every name must be known and every value of its type.
#ifndef TEVKA_BINDING_OPTIONS_H
#define TEVKA_BINDING_OPTIONS_H

#include <Rcpp.h>

#include "sampler/options.h"

SamplerOptions as_sampler_options(SEXP options);

#endif
