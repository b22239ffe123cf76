// SIGINT, SIGTERM and SIGHUP end a run cleanly: the handler only records the
// signal, and the run stops at its next check, removing its temporary files on
// the way out.
#ifndef PIXELATE_PREVIEW_INTERRUPT_H
#define PIXELATE_PREVIEW_INTERRUPT_H

namespace preview {

// Thrown at the first check after a signal; the exit status is 128 + signal.
struct Interrupted {
    int signal;
};

void catchInterrupts();
// The signal that asked the run to stop, or 0.
int interruptSignal();
// Throws Interrupted once a signal came.
void stopIfInterrupted();

}  // namespace preview

#endif
