// The result list as R objects: every part of the sampler's layout allocated
// up front, zero-filled, so that the sampler writes into R's own memory and
// nothing is copied afterwards.
#ifndef TEVKA_BINDING_RESULT_H
#define TEVKA_BINDING_RESULT_H

#include <Rcpp.h>

#include "sampler/result.h"

// The named list of `layout` (per-run parts as lists of `runs` elements), with
// buffers pointed at its parts and NA for a rate without attempts. R's
// allocation errors are carried out as C++ exceptions, so that nothing the
// caller holds is leaked.
Rcpp::RObject allocate_result(const ResultLayout& layout, int runs, ResultBuffers& buffers);

#endif
