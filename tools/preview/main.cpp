// pixelate-preview: a reference host for the pixelate plug-in. It shows a picture
// in a window of its own size, passes command texts to the plug-in and writes
// every frame the plug-in draws.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "animation.h"
#include "check.h"
#include "contact_sheet.h"
#include "errors.h"
#include "host.h"
#include "interrupt.h"
#include "options.h"
#include "frame_files.h"
#include "picture_file.h"
#include "run.h"
#include "settings.h"

namespace preview {

using pixelate::tools::ContactSheet;
using pixelate::tools::SheetLayout;
using pixelate::tools::layOutSheet;
using pixelate::tools::Status;
using pixelate::tools::statusText;

namespace {

// A line on standard error that redraws itself, for runs longer than a moment,
// and only where a person watches the terminal.
class Progress {
public:
    explicit Progress(bool enabled) : enabled_(enabled && isatty(2) != 0) {}

    void show(const Frame &frame, const RunPlan &plan) {
        if (!enabled_ || Clock::now() - last_ < std::chrono::milliseconds(200)) return;
        print("frame " + std::to_string(frame.number) + "/" + std::to_string(plan.frames) + ", command " +
              std::to_string(frame.command + 1) + "/" + std::to_string(plan.commands.size()) + " (" +
              plan.commands[size_t(frame.command)].text + ")");
    }

    // A step that may take a while, such as encoding a large sheet.
    void show(const std::string &step) {
        if (enabled_) print(step);
    }

    void clear() {
        if (shown_) std::fprintf(stderr, "\r%*s\r", int(width_), "");
        shown_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;

    void print(const std::string &what) {
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1)) return;
        last_ = now;
        const std::string line = "pixelate-preview: " + what;
        width_ = std::max(width_, line.size());
        std::fprintf(stderr, "\r%-*s", int(width_), line.c_str());
        std::fflush(stderr);
        shown_ = true;
    }

