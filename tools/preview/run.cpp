#include "run.h"

#include <cstdlib>

#include "errors.h"

namespace preview {

namespace {

// A decimal field as the plug-in reads it: strtol's rules, clamped to 32 bits.
int32_t readField(const char *text) {
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// The field list: after the first "/" that follows the first "draw"; npos if none.
size_t fieldsStart(const std::string &command) {
    const size_t keyword = command.find("draw");
    if (keyword == std::string::npos) return std::string::npos;
    const size_t slash = command.find('/', keyword);
    return slash == std::string::npos ? std::string::npos : slash + 1;
}

int32_t stepToward(int32_t size, int32_t target) { return size > target ? size - 1 : size < target ? size + 1 : size; }

}  // namespace

BlockWalk blockWalkOf(const std::string &command) {
    BlockWalk walk;
    const size_t fields = fieldsStart(command);
    if (fields == std::string::npos) return walk;
    const std::string list = command.substr(fields);
    walk.start = readField(list.c_str());
    const size_t comma = list.find(',');
    walk.end = comma == std::string::npos ? walk.start : readField(list.c_str() + comma + 1);
    return walk;
}

std::string refusalReason(const std::string &command) {
    if (command.find("draw") == std::string::npos) return "it has no \"draw\"";
    const size_t fields = fieldsStart(command);
    if (fields == std::string::npos) return "no \"/\" follows \"draw\"";
    size_t commas = 0;
    for (size_t at = command.find(',', fields); at != std::string::npos; at = command.find(',', at + 1)) ++commas;
    return "it has " + std::to_string(commas + 1) + " fields; a command has 1, 2 or 6";
}

int32_t runCommands(Host &host, const std::vector<std::string> &commands, const RunSettings &settings,
                    const FrameSink &sink) {
    Frame frame;
    auto draw = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            if (frame.number == settings.maxFrames)
                throw RunFailure("the run went past " + std::to_string(settings.maxFrames) + " frames in '" +
                                 commands[size_t(frame.command)] + "' (see --max-frames)");
            ++frame.number;
            frame.pixels = host.drawFrame();
            sink(frame);
        }
    };
    for (size_t c = 0; c < commands.size(); ++c) {
        frame.command = int32_t(c);
        if (!host.message(commands[c]))
            throw RunFailure("Message did not take '" + commands[c] + "': " + refusalReason(commands[c]));
        const BlockWalk walk = blockWalkOf(commands[c]);
        frame.blockSize = walk.start;
        frame.held = false;
        // A host draws on after a command; the first frame comes before the first tick.
        draw(settings.drawsPerTick);
        while (host.tick()) {
            frame.blockSize = stepToward(frame.blockSize, walk.end);
            draw(settings.drawsPerTick);
        }
        frame.held = true;
        draw(settings.heldFrames);
    }
    return frame.number;
}

}  // namespace preview
