/*
 * Turns the argument list of pixelate-preview into an Options value and builds the option part of
 * --help from one table. Each row of optionTable pairs an option's names and value placeholder
 * with a function that produces its help lines and a function that stores its value into Options.
 * parseOptions finds the row by name, takes the value from "=value" or from the next argument, and
 * calls the row's reader. Whole-number options go through readCount and countOption, which accept
 * only plain digits within the row's Count. Errors are thrown as UsageError, and --help or
 * --version stops parsing at once.
 */
#include "options.h"

#include "errors.h"
#include "picture_file.h"
#include "picture_formats.h"

namespace preview {

namespace {

// Both outputs are on unless turned off: parseOptions puts these paths into Options before reading
// any argument, and the --animation and --sheet help texts quote them.
const char *const defaultAnimation = "preview.webp";
const char *const defaultSheet = "preview-sheet.png";

// A whole number an option takes, and the ones it accepts.
struct Count {
    // Both bounds are inclusive, and range() prints them as, for example, "1 to 100" for fpsCount.
    int32_t low;
    int32_t high;
    std::string range() const { return std::to_string(low) + " to " + std::to_string(high); }
};
constexpr Count fpsCount{1, 100};
constexpr Count drawsPerTickCount{1, 100};
constexpr Count heldCount{0, 1000};
constexpr Count maxFramesCount{1, 9999};
// Cell widths start at 16, not 1; the word "full" is handled apart by readCellWidth before this
// range is checked.
constexpr Count cellWidthCount{16, maxPictureSide};
constexpr Count sideCount{1, maxPictureSide};

// Digits only, no sign, within [low, high]; -1 if not.
int64_t readCount(const std::string &text, int64_t low, int64_t high) {
    // Nine digits at most keeps the largest accepted text at 999999999, so std::stoll cannot
    // overflow or throw here. Empty text, a sign, spaces or a decimal point all give -1; leading
    // zeros are fine, so "007" reads as 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int64_t value = std::stoll(text);
    // -1 doubles as the failure value, so callers pass a low of 0 or more; with low 0, the text
    // "0" returns 0, which is a valid result.
    return value >= low && value <= high ? value : -1;
}

// Reads value against count or throws a UsageError that names the option and its accepted range;
// "--fps 0", for example, gives "--fps '0' is not a whole number from 1 to 100". The cast cannot
// lose digits because Count's bounds are int32_t.
int32_t countOption(const std::string &name, const std::string &value, const Count &count) {
    const int64_t read = readCount(value, count.low, count.high);
    if (read < 0) throw UsageError(name + " '" + value + "' is not a whole number from " + count.range());
    return int32_t(read);
}

// Splits at the first 'x'; without one, both sides are empty and fail. Two passes tell the errors
// apart: the first checks only the WxH form, the second the allowed side range. "640x480" passes
// both, "0x480" passes the form check but fails with the side message, and "640X480" or
// "640x480x2" fail the form check.
void readSize(Options &options, const std::string &value) {
    const size_t x = value.find('x');
    const std::string width = x == std::string::npos ? std::string() : value.substr(0, x);
    const std::string height = x == std::string::npos ? std::string() : value.substr(x + 1);
    // Every nine-digit number is below 2^30 (1073741824), so this range rejects nothing by size;
    // only digits and length matter in the first pass.
    const int64_t any = int64_t{1} << 30;
    if (readCount(width, 0, any) < 0 || readCount(height, 0, any) < 0)
        throw UsageError("--size '" + value + "' is not WxH, such as 640x480");
    const int64_t w = readCount(width, sideCount.low, sideCount.high);
    const int64_t h = readCount(height, sideCount.low, sideCount.high);
    if (w < 0 || h < 0) throw UsageError("--size '" + value + "': each side must be from " + sideCount.range());
    options.width = int32_t(w);
    options.height = int32_t(h);
    // sizeGiven records that the width and height came from --size and not from the defaults in
    // Options.
    options.sizeGiven = true;
}

void readCellWidth(Options &options, const std::string &value) {
    // "full" is matched exactly before the number check and maps to fullCellWidth, not to a value
    // in cellWidthCount.
    if (value == "full") {
        options.cellWidth = fullCellWidth;
        return;
    }
    const int64_t width = readCount(value, cellWidthCount.low, cellWidthCount.high);
    if (width < 0)
        throw UsageError("--cell-width '" + value + "' is neither 'full' nor a whole number from " +
                         cellWidthCount.range());
    options.cellWidth = int32_t(width);
}

// "none" turns an output off.
std::string outputPath(const std::string &value) { return value == "none" ? std::string() : value; }

// Help suffix such as "(default 10)". Callers build it from a default-constructed Options or
// RunSettings, so the help text follows the struct defaults.
std::string defaultOf(int32_t value) { return "(default " + std::to_string(value) + ")"; }

// One option: its names, the value it takes ("" for a switch), the heading of the
// part of --help it opens (or null), its lines in --help, and what it does.
struct OptionRow {
    // The long name is matched exactly; parseOptions cuts "--name=value" at the first '=' before
    // the lookup.
    const char *name;
    const char *shortName;  // "" if none
    // A non-empty placeholder marks an option that takes a value; an empty one marks a switch,
    // which refuses "=value".
    const char *value;
    // A non-null heading is printed before this row, so rows under one heading must stay next to
    // each other in the table.
    const char *section;
    // Built on call from constants; each '\n' in the result starts a continuation line that
    // optionsHelp indents under the help column.
    std::string (*help)();
    // Gets the value text, which is empty for a switch, and may throw UsageError.
    void (*read)(Options &options, const std::string &value);
};

// Row order is the --help order. findOption returns the first row that matches, so each name must
// appear in one row only.
const OptionRow optionTable[] = {
    {"--picture", "", "FILE", "Input:",
     [] {
         const std::string side = std::to_string(maxPictureSide);
         // Shifting right by 20 divides by 2^20, so the pixel limit prints in Mi pixels.
         return "a " + pixelate::tools::pictureFormatList() + " picture (a GIF's first\nframe), up to " +
                std::to_string(pixelate::tools::maxPictureFileSide) + " on a side and " +
                std::to_string(pixelate::tools::maxPicturePixels >> 20) + " Mi pixels in all\n(8192x4096); the window is "
                "the picture's size unless\n--size is given, which a picture over " + side + "x" + side + " needs";
     },
     [](Options &o, const std::string &v) {
         // An empty name is refused here because an empty picture in Options means the test card.
         if (v.empty()) throw UsageError("--picture needs a file name");
         o.picture = v;
     }},
    {"--size", "", "WxH", nullptr,
     [] {
         // A default Options supplies the fallback window size quoted at the end of this help.
         const Options defaults;
         return "the window's size, each side " + sideCount.range() +
                ". Without it: the\nwindow in pixelate.toml "
                "(window = \"1920x1080\") in the current\nfolder or its nearest parent, else the picture's own "
                "size,\nelse " +
                std::to_string(defaults.width) + "x" + std::to_string(defaults.height) +
                ".\nWithout --picture it shows the built-in test card; with\nit, the picture scaled to cover the "
                "window and centred, so\na region's coordinates are those of a window of that size";
     },
     readSize},
    {"--animation", "", "FILE", "Output (paths relative to the current folder; 'none' turns any of them off):",
     [] {
         return std::string("animated WebP, lossless (default ") + defaultAnimation + ")";
     },
     [](Options &o, const std::string &v) {
         // "none" becomes an empty path, which turns the output off; animationGiven is set either
         // way, so it records that the option appeared even as "none".
         o.animation = outputPath(v);
         o.animationGiven = true;
     }},
    {"--sheet", "", "FILE", nullptr,
     [] {
         return std::string("contact sheet PNG of every frame (default ") + defaultSheet +
                "):\na group of rows per command, under its text";
     },
     [](Options &o, const std::string &v) { o.sheet = outputPath(v); }},
    {"--cell-width", "", "N|full", nullptr,
     [] {
         return "the sheet's frames at most N pixels wide, " + cellWidthCount.range() + "\n(default " +
                std::to_string(defaultCellWidth) +
                "; a large run makes them smaller), or 'full':\nevery frame at its own size, pixel for pixel";
     },
     readCellWidth},
    {"--frames", "", "DIR", nullptr,
     [] {
         // The default is none because parseOptions leaves frames empty unless this option is
         // given.
         return std::string("every frame as DIR/frame-0001.png and on (default: none);\n"
                            "frame files of an earlier, longer run there are removed");
     },
     [](Options &o, const std::string &v) { o.frames = outputPath(v); }},
    {"--fps", "", "N", nullptr,
     [] { return "the animation's frames per second, " + fpsCount.range() + " " + defaultOf(Options().fps); },
     [](Options &o, const std::string &v) { o.fps = countOption("--fps", v, fpsCount); }},
    {"--plugin", "", "FILE", "Host:",
     [] { return std::string("the plug-in to load (default: ") + PIXELATE_PLUGIN_FILE + " beside this program)"; },
     [](Options &o, const std::string &v) { o.plugin = v; }},
    {"--draws-per-tick", "", "N", nullptr,
     [] {
         // The default quoted comes from a default-constructed RunSettings, the same struct this
         // option writes into.
         return "frames (Draw calls) per Timer tick, " + drawsPerTickCount.range() + " " +
                defaultOf(RunSettings().drawsPerTick);
     },
     [](Options &o, const std::string &v) { o.run.drawsPerTick = countOption("--draws-per-tick", v, drawsPerTickCount); }},
    {"--hold", "", "N", nullptr,
     [] { return "frames after each animation ended, " + heldCount.range() + " " + defaultOf(RunSettings().heldFrames); },
     [](Options &o, const std::string &v) { o.run.heldFrames = countOption("--hold", v, heldCount); }},
    {"--max-frames", "", "N", nullptr,
     [] {
         return "refuse a run of more than N frames, " + maxFramesCount.range() + " " +
                defaultOf(RunSettings().maxFrames);
     },
     [](Options &o, const std::string &v) { o.run.maxFrames = countOption("--max-frames", v, maxFramesCount); }},
    {"--check", "", "", "Checking, instead of a run:",
     [] {
         // A switch: it takes no value, and with it the positional arguments are files of command
         // texts.
         return std::string("read each argument as a file of command texts, one per\n"
                            "non-blank line, and report what the library makes of\n"
                            "each, as FILE:LINE:COLUMN: warning: ... or error: refused:\n"
                            "...; draws and writes nothing. The window is --size, or\n"
                            "the --picture's size");
     },
     [](Options &o, const std::string &) { o.check = true; }},
    {"--strict", "", "", nullptr,
     [] { return std::string("treat the warnings about commands as failures: every one\nis listed, then the run fails"); },
     [](Options &o, const std::string &) { o.strict = true; }},
    {"--quiet", "-q", "", "Other:", [] { return std::string("no progress line and no summary"); },
     [](Options &o, const std::string &) { o.quiet = true; }},
    {"--help", "-h", "", nullptr, [] { return std::string("this text"); },
     [](Options &o, const std::string &) { o.help = true; }},
    {"--version", "", "", nullptr, [] { return std::string("the version of pixelate-preview"); },
     [](Options &o, const std::string &) { o.version = true; }},
};

// Searches the table in order by long name, or by short name where the row has one; returns null
// for an unknown name.
const OptionRow *findOption(const std::string &name) {
    for (const OptionRow &option : optionTable)
        if (name == option.name || (option.shortName[0] != '\0' && name == option.shortName)) return &option;
    return nullptr;
}

// The table's part of --help: per option its names, then its help, lines aligned.
std::string optionsHelp() {
    // Names shorter than 22 characters are padded to column 22, and a longer one gets one space
    // and pushes its first help line right. For "--fps N" (7 characters), 15 spaces follow, so
    // with the two-space lead the help starts 24 characters in, the same indent given to
    // continuation lines.
    constexpr size_t column = 22;
    std::string text;
    for (const OptionRow &option : optionTable) {
        if (option.section != nullptr) text += std::string(option.section) + "\n";
        // A short name is listed first, as in "-q, --quiet".
        std::string names = option.shortName[0] != '\0' ? std::string(option.shortName) + ", " + option.name : option.name;
        if (option.value[0] != '\0') names += std::string(" ") + option.value;
        text += "  " + names + std::string(names.size() < column ? column - names.size() : 1, ' ');
        const std::string help = option.help();
        // Looping while from <= help.size() prints the last line even without a trailing newline;
        // find returns npos after the last '\n', and min turns that into the end of the text. A
        // help text ending in '\n' would also print an empty indented line.
        for (size_t from = 0; from <= help.size();) {
            const size_t end = std::min(help.find('\n', from), help.size());
            // Only the first line shares the names' row; later lines start with spaces up to the
            // help column.
            if (from > 0) text += std::string(column + 2, ' ');
            text += help.substr(from, end - from) + "\n";
            from = end + 1;
        }
    }
    return text;
}

}  // namespace

// Reads arguments from left to right, and each reader writes into options, so a repeated option
// keeps its last value. Arguments that are empty or do not start with '-', and everything after
// "--", are commands, or with --check files to check. A lone "-" is looked up as an option and is
// refused as unknown.
Options parseOptions(const std::vector<std::string> &arguments) {
    Options options;
    // Output defaults are set before parsing so that "--animation none" or "--sheet none" can
    // clear them.
    options.animation = defaultAnimation;
    options.sheet = defaultSheet;
    bool onlyCommands = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A command text that starts with '-' must come after "--".
        if (onlyCommands || argument.empty() || argument[0] != '-') {
            options.commands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyCommands = true;
            continue;
        }
        // "--name value" or "--name=value" for an option that takes a value; a switch takes none.
        const size_t equals = argument.find('=');
        // With no '=', substr(0, npos) takes the whole argument as the name.
        const std::string name = argument.substr(0, equals);
        const OptionRow *option = findOption(name);
        if (option == nullptr) throw UsageError("unknown option '" + name + "'");
        const bool takesValue = option->value[0] != '\0';
        // "--quiet=1" is refused, while "--fps=" passes an empty value on to the reader, which
        // then rejects it.
        if (!takesValue && equals != std::string::npos) throw UsageError(name + " takes no value");
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (takesValue) {
            // The next argument is taken as the value even if it starts with '-', so "--picture
            // -x" names a file "-x".
            if (i + 1 == arguments.size()) throw UsageError(name + " needs a value");
            value = arguments[++i];
        }
        option->read(options, value);
        // --help or --version ends parsing at once, so later bad arguments and a missing command
        // raise no error.
        if (options.help || options.version) return options;
    }
    // At least one command, or with --check one file, is required.
    if (options.commands.empty())
        throw UsageError(options.check ? "no file given to check" : "no command given, such as 'draw/16,1'");
    return options;
}

