// The command line of pixelate-preview.
#ifndef PIXELATE_PREVIEW_OPTIONS_H
#define PIXELATE_PREVIEW_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "run.h"

namespace preview {

struct Options {
    bool help = false;
    bool quiet = false;
    std::vector<std::string> commands;
    std::string picture;  // empty: the test card
    int32_t cardWidth = 640;
    int32_t cardHeight = 480;
    std::string plugin;     // empty: the one beside the program
    std::string animation;  // empty: none
    std::string sheet;      // empty: none
    std::string frames;     // empty: none
    int32_t fps = 10;
    RunSettings run;
};

// Throws UsageError naming the offending argument.
Options parseOptions(const std::vector<std::string> &arguments);

std::string helpText();

}  // namespace preview

#endif
