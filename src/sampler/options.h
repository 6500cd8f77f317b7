// SamplerOptions: what the package's own sampler routine may switch on beyond
// the plain sampler. With every option at its default the sampler makes
// exactly the draws and results of the plain routine.
#ifndef TEVKA_OPTIONS_H
#define TEVKA_OPTIONS_H

#include <Rcpp.h>

struct SamplerOptions {
    // Record chain 0's coefficient vector at every recorded iteration.
    bool record_coefficients = false;
    // The runs made are first_run, ..., first_run + n_runs - 1 of a fit with
    // total_runs runs in all, so that a run made on its own starts its chains
    // exactly as it would inside one call making all runs. -1: n_runs.
    int first_run = 0;
    int total_runs = -1;
    // An R function called now and then with the number of iterations done
    // since its last call (see binding/progress.h); R's NULL: no reports. It is
    // an element of the options list, which keeps it protected.
    SEXP progress = R_NilValue;
};

#endif
