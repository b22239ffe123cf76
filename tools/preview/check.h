// pixelate-preview --check: files of command texts, one per line, read as the library
// reads each text, in the window the options give; nothing is drawn. Each finding is
// a line in the form compilers use, on standard output.
#ifndef PIXELATE_PREVIEW_CHECK_H
#define PIXELATE_PREVIEW_CHECK_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace preview {

struct CheckTotals {
    int64_t files = 0;
    int64_t unreadable = 0;  // files that could not be read, each an error
    int64_t commands = 0;
    int64_t errors = 0;  // refused texts and unreadable files
    int64_t warnings = 0;
};

// Checks each file in turn, printing its findings to out as they come; a file that
// cannot be read is an error naming it, and the next file is checked.
CheckTotals checkFiles(const std::vector<std::string> &files, int32_t windowWidth, int32_t windowHeight,
                       std::FILE *out);

// "3 commands in 2 files: 1 error, no warnings".
std::string checkSummary(const CheckTotals &totals);

}  // namespace preview

#endif
