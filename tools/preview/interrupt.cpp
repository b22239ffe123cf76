#include "interrupt.h"

#include <csignal>

namespace preview {

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void recordSignal(int signal) { caught = signal; }

}  // namespace

void catchInterrupts() {
    std::signal(SIGINT, recordSignal);
    std::signal(SIGTERM, recordSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, recordSignal);
#endif
}

int interruptSignal() { return caught; }

void stopIfInterrupted() {
    if (caught != 0) throw Interrupted{caught};
}

}  // namespace preview
