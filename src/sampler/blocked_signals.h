// BlockedSignals: every signal blocked on the calling thread while it lives, so
// that threads started meanwhile inherit a full mask and a signal for the
// process (an interrupt from the user) is always handled by R's own thread.
#ifndef TEVKA_BLOCKED_SIGNALS_H
#define TEVKA_BLOCKED_SIGNALS_H

#ifndef _WIN32
#include <signal.h>
#endif

class BlockedSignals {
public:
#ifndef _WIN32
    BlockedSignals() {
        sigset_t all;
        sigfillset(&all);
        blocked_ = pthread_sigmask(SIG_SETMASK, &all, &saved_) == 0;
    }
    ~BlockedSignals() {
        if (blocked_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

private:
    sigset_t saved_;
    bool blocked_;
#endif
};

#endif
