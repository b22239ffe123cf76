#include "options.h"

#include "animation.h"
#include "errors.h"
#include "picture_file.h"

namespace preview {

namespace {

const char *const defaultAnimation = "preview.webp";
const char *const defaultSheet = "preview-sheet.png";

// Digits only, no sign, within [low, high]; -1 if not.
int64_t readCount(const std::string &text, int64_t low, int64_t high) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int64_t value = std::stoll(text);
    return value >= low && value <= high ? value : -1;
}

int32_t countOption(const std::string &name, const std::string &value, int32_t low, int32_t high) {
    const int64_t count = readCount(value, low, high);
    if (count < 0)
        throw UsageError(name + " '" + value + "' is not a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return int32_t(count);
}

void readSize(const std::string &value, Options &options) {
    const size_t x = value.find('x');
    const std::string width = x == std::string::npos ? std::string() : value.substr(0, x);
    const std::string height = x == std::string::npos ? std::string() : value.substr(x + 1);
    const int64_t any = int64_t{1} << 30;
    if (readCount(width, 0, any) < 0 || readCount(height, 0, any) < 0)
        throw UsageError("--size '" + value + "' is not WxH, such as 640x480");
    const int64_t w = readCount(width, 1, maxPictureSide);
    const int64_t h = readCount(height, 1, maxPictureSide);
    if (w < 0 || h < 0)
        throw UsageError("--size '" + value + "': each side must be from 1 to " + std::to_string(maxPictureSide));
    options.width = int32_t(w);
    options.height = int32_t(h);
}

// "none" turns an output off.
std::string outputPath(const std::string &value) { return value == "none" ? std::string() : value; }

}  // namespace

Options parseOptions(const std::vector<std::string> &arguments) {
    Options options;
    options.animation = Animation::available() ? defaultAnimation : "";
    options.sheet = defaultSheet;
    bool animationGiven = false;
    bool onlyCommands = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (onlyCommands || argument.empty() || argument[0] != '-') {
            options.commands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyCommands = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--version") {
            options.version = true;
            return options;
        }
        if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
            continue;
        }
        if (argument == "--strict") {
            options.strict = true;
            continue;
        }
        // Every other option takes a value: "--name value" or "--name=value".
        std::string name = argument;
        std::string value;
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        static const char *const valued[] = {"--picture", "--size", "--plugin", "--animation", "--sheet",
                                             "--frames", "--fps", "--draws-per-tick", "--hold", "--max-frames",
                                             "--cell-width"};
        bool known = false;
        for (const char *option : valued) known = known || name == option;
        if (!known) throw UsageError("unknown option '" + name + "'");
        if (equals == std::string::npos) {
            if (i + 1 == arguments.size()) throw UsageError(name + " needs a value");
            value = arguments[++i];
        }

        if (name == "--picture") {
            if (value.empty()) throw UsageError("--picture needs a file name");
            options.picture = value;
        } else if (name == "--size") {
            readSize(value, options);
            options.sizeGiven = true;
        } else if (name == "--plugin") {
            options.plugin = value;
        } else if (name == "--animation") {
            options.animation = outputPath(value);
            animationGiven = true;
        } else if (name == "--sheet") {
            options.sheet = outputPath(value);
        } else if (name == "--frames") {
            options.frames = outputPath(value);
        } else if (name == "--fps") {
            options.fps = countOption(name, value, 1, 100);
        } else if (name == "--draws-per-tick") {
            options.run.drawsPerTick = countOption(name, value, 1, 100);
        } else if (name == "--cell-width") {
            const int64_t width = readCount(value, 16, maxPictureSide);
            if (value != "full" && width < 0)
                throw UsageError("--cell-width '" + value + "' is neither 'full' nor a whole number from 16 to " +
                                 std::to_string(maxPictureSide));
            options.cellWidth = value == "full" ? fullCellWidth : int32_t(width);
        } else if (name == "--hold") {
            options.run.heldFrames = countOption(name, value, 0, 1000);
        } else {
            options.run.maxFrames = countOption(name, value, 1, 9999);
        }
    }
    if (options.commands.empty()) throw UsageError("no command given, such as 'draw/16,1'");
    if (animationGiven && !options.animation.empty() && !Animation::available())
        throw UsageError("--animation: animated output is not available in this build (Linux only)");
    return options;
}

std::string versionText() { return std::string("pixelate-preview ") + PIXELATE_VERSION + "\n"; }

std::string helpText() {
    const std::string plugin = PIXELATE_PLUGIN_FILE;
    const std::string side = std::to_string(maxPictureSide);
    return "Usage: pixelate-preview [OPTION]... COMMAND...\n"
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
           "empty or misses the window, block sizes below 1 or as large as the region)\n"
           "gets a warning.\n"
           "\n"
           "Input:\n"
           "  --picture FILE        a PNG, JPEG, BMP, TGA or GIF (first frame) picture, at\n"
           "                        most " + side + "x" + side + "; the window is the picture's size unless\n"
           "                        --size is given\n"
           "  --size WxH            the window's size, each side 1 to " + side + " (default 640x480).\n"
           "                        Without --picture it shows the built-in test card; with\n"
           "                        it, the picture scaled to cover the window and centred, so\n"
           "                        a region's coordinates are those of a window of that size\n"
           "Output (paths relative to the current folder; 'none' turns any of them off):\n"
           "  --animation FILE      animated WebP, lossless (default preview.webp);\n"
           "                        Linux build only: the Windows build writes no animation\n"
           "  --sheet FILE          contact sheet PNG of every frame (default preview-sheet.png):\n"
           "                        a group of rows per command, under its text\n"
           "  --cell-width N|full   the sheet's frames at most N pixels wide, 16 to " + side + "\n"
           "                        (default 320; a large run makes them smaller), or 'full':\n"
           "                        every frame at its own size, pixel for pixel\n"
           "  --frames DIR          every frame as DIR/frame-0001.png and on (default: none);\n"
           "                        frame files of an earlier, longer run there are removed\n"
           "  --fps N               the animation's frames per second, 1 to 100 (default 10)\n"
           "Host:\n"
           "  --plugin FILE         the plug-in to load (default: " + plugin + " beside this program)\n"
           "  --draws-per-tick N    frames (Draw calls) per Timer tick, 1 to 100 (default 1)\n"
           "  --hold N              frames after each animation ended, 0 to 1000 (default 2)\n"
           "  --max-frames N        refuse a run of more than N frames, 1 to 9999 (default 1000)\n"
           "  --strict              treat the warnings about commands as failures\n"
           "  -q, --quiet           no progress line and no summary\n"
           "  -h, --help            this text\n"
           "  --version             the version of pixelate-preview\n"
           "\n"
           "Files appear only when the run succeeds: each is written under a temporary name\n"
           "in its folder and renamed when complete. Two outputs on one path are refused.\n"
           "Exit status: 0 success, 1 failed run (nothing written), 2 usage error,\n"
           "128 + N when stopped by signal N (SIGINT 130, SIGTERM 143, SIGHUP 129).\n"
           "\n"
           "Example: pixelate-preview --frames frames 'draw/1,12,100,50,299,249' 'draw/12,1'\n";
}

}  // namespace preview
