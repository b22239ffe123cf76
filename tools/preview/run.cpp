/*
 * Plans a run and then drives the plug-in through it. planRun takes the library's plan and refuses
 * it when a command would be refused or the frames would pass maxFrames; it also gathers warnings
 * and notes, each prefixed with its command. runCommands then sends each command and draws frames
 * until the plug-in stops ticking, checking that the count matches the plan.
 */
#include "run.h"

#include "errors.h"

namespace preview {

namespace tools = pixelate::tools;

RunPlan planRun(const std::vector<std::string> &commands, int32_t windowWidth, int32_t windowHeight,
                const RunSettings &settings) {
    RunPlan plan;
    // Only the base part is assigned, so warnings and notes start empty and are filled below.
    static_cast<tools::RunPlan &>(plan) =
        tools::planRun(commands, windowWidth, windowHeight, tools::RunRhythm{settings.drawsPerTick, settings.heldFrames});
    for (const PlannedCommand &command : plan.commands) {
        // A report with nothing taken means Message would refuse the command.
        if (command.report.taken == 0)
            throw RunFailure("Message did not take '" + tools::shownText(command.text) +
                             "': " + tools::refusalText(command.report));
        // firstFrame + frames counts every frame up to this command's end: with maxFrames 1000, a
        // command starting at 900 that draws 150 reaches 1050 and fails.
        if (command.firstFrame + command.frames > settings.maxFrames)
            throw RunFailure("the run has more than " + tools::counted(settings.maxFrames, "frame") + ": '" +
                             tools::shownText(command.text) + "' alone draws " + std::to_string(command.frames) +
                             " (see --max-frames)");
        for (const std::string &warning : tools::warningTexts(command.report))
            plan.warnings.push_back("'" + tools::shownText(command.text) + "': " + warning);
        for (const std::string &note : tools::noteTexts(command.report))
            plan.notes.push_back("'" + tools::shownText(command.text) + "': " + note);
    }
    return plan;
}

void runCommands(Host &host, const RunPlan &plan, const FrameSink &sink) {
    // A single Frame serves the whole run, so index counts on across commands.
    Frame frame;
    for (size_t c = 0; c < plan.commands.size(); ++c) {
        const PlannedCommand &command = plan.commands[c];
        // One past the index of this command's last planned frame.
        const int64_t end = command.firstFrame + command.frames;
        auto draw = [&](int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                // Checked before each draw, so a surplus frame fails before it is drawn or handed
                // on.
                if (frame.index == end)
                    throw RunFailure("the plug-in drew more frames for '" + command.text + "' than its command asks for");
                frame.number = int32_t(frame.index + 1);
                frame.pixels = host.drawFrame();
                sink(frame);
                ++frame.index;
            }
        };
        frame.command = int32_t(c);
        if (!host.message(command.text)) throw RunFailure("the plug-in did not take '" + command.text + "'");
        // A host draws on after a command; the first frame comes before the first tick.
        draw(plan.rhythm.drawsPerTick);
        while (host.tick()) draw(plan.rhythm.drawsPerTick);
        draw(plan.rhythm.heldFrames);
        // The plug-in stopped ticking early, so fewer frames were drawn than the plan counts.
        if (frame.index != end) throw RunFailure("the plug-in ended '" + command.text + "' before its command's end");
    }
}

}  // namespace preview
