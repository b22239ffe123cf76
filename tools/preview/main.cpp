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
#include "contact_sheet.h"
#include "errors.h"
#include "host.h"
#include "options.h"
#include "output_files.h"
#include "picture.h"
#include "run.h"

namespace preview {

namespace {

// A line on standard error that redraws itself, for runs longer than a moment,
// and only where a person watches the terminal.
class Progress {
public:
    explicit Progress(bool enabled) : enabled_(enabled && isatty(2) != 0) {}

    void show(const Frame &frame, const std::vector<std::string> &commands) {
        if (!enabled_ || Clock::now() - last_ < std::chrono::milliseconds(200)) return;
        print("frame " + std::to_string(frame.number) + ", command " + std::to_string(frame.command + 1) + " of " +
              std::to_string(commands.size()) + " (" + commands[size_t(frame.command)] + ")");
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

std::string frameLabel(const Frame &frame) {
    return std::to_string(frame.number) + ": block " + std::to_string(frame.blockSize) + (frame.held ? " held" : "");
}

std::string summaryOf(int32_t frames, const Picture &picture, const std::vector<std::string> &commands,
                      const std::vector<std::string> &written) {
    std::string walks;
    for (const std::string &command : commands) {
        const BlockWalk walk = blockWalkOf(command);
        walks += (walks.empty() ? "" : "; ") + command + ": block " + std::to_string(walk.start);
        if (walk.end != walk.start) walks += ".." + std::to_string(walk.end);
    }
    std::string files;
    for (const std::string &file : written) files += (files.empty() ? "" : ", ") + file;
    return std::to_string(frames) + " frames of " + std::to_string(picture.width) + "x" +
           std::to_string(picture.height) + " (" + walks + "); wrote " + (files.empty() ? "nothing" : files);
}

int run(const Options &options) {
    const Picture picture = options.picture.empty() ? makeTestCard(options.cardWidth, options.cardHeight)
                                                    : loadPicture(options.picture);

    // Every output claims its place before the run, so a bad path fails at once.
    std::optional<PendingFile> animationFile;
    std::optional<PendingFile> sheetFile;
    std::optional<FrameFiles> frameFiles;
    if (!options.animation.empty()) animationFile.emplace(options.animation);
    if (!options.sheet.empty()) sheetFile.emplace(options.sheet);
    if (!options.frames.empty()) frameFiles.emplace(options.frames);

    Host host(options.plugin.empty() ? pluginBesideProgram() : options.plugin, picture);
    std::unique_ptr<Animation> animation;
    if (animationFile) animation = std::make_unique<Animation>(picture.width, picture.height, options.fps);
    std::optional<ContactSheet> sheet;
    if (sheetFile) sheet.emplace(picture.width, picture.height);

    Progress progress(!options.quiet);
    int32_t frames = 0;
    std::vector<std::string> written;
    try {
        frames = runCommands(host, options.commands, options.run, [&](const Frame &frame) {
            if (animation) animation->add(frame.pixels);
            if (sheet) sheet->add(frame.pixels, frameLabel(frame));
            if (frameFiles) frameFiles->add(framePng(frame.pixels, picture.width, picture.height));
            progress.show(frame, options.commands);
        });
        if (animationFile) {
            progress.show("writing " + animationFile->path().string());
            animationFile->write(animation->finish());
            written.push_back(animationFile->path().string());
        }
        if (sheetFile) {
            progress.show("writing " + sheetFile->path().string());
            sheetFile->write(sheet->png());
            written.push_back(sheetFile->path().string());
        }
    } catch (...) {
        progress.clear();
        throw;
    }
    progress.clear();

    if (frameFiles) written.push_back(frameFiles->folder().string() + " (" + std::to_string(frames) + " PNG frames)");
    // Renamed last, all together: a failure above leaves no file under its final name.
    if (animationFile) animationFile->commit();
    if (sheetFile) sheetFile->commit();
    if (frameFiles) frameFiles->commit();

    if (!options.quiet) std::printf("pixelate-preview: %s\n", summaryOf(frames, picture, options.commands, written).c_str());
    return 0;
}

}  // namespace

}  // namespace preview

int main(int argc, char **argv) {
    try {
        const preview::Options options = preview::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(preview::helpText().c_str(), stdout);
            return 0;
        }
        return preview::run(options);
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
