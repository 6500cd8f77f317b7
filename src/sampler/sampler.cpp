// The result layout of a call (the core parts, then each move's) and its runs.
#include "sampler/sampler.h"

#include "sampler/driver.h"

Sampler::Sampler(const SamplerConfig& cfg) : cfg_(cfg), moves_(cfg) {
    add_core_parts(cfg, layout_);
    for (const auto& move : moves_.all()) move->add_parts(cfg, layout_);
}

void Sampler::run(Host& host, const ResultBuffers& buffers) {
    for (const auto& move : moves_.all()) move->write_table(buffers);
    if (cfg_.n_runs >= 1) run_sampler(cfg_, host, moves_, buffers);
}
