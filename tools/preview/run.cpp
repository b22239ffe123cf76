#include "run.h"

#include "errors.h"

namespace preview {

namespace tools = pixelate::tools;

RunPlan planRun(const std::vector<std::string> &commands, int32_t windowWidth, int32_t windowHeight,
                const RunSettings &settings) {
    RunPlan plan;
    int64_t frames = 0;
    for (const std::string &text : commands) {
        PlannedCommand command;
        command.text = text;
        command.report = tools::reportCommand(text.c_str(), windowWidth, windowHeight);
        if (command.report.taken == 0)
            throw RunFailure("Message did not take '" + text + "': " + tools::refusalText(command.report));
        const int64_t count = tools::framesOfCommand(command.report, settings.drawsPerTick, settings.heldFrames);
        if (frames + count > settings.maxFrames)
            throw RunFailure("the run has more than " + std::to_string(settings.maxFrames) + " frames: '" + text +
                             "' alone draws " + std::to_string(count) + " (see --max-frames)");
        command.firstFrame = int32_t(frames + 1);
        command.frames = int32_t(count);
        frames += count;
        for (const std::string &warning : tools::warningTexts(command.report))
            plan.warnings.push_back("'" + text + "': " + warning);
        plan.commands.push_back(std::move(command));
    }
    plan.frames = int32_t(frames);
    return plan;
}

void runCommands(Host &host, const RunPlan &plan, const RunSettings &settings, const FrameSink &sink) {
    Frame frame;
    for (size_t c = 0; c < plan.commands.size(); ++c) {
        const PlannedCommand &command = plan.commands[c];
        auto draw = [&](int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                if (frame.number == command.firstFrame + command.frames - 1)
                    throw RunFailure("the plug-in drew more frames for '" + command.text + "' than its command asks for");
                ++frame.number;
                frame.pixels = host.drawFrame();
                sink(frame);
            }
        };
        frame.command = int32_t(c);
        if (!host.message(command.text)) throw RunFailure("the plug-in did not take '" + command.text + "'");
        frame.held = false;
        // A host draws on after a command; the first frame comes before the first tick.
        int64_t step = 0;
        frame.blockSize = tools::blockSizeAfterTicks(command.report, step);
        draw(settings.drawsPerTick);
        while (host.tick()) {
            frame.blockSize = tools::blockSizeAfterTicks(command.report, ++step);
            draw(settings.drawsPerTick);
        }
        frame.held = true;
        draw(settings.heldFrames);
        if (frame.number != command.firstFrame + command.frames - 1)
            throw RunFailure("the plug-in ended '" + command.text + "' before its command's end");
    }
}

}  // namespace preview
