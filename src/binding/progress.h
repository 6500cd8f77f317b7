// Progress reports to an R function: the sampler decides when
// (sampler/progress.h); this calls the function on the main thread with the
// number of iterations done since its last call.
#ifndef TEVKA_BINDING_PROGRESS_H
#define TEVKA_BINDING_PROGRESS_H

#include <Rcpp.h>

// Calls callback(iterations) under R's unwind protection: an error or
// interrupt in it unwinds through the sampler's destructors.
void call_progress(SEXP callback, int iterations);

#endif
