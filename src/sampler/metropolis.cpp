// Adaptation of random-walk steps from the acceptance rate of their batch.
#include "sampler/metropolis.h"

#include <algorithm>

AdaptedSteps::AdaptedSteps(int chains)
    : step_(chains), batch_accepts_(chains), batch_attempts_(chains) {}

void AdaptedSteps::reset(double initial) {
    std::fill(step_.begin(), step_.end(), initial);
    std::fill(batch_accepts_.begin(), batch_accepts_.end(), 0);
    std::fill(batch_attempts_.begin(), batch_attempts_.end(), 0);
}

void AdaptedSteps::adapt() {
    for (std::size_t k = 0; k < step_.size(); ++k) {
        double rate = 0.0;
        if (batch_attempts_[k] > 0)
            rate = static_cast<double>(batch_accepts_[k]) / static_cast<double>(batch_attempts_[k]);
        double d = rate - 0.44;
        if (d >= 0.5)
            d = 0.5;
        else
            d = std::max(d, -0.5);
        step_[k] = std::exp(d) * step_[k];
        batch_attempts_[k] = 0;
        batch_accepts_[k] = 0;
    }
}
