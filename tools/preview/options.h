// The command line of pixelate-preview.
#ifndef PIXELATE_PREVIEW_OPTIONS_H
#define PIXELATE_PREVIEW_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "run.h"

namespace preview {

using pixelate::tools::defaultCellWidth;
using pixelate::tools::fullCellWidth;

struct Options {
    bool help = false;
    bool version = false;
    bool quiet = false;
    bool strict = false;  // warnings about commands fail the run
    bool check = false;   // the arguments are files of commands to check, not commands to run
    std::vector<std::string> commands;  // or, with check, the files
    std::string picture;  // empty: the test card
    bool sizeGiven = false;
    int32_t width = pixelate::tools::defaultWindowWidth;  // the card's size, or a picture's window with --size
    int32_t height = pixelate::tools::defaultWindowHeight;
    int32_t cellWidth = defaultCellWidth;
    std::string plugin;     // empty: the one beside the program
    std::string animation;  // empty: none
    bool animationGiven = false;
    std::string sheet;      // empty: none
    std::string frames;     // empty: none
    int32_t fps = 10;
    RunSettings run;
};

// Throws UsageError naming the offending argument.
Options parseOptions(const std::vector<std::string> &arguments);

std::string helpText();
std::string versionText();

}  // namespace preview

#endif
