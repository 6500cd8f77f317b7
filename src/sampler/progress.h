// Progress reports: the driver counts the iterations of a run and, every so
// many, reports them to the host, which passes them on (to an R function in
// this package).
#ifndef TEVKA_PROGRESS_H
#define TEVKA_PROGRESS_H

#include "sampler/config.h"
#include "sampler/host.h"

class ProgressReport {
public:
    // Reports nothing unless cfg.progress.
    ProgressReport(const SamplerConfig& cfg, Host& host);

    void iteration_done() {
        if (active_ && ++pending_ == every_) report();
    }

    // Reports what is left at the end of a run, so that each run reports all
    // of its iterations.
    void run_done() {
        if (pending_ > 0) report();
    }

private:
    void report() {
        const int iterations = pending_;
        pending_ = 0;
        host_.progress(iterations);
    }

    Host& host_;
    bool active_;
    int every_;
    int pending_;
};

#endif