std::string versionText() { return std::string("pixelate-preview ") + PIXELATE_PREVIEW_VERSION + "\n"; }

// Fixed usage and behaviour text around optionsHelp, so the option list always matches
// optionTable.
std::string helpText() {
    return "Usage: pixelate-preview [OPTION]... COMMAND...\n"
           "       pixelate-preview --check [--strict] [--size WxH | --picture FILE] FILE...\n"
           "Runs pixelate's command texts over a picture the way a host does, and writes\n"
           "what the plug-in drew: an animation, a contact sheet and, if asked, every frame.\n"
           "\n"
           "Each COMMAND goes to Message, such as 'draw/16,1' or 'draw/8,1,100,50,299,249';\n"
           "several run one after another, each once the previous animation has ended.\n"
           "Per command: one frame, then per Timer tick the frames of --draws-per-tick,\n"
           "until Timer answers 0; then --hold frames. Each frame is the picture painted\n"
           "afresh with Draw over it. Every command is read first, as the library reads it:\n"
           "one it would not take stops the run before any frame is drawn, and one that\n"
           "does something it may not seem to (text the library ignores, a region that is\n"
           "empty or misses the window, block sizes below 1, block sizes at which the\n"
           "region is left unchanged or is one flat block) gets a warning.\n"
           "\n"
           "With --check, each FILE holds command texts, one per line as in the\n"
           "playground's command box; each refusal and warning is printed on standard\n"
           "output as FILE:LINE:COLUMN: error: refused: ... or FILE:LINE:COLUMN: warning: ...\n"
           "(columns count bytes from 1), the form editors and CI read from compilers.\n"
           "\n" +
           optionsHelp() +
           "\n"
           "Files appear only when the run succeeds: each is written under a temporary name\n"
           "in its folder and renamed when complete. Two outputs on one path are refused.\n"
           "Exit status: 0 success, 1 failed run (nothing written) or, with --check, a\n"
           "refused text, a file that cannot be read, or a warning under --strict,\n"
           "2 usage error,\n"
           "128 + N when stopped by signal N (SIGINT 130, SIGTERM 143, SIGHUP 129).\n"
           "\n"
           "Examples: pixelate-preview --frames frames 'draw/1,12,100,50,299,249' 'draw/12,1'\n"
           "          pixelate-preview --check --strict --size 1920x1080 scripts/*.txt\n";
}

}  // namespace preview
