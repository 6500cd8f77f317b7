// Adaptation of random-walk steps from the acceptance rate of their batch.
#include "sampler/metropolis.h"

#include <algorithm>
#include <cmath>

void AdaptedSteps::reset(int chains, double initial) {
    step_.assign(chains, initial);
    batch_accepts_.assign(chains, 0);
    batch_attempts_.assign(chains, 0);
}

void AdaptedSteps::adapt() {
    for (std::size_t k = 0; k < step_.size(); ++k) {
        double rate = 0.0;
        // An empty batch keeps rate 0 and avoids dividing 0 by 0.
        if (batch_attempts_[k] > 0)
            rate = static_cast<double>(batch_accepts_[k]) / static_cast<double>(batch_attempts_[k]);
        // A rate of 0.54 gives d = 0.1 and a step about 1.105 times as large; a rate of 1 gives
        // 0.56, cut to 0.5.
        double d = rate - 0.44;
        if (d >= 0.5)
            d = 0.5;
        else
            d = std::max(d, -0.5);
        // The exponential factor keeps a positive step positive.
        step_[k] = std::exp(d) * step_[k];
        batch_attempts_[k] = 0;
        batch_accepts_[k] = 0;
    }
}
