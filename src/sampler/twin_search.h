// Finding the twin pairs once per call: the correlations of pairs of columns of
// X, a tile of columns at a time, on several threads when asked, over at most
// a bounded number of columns.
#ifndef TEVKA_TWIN_SEARCH_H
#define TEVKA_TWIN_SEARCH_H

#include <vector>

#include "sampler/config.h"

// The search's cost bound: products of centred entries (n per pair of columns
// searched) when the number of columns is not given. 2e9 take about two
// seconds on one thread of a 2 GHz machine (one on two); at n = 71 every
// column of p = 7500 is searched, at n = 200 the 4472 most correlated with y.
constexpr double kTwinSearchProducts = 2e9;

// The most columns whose pairs cost at most kTwinSearchProducts products at n
// observations (at least 2).
int default_twin_columns(int n);

// The pairs of searched columns of X whose correlation exceeds threshold in
// magnitude, in increasing (a, b). The searched columns are all columns when
// p <= max_columns; otherwise the max_columns columns most correlated with y
// in magnitude (the earlier column on ties), where twins matter most: any fixed
// set of pairs leaves the moves exact. When more than p pairs are found, the p
// most correlated (the earlier pair on ties), so that the moves cost at most
// two more sweeps. Sums are plain double sums in row order, so the pairs, their
// signs and ratios do not depend on `threads`. Draws nothing.
std::vector<TwinPair> find_twin_pairs(const SamplerConfig& cfg, double threshold, int max_columns,
                                      int threads);

#endif
