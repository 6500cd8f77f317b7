// Progress reports to an R function: the driver counts the iterations of a run
// and, every so many, calls the function on the main thread with the number of
// iterations done since its last call.
#ifndef TEVKA_PROGRESS_H
#define TEVKA_PROGRESS_H

#include <Rcpp.h>

#include "sampler/config.h"

class ProgressReport {
public:
    // callback: an R function, or R's NULL for no reports.
    ProgressReport(SEXP callback, const SamplerConfig& cfg);

    void iteration_done() {
        if (active_ && ++pending_ == every_) report();
    }

    // Reports what is left at the end of a run, so that each run reports all
    // of its iterations.
    void run_done() {
        if (pending_ > 0) report();
    }

private:
    // Calls the function under R's unwind protection: an error or interrupt
    // in it unwinds through the sampler's destructors.
    void report();

    SEXP callback_;
    bool active_;
    int every_;
    int pending_;
};

#endif
