// Sampler: what the binding drives for one call of either routine, in a fixed
// order: the configuration resolved (config.h), the moves it switches on and
// the layout of the results, then the runs into buffers the host allocated
// for that layout.
#ifndef TEVKA_SAMPLER_H
#define TEVKA_SAMPLER_H

#include "sampler/config.h"
#include "sampler/host.h"
#include "sampler/moves.h"
#include "sampler/result.h"

class Sampler {
public:
    // Keeps a reference to cfg, which must outlive the sampler. Draws nothing.
    explicit Sampler(const SamplerConfig& cfg);

    // The parts of the result, in the order of the returned list.
    const ResultLayout& layout() const { return layout_; }

    // Writes the tables, then makes the runs; buffers follow layout().
    void run(Host& host, const ResultBuffers& buffers);

private:
    const SamplerConfig& cfg_;
    MoveSet moves_;
    ResultLayout layout_;
};

#endif
