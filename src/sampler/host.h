// Host: the services the sampler takes from the program that runs it (R, in
// this package, through the binding's RHost): random draws on the host's one
// stream, the normal log density, the coordinate order, progress.
#ifndef TEVKA_HOST_H
#define TEVKA_HOST_H

class Host {
public:
    // One uniform on (0, 1).
    virtual double uniform() = 0;
    // One normal with mean 0 and standard deviation sd.
    virtual double normal(double sd) = 0;
    // log N(x; 0, sd^2), as the host computes it.
    virtual double normal_log_density(double x, double sd) const = 0;
    // The order of one chain's p coordinate updates: p entries, each checked to
    // lie in 1..p, valid until the next call. This is also where the host may
    // end the call (a user interrupt, an unusable order) by throwing.
    virtual const int* coordinate_order() = 0;
    // Reports that `iterations` more iterations of a run are done.
    virtual void progress(int iterations) = 0;

protected:
    ~Host() = default;
};

#endif
