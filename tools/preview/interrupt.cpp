#include "interrupt.h"

#include <csignal>

namespace preview {

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void recordSignal(int signal) { caught = signal; }

// A signal the parent set to be ignored (nohup, a background job) stays ignored.
void catchSignal(int signal) {
    if (std::signal(signal, recordSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
}

}  // namespace

void catchInterrupts() {
    catchSignal(SIGINT);
    catchSignal(SIGTERM);
#ifdef SIGHUP
    catchSignal(SIGHUP);
#endif
}

int interruptSignal() { return caught; }

void stopIfInterrupted() {
    if (caught != 0) throw Interrupted{caught};
}

}  // namespace preview
