// The two ways a run ends early: a usage error (exit status 2) and a failed run
// (exit status 1). Each carries the one line that names the problem.
#ifndef PIXELATE_PREVIEW_ERRORS_H
#define PIXELATE_PREVIEW_ERRORS_H

#include <stdexcept>

namespace preview {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace preview

#endif