    bool enabled_;
    bool shown_ = false;
    size_t width_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = Clock::time_point();
};

std::string summaryOf(const RunPlan &plan, const Picture &picture, const std::vector<std::string> &written) {
    std::string walks;
    for (const PlannedCommand &command : plan.commands) {
        walks += (walks.empty() ? "" : "; ") + pixelate::tools::shownText(command.text) + ": block " + std::to_string(command.report.command.walk.startBlockSize);
        if (command.report.command.walk.endBlockSize != command.report.command.walk.startBlockSize)
            walks += ".." + std::to_string(command.report.command.walk.endBlockSize);
    }
    std::string files;
    for (const std::string &file : written) files += (files.empty() ? "" : ", ") + file;
    return pixelate::tools::counted(plan.frames, "frame") + " of " + std::to_string(picture.width) + "x" +
           std::to_string(picture.height) + " (" + walks + "); wrote " + (files.empty() ? "nothing" : files);
}

std::string sizeText(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// The window's size, and a line saying where it came from: --size, else the project's
// pixelate.toml, else (left to the run) the picture's own size or the default. A
// settings file that cannot be read or is wrong fails, naming its file, line and key.
std::string settleWindow(Options &options) {
    const pixelate::tools::ProjectSettings settings = pixelate::tools::findSettings(".");
    if (!settings.status.ok()) throw RunFailure(statusText(settings.status));
    if (settings.windowWidth == 0) return std::string();
    const std::string set = sizeText(settings.windowWidth, settings.windowHeight);
    if (options.sizeGiven)
        return "window " + sizeText(options.width, options.height) + " from --size, not " + set + " from " +
               settings.path;
    options.width = settings.windowWidth;
    options.height = settings.windowHeight;
    options.sizeGiven = true;
    return "window " + set + " from " + settings.path;
}

// Where the window would come from here, for --help.
std::string windowHere() {
    const pixelate::tools::ProjectSettings settings = pixelate::tools::findSettings(".");
    if (!settings.status.ok()) return "Here: " + statusText(settings.status) + ".\n";
    if (settings.windowWidth == 0)
        return "Here: no " + std::string(pixelate::tools::settingsFileName) +
               " with a window in this folder or above it.\n";
    return "Here: window " + sizeText(settings.windowWidth, settings.windowHeight) + " from " + settings.path + "\n";
}

// The window: the test card, the picture at its own size, or the picture fitted to --size.
Picture windowPicture(const Options &options) {
    if (options.picture.empty()) return makeTestCard(options.width, options.height);
    Picture picture = loadPicture(options.picture, options.sizeGiven);
    if (!options.sizeGiven || (picture.width == options.width && picture.height == options.height)) return picture;
    return fitPicture(picture, options.width, options.height);
}

// --check: the window is --size, else the picture's own size, else the default.
int check(const Options &options) {
    int32_t width = options.width;
    int32_t height = options.height;
    if (!options.sizeGiven && !options.picture.empty()) {
        const Picture picture = loadPicture(options.picture, false);
        width = picture.width;
        height = picture.height;
    }
    const CheckTotals totals = checkFiles(options.commands, width, height, stdout);
    const bool failed = totals.errors > 0 || (options.strict && totals.warnings > 0);
    const std::string summary = checkSummary(totals) + (failed && totals.errors == 0 ? " (--strict)" : "");
    if (failed) throw RunFailure(summary);
    if (!options.quiet) std::printf("pixelate-preview: %s\n", summary.c_str());
    return 0;
}

int run(const Options &options) {
    checkOutputsApart(options.animation, options.sheet, options.frames);
    // Until an output claims its place a signal ends the run as it would any program:
    // there is nothing to remove, and reading or decoding the picture need not look.
    const Picture picture = windowPicture(options);

    // Everything the run will do is known and checked before the first frame.
    const RunPlan plan = planRun(options.commands, picture.width, picture.height, options.run);
    for (const std::string &warning : plan.warnings) std::fprintf(stderr, "pixelate-preview: warning: %s\n", warning.c_str());
    for (const std::string &note : plan.notes) std::fprintf(stderr, "pixelate-preview: note: %s\n", note.c_str());
    if (options.strict && !plan.warnings.empty())
        throw RunFailure(pixelate::tools::counted(int64_t(plan.warnings.size()), "warning") +
                         " about the commands (--strict); no frame drawn");
    SheetLayout sheetLayout;
    if (!options.sheet.empty()) {
        sheetLayout = layOutSheet(plan, picture.width, picture.height, options.cellWidth);
        if (!sheetLayout.status.ok())
            throw RunFailure(statusText(sheetLayout.status) +
                             " (use a smaller --cell-width, fewer frames, or --sheet none)");
    }

    // Every output claims its place before the run, so a bad path fails at once; from
    // here a signal is recorded and the run stops at its next check, its files removed.
    catchInterrupts();
    std::optional<PendingFile> animationFile;
    std::optional<PendingFile> sheetFile;
    std::optional<FrameFiles> frameFiles;
    if (!options.animation.empty()) animationFile.emplace(options.animation);
    if (!options.sheet.empty()) sheetFile.emplace(options.sheet);
    if (!options.frames.empty()) frameFiles.emplace(options.frames);

    std::optional<ContactSheet> sheet;
    if (sheetFile)
        sheet.emplace(plan, picture.width, picture.height, sheetLayout,
                      [&](const uint8_t *bytes, size_t size) { sheetFile->append(bytes, size); });

    Host host(options.plugin.empty() ? pluginBesideProgram() : pluginNamed(options.plugin), picture);
    std::unique_ptr<Animation> animation;
    if (animationFile) animation = std::make_unique<Animation>(picture.width, picture.height, options.fps, *animationFile);

    Progress progress(!options.quiet);
    std::vector<std::string> written;
    try {
        runCommands(host, plan, [&](const Frame &frame) {
            stopIfInterrupted();
            if (animation) animation->add(frame.pixels);
            if (sheet) sheet->add(frame.index, frame.pixels);
            if (frameFiles) frameFiles->add(frame.pixels, picture.width, picture.height);
            progress.show(frame, plan);
        });
        if (frameFiles) frameFiles->finish();
        if (animationFile) {
            progress.show("writing " + animationFile->path().string() + ": the last frame");
            animation->finish();
            written.push_back(animationFile->path().string());
        }
        stopIfInterrupted();
        if (sheetFile) {
            progress.show("writing " + sheetFile->path().string() + ": the last rows of " +
                          std::to_string(sheet->layout().width) + "x" + std::to_string(sheet->layout().height));
            const Status status = sheet->finish();
            if (!status.ok())
                throw RunFailure("cannot write '" + sheetFile->path().string() + "': " + statusText(status));
            written.push_back(sheetFile->path().string());
        }
        stopIfInterrupted();
    } catch (...) {
        progress.clear();
        throw;
    }
    progress.clear();

    if (frameFiles)
        written.push_back(frameFiles->folder().string() + " (" + pixelate::tools::counted(plan.frames, "PNG frame") + ")");
    // Renamed last, all together: a failure above leaves no file under its final name.
    if (animationFile) animationFile->commit();
    if (sheetFile) sheetFile->commit();
    if (frameFiles) frameFiles->commit();

    if (!options.quiet) std::printf("pixelate-preview: %s\n", summaryOf(plan, picture, written).c_str());
    return 0;
}

}  // namespace

}  // namespace preview

int main(int argc, char **argv) {
    try {
        const preview::Options options = preview::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help || options.version) {
            std::fputs(
                (options.help ? preview::helpText() + "\n" + preview::windowHere() : preview::versionText()).c_str(),
                stdout);
            return 0;
        }
        preview::Options settled = options;
        const std::string window = preview::settleWindow(settled);
        if (!window.empty() && !settled.quiet) std::fprintf(stderr, "pixelate-preview: %s\n", window.c_str());
        return settled.check ? preview::check(settled) : preview::run(settled);
    } catch (const preview::Interrupted &interrupted) {
        std::fprintf(stderr, "pixelate-preview: stopped by signal %d; no file written\n", interrupted.signal);
        return 128 + interrupted.signal;
    } catch (const preview::UsageError &error) {
        std::fprintf(stderr, "pixelate-preview: %s (see --help)\n", error.what());
        return 2;
    } catch (const preview::RunFailure &error) {
        std::fprintf(stderr, "pixelate-preview: %s\n", error.what());
        return 1;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "pixelate-preview: out of memory\n");
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pixelate-preview: %s\n", error.what());
        return 1;
    }
}
