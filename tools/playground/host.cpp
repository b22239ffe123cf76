// The playground's host side, compiled into the module with the plug-in: the two
// callbacks the plug-in looks up, the window's frame surface and the picture the
// page shows in it. The page drives it through the exports below and calls the
// plug-in's four entry points itself.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "command_report.h"
#include "contact_sheet.h"
#include "exports.h"
#include "frame_surface.h"
#include "json_writer.h"
#include "picture.h"
#include "picture_formats.h"
#include "pixelate.h"
#include "run_plan.h"
#include "script_check.h"

#define PLAYGROUND_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// The largest file the page hands over: the largest picture stored without compression
// (32 Mi pixels of a 32-bit BMP, 128 MiB) fits.
constexpr uint32_t maxFileBytes = 256u << 20;

namespace tools = pixelate::tools;

tools::FrameSurface window;  // the window's frame surface
tools::Picture picture = tools::makeTestCard(tools::defaultWindowWidth, tools::defaultWindowHeight);
bool pictureIsCard = true;
std::vector<uint32_t> painted;  // the picture as the window shows it before Draw
// The picture as a window of fittedWidth x fittedHeight shows it, fitted by a worker
// for the next window of that size; empty when there is none.
std::vector<uint32_t> fitted;
int32_t fittedWidth = 0;
int32_t fittedHeight = 0;
std::vector<uint8_t> input;     // bytes the page writes: a file or a text
std::vector<uint8_t> output;    // bytes the page reads: a frame as RGBA or PNG
std::string problem;            // why the last call failed, for the page to show

bool validSide(int32_t side) { return side >= 1 && side <= tools::maxPictureSide; }

std::string sizeText(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// The run of the commands the page passed last.
tools::RunPlan plan;
std::vector<int64_t> planLines;    // per planned command, its line in the box, from 1
std::vector<int64_t> takenBefore;  // per planned command, how many before it Message takes

// The contact sheet being made: the plan's taken commands, and the PNG so far.
tools::RunPlan sheetPlan;
std::unique_ptr<tools::ContactSheet> sheet;
std::vector<uint8_t> sheetPng;

}  // namespace

// The plug-in looks these two up by name in the executable, at Initialize.
extern "C" void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = window.width();
    *height = window.height();
}

extern "C" HDC PIXELATE_CALL ZelkGetSrcDC(void) { return window.dc(); }

const playground::ExportedName playground::executableExports[] = {
    {"ZelkGetWindowSize", reinterpret_cast<FARPROC>(&ZelkGetWindowSize)},
    {"ZelkGetSrcDC", reinterpret_cast<FARPROC>(&ZelkGetSrcDC)},
    {nullptr, nullptr},
};

// A buffer of size bytes for the page to fill with a file or a zero-terminated text;
// null (and a problem) when larger than any picture file needs.
PLAYGROUND_EXPORT(playgroundInput) uint8_t *playgroundInput(uint32_t size) {
    if (size > maxFileBytes) {
        problem = "the file is " + std::to_string(size >> 20) + " MiB: the largest is " +
                  std::to_string(maxFileBytes >> 20) + " MiB";
        return nullptr;
    }
    input.assign(size_t(size) + 1, 0);
    return input.data();
}

namespace {

// The input as text: every byte given to playgroundInput, without the zero after them.
std::string inputText() {
    return input.empty() ? std::string() : std::string(reinterpret_cast<const char *>(input.data()), input.size() - 1);
}

}  // namespace

// The picture from the first size bytes of the input. On failure returns 0 and
// keeps the picture it had; playgroundProblem says why.
PLAYGROUND_EXPORT(playgroundLoadPicture) int32_t playgroundLoadPicture(uint32_t size) {
    if (size == 0 || size >= input.size()) {
        problem = "the file is empty";
        return 0;
    }
    tools::DecodedPicture decoded =
        tools::decodePicture(std::vector<uint8_t>(input.begin(), input.begin() + size), "the picture");
    if (!decoded.status.ok()) {
        problem = tools::statusText(decoded.status);
        return 0;
    }
    picture = std::move(decoded.picture);
    pictureIsCard = false;
    fitted.clear();
    return 1;
}

// The file types the picture input offers, from the kit's format table.
PLAYGROUND_EXPORT(playgroundPictureFileTypes) const char *playgroundPictureFileTypes(void) {
    static const std::string types = tools::pictureFileTypes();
    return types.c_str();
}

// Whether a window may have these sides; if not, playgroundProblem says why.
PLAYGROUND_EXPORT(playgroundWindowFits) int32_t playgroundWindowFits(int32_t width, int32_t height) {
    if (validSide(width) && validSide(height)) return 1;
    problem = "each side of the window must be a whole number from 1 to " + std::to_string(tools::maxPictureSide);
    return 0;
}

// The picture's pixels, 0x00RRGGBB, rows top first: what a worker decoded, for the page.
PLAYGROUND_EXPORT(playgroundPicturePixels) uint32_t *playgroundPicturePixels(void) { return picture.pixels.data(); }

// The picture as a window of width x height shows it (scaled to cover it and centred):
// what a worker fits for the page, so that the page's module need not. Null, and a
// problem, for a side the window may not have.
PLAYGROUND_EXPORT(playgroundFitPicture) uint32_t *playgroundFitPicture(int32_t width, int32_t height) {
    if (!playgroundWindowFits(width, height)) return nullptr;
    painted = picture.width == width && picture.height == height ? picture.pixels
                                                                 : tools::fitPicture(picture, width, height).pixels;
    return painted.data();
}

// Room for the pixels of a width x height picture a worker decoded, for the page to fill:
// the picture from then on. Null, and a problem, past the kit's limits for a picture.
PLAYGROUND_EXPORT(playgroundPictureRoom) uint32_t *playgroundPictureRoom(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > tools::maxPictureFileSide || height > tools::maxPictureFileSide ||
        int64_t{width} * height > tools::maxPicturePixels) {
        problem = "the decoded picture does not fit the limits";
        return nullptr;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height));
    pictureIsCard = false;
    fitted.clear();
    return picture.pixels.data();
}

// Room for the picture as a window of width x height shows it, for the page to fill with
// what a worker fitted (playgroundFitPicture there): the next window of that size shows
// it rather than fitting the picture again. Null, and a problem, for a side the window
// may not have.
PLAYGROUND_EXPORT(playgroundFittedRoom) uint32_t *playgroundFittedRoom(int32_t width, int32_t height) {
    if (!playgroundWindowFits(width, height)) return nullptr;
    fittedWidth = width;
    fittedHeight = height;
    fitted.resize(size_t(width) * size_t(height));
    return fitted.data();
}

// The built-in test card, painted at the window's size whenever it opens.
PLAYGROUND_EXPORT(playgroundUseTestCard) void playgroundUseTestCard(void) {
    pictureIsCard = true;
    picture = tools::Picture{};
    fitted.clear();
}

PLAYGROUND_EXPORT(playgroundPictureWidth) int32_t playgroundPictureWidth(void) { return picture.width; }
PLAYGROUND_EXPORT(playgroundPictureHeight) int32_t playgroundPictureHeight(void) { return picture.height; }

// The window the picture opens in: its own size, or scaled down until each side is
// at most 4096, its shape kept.
PLAYGROUND_EXPORT(playgroundPictureWindowWidth) int32_t playgroundPictureWindowWidth(void) {
    int32_t width = 0;
    int32_t height = 0;
    tools::windowForPicture(picture.width, picture.height, width, height);
    return width;
}
PLAYGROUND_EXPORT(playgroundPictureWindowHeight) int32_t playgroundPictureWindowHeight(void) {
    int32_t width = 0;
    int32_t height = 0;
    tools::windowForPicture(picture.width, picture.height, width, height);
    return height;
}

// The window a host opens unless told otherwise.
PLAYGROUND_EXPORT(playgroundDefaultWindowWidth) int32_t playgroundDefaultWindowWidth(void) {
    return tools::defaultWindowWidth;
}
PLAYGROUND_EXPORT(playgroundDefaultWindowHeight) int32_t playgroundDefaultWindowHeight(void) {
    return tools::defaultWindowHeight;
}

// A window of width x height: a new frame surface showing the picture, the test card
// painted at that size, or a picture of another size scaled to cover it and centred.
// The page calls Initialize after it. Returns 0 and keeps the old window if a side is
// not from 1 to 4096 or the surface cannot be made.
PLAYGROUND_EXPORT(playgroundOpenWindow) int32_t playgroundOpenWindow(int32_t width, int32_t height) {
    if (!playgroundWindowFits(width, height)) return 0;
    // The old surface stays until the new one is made: the plug-in draws into it until
    // the page's next Initialize.
    tools::FrameSurface opened(width, height);
    if (!opened.valid()) {
        problem = "cannot make a " + sizeText(width, height) + " frame surface";
        return 0;
    }
    window = std::move(opened);
    if (pictureIsCard && (picture.width != width || picture.height != height))
        picture = tools::makeTestCard(width, height);
    if (!fitted.empty() && fittedWidth == width && fittedHeight == height)
        painted = std::move(fitted);
    else
        playgroundFitPicture(width, height);
    fitted.clear();
    return 1;
}

PLAYGROUND_EXPORT(playgroundWindowWidth) int32_t playgroundWindowWidth(void) { return window.width(); }
PLAYGROUND_EXPORT(playgroundWindowHeight) int32_t playgroundWindowHeight(void) { return window.height(); }

// Paints the picture afresh, as a host repaints its window before the effect draws.
PLAYGROUND_EXPORT(playgroundPaint) void playgroundPaint(void) { window.paint(painted); }

// The frame surface as RGBA rows for a canvas, in the output buffer.
PLAYGROUND_EXPORT(playgroundFrameRgba) uint8_t *playgroundFrameRgba(void) {
    const uint32_t *pixels = window.pixels();
    const size_t count = size_t(window.width()) * size_t(window.height());
    output.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        output[i * 4 + 0] = uint8_t(p >> 16);
        output[i * 4 + 1] = uint8_t(p >> 8);
        output[i * 4 + 2] = uint8_t(p);
        output[i * 4 + 3] = 255;
    }
    return output.data();
}

// The frame surface as a PNG file, the bytes pixelate-preview writes for the same frame.
PLAYGROUND_EXPORT(playgroundFramePng) uint8_t *playgroundFramePng(void) {
    output = tools::framePng(window.pixels(), window.width(), window.height());
    return output.data();
}

namespace {

// JSON in the output, zero-terminated.
uint8_t *jsonOutput(const playground::JsonWriter &json) {
    output.assign(json.text().begin(), json.text().end());
    output.push_back(0);
    return output.data();
}

// Up to this many bytes of a command's text go to the page's report: a line of
// megabytes is still planned whole, but shown by its start.
constexpr size_t shownTextBytes = 300;

// One command of the plan: its text (its start, for a long one), whether Message takes
// it and why not, the block sizes, the region as visible, the frames it draws, its
// place among the taken ones and the warnings, one line each.
void writeCommand(playground::JsonWriter &json, size_t index) {
    const tools::PlannedCommand &command = plan.commands[index];
    const tools::CommandReport &report = command.report;
    const size_t shown = tools::wholeCharactersWithin(command.text, shownTextBytes);
    int64_t characters = 0;
    for (const char c : command.text) characters += (uint8_t(c) & 0xc0) != 0x80;
    json.beginObject();
    json.string("text", command.text.substr(0, shown));
    json.boolean("cut", shown < command.text.size());
    json.number("characters", characters);
    json.number("index", int64_t(index));
    json.number("line", planLines[index]);
    json.number("taken", report.taken);
    json.number("ordinal", report.taken != 0 ? takenBefore[index] + 1 : 0);
    json.number("start", report.command.walk.startBlockSize);
    json.number("end", report.command.walk.endBlockSize);
    json.number("visibleLeft", report.visible.left);
    json.number("visibleTop", report.visible.top);
    json.number("visibleWidth", report.visible.width);
    json.number("visibleHeight", report.visible.height);
    json.number("firstFrame", command.firstFrame);
    json.number("frames", command.frames);
    json.string("refusal", tools::refusalText(report));
    json.beginArray("warnings");
    for (const std::string &text : tools::warningTexts(report)) json.string(nullptr, text);
    const std::string zeroNote = tools::zeroByteNote(command.text);
    if (!zeroNote.empty()) json.string(nullptr, zeroNote);
    json.endArray();
    json.beginArray("notes");
    for (const std::string &text : tools::noteTexts(report)) json.string(nullptr, text);
    json.endArray();
    json.endObject();
}

// The run being planned from the box: its command lines, reported a slice at a time so
// that a long box never holds the page up; it becomes the plan once all are reported.
struct PendingPlan {
    std::vector<std::string> lines;
    std::vector<int64_t> numbers;  // each line's number in the box, from 1
    std::vector<tools::PlannedCommand> commands;
    tools::RunRhythm rhythm;
};
PendingPlan pending;

// Reports of the texts planned lately, for the window size they were made in: a box
// changed by a key is planned again from them, reading only the lines that changed.
std::unordered_map<std::string, tools::CommandReport> knownReports;
int32_t knownWidth = 0;
int32_t knownHeight = 0;

}  // namespace

// Starts planning the run of the commands in the input, one per line, in the current
// window, with heldFrames frames after each animation; returns how many lines to plan.
// The page's plan stays as it was until playgroundPlanFinish.
PLAYGROUND_EXPORT(playgroundPlanStart) int32_t playgroundPlanStart(int32_t heldFrames) {
    if (knownWidth != window.width() || knownHeight != window.height()) {
        knownReports.clear();
        knownWidth = window.width();
        knownHeight = window.height();
    }
    pending = PendingPlan{};
    pending.rhythm = tools::RunRhythm{1, heldFrames};
    // The command lines as a command file has them, zero bytes and all, as --check reads a
    // file (a line's zero byte is noted, not an end): blank lines and comments left out, a
    // "\r" before the line's end not part of the text.
    const std::string text = inputText();
    int64_t number = 1;
    for (size_t from = 0; from < text.size(); ++number) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string command = text.substr(from, end - from);
        from = end + 1;
        if (!command.empty() && command.back() == '\r') command.pop_back();
        if (!tools::isCommandLine(command)) continue;
        pending.lines.push_back(std::move(command));
        pending.numbers.push_back(number);
    }
    pending.commands.reserve(pending.lines.size());
    return int32_t(pending.lines.size());
}

// Reports up to count more lines of the plan under way; 1 once every line is reported.
PLAYGROUND_EXPORT(playgroundPlanContinue) int32_t playgroundPlanContinue(int32_t count) {
    for (; count > 0 && pending.commands.size() < pending.lines.size(); --count) {
        std::string &text = pending.lines[pending.commands.size()];
        auto known = knownReports.find(text);
        if (known == knownReports.end())
            known = knownReports.emplace(text, tools::reportCommand(text.c_str(), knownWidth, knownHeight)).first;
        pending.commands.push_back(tools::PlannedCommand{std::move(text), known->second});
    }
    return pending.commands.size() == pending.lines.size() ? 1 : 0;
}

// Ends the plan under way (reporting what is left) and makes it the page's plan: as
// JSON, its frames, its commands and how many Message takes and refuses, the warnings
// and notes of the taken ones, and the first taken command (-1 if none).
PLAYGROUND_EXPORT(playgroundPlanFinish) uint8_t *playgroundPlanFinish(void) {
    while (playgroundPlanContinue(INT32_MAX) == 0) {
    }
    plan = tools::planReported(std::move(pending.commands), pending.rhythm);
    planLines = std::move(pending.numbers);
    pending = PendingPlan{};
    // Kept reports of texts no longer in the box are let go once they outnumber the box's.
    if (knownReports.size() > 2 * plan.commands.size() + 4096) {
        knownReports.clear();
        for (const tools::PlannedCommand &command : plan.commands) knownReports.emplace(command.text, command.report);
    }
    takenBefore.assign(plan.commands.size(), 0);
    int64_t taken = 0;
    int64_t warnings = 0;
    int64_t notes = 0;
    int64_t firstTaken = -1;
    for (size_t c = 0; c < plan.commands.size(); ++c) {
        const tools::PlannedCommand &command = plan.commands[c];
        takenBefore[c] = taken;
        if (command.report.taken == 0) continue;
        if (firstTaken < 0) firstTaken = int64_t(c);
        ++taken;
        warnings += tools::warningCount(command.report) + (tools::zeroByteNote(command.text).empty() ? 0 : 1);
        notes += tools::noteCount(command.report);
    }
    playground::JsonWriter json;
    json.beginObject();
    json.number("frames", plan.frames);
    json.number("commands", int64_t(plan.commands.size()));
    json.number("taken", taken);
    json.number("refused", int64_t(plan.commands.size()) - taken);
    json.number("warnings", warnings);
    json.number("notes", notes);
    json.number("firstTaken", firstTaken);
    json.endObject();
    return jsonOutput(json);
}

// The whole plan at once: playgroundPlanStart, then playgroundPlanFinish.
PLAYGROUND_EXPORT(playgroundPlan) uint8_t *playgroundPlan(int32_t heldFrames) {
    playgroundPlanStart(heldFrames);
    return playgroundPlanFinish();
}

// Commands from to from + count - 1 of the plan (fewer past its end), as a JSON array.
PLAYGROUND_EXPORT(playgroundPlanCommands) uint8_t *playgroundPlanCommands(double from, double count) {
    playground::JsonWriter json;
    json.beginArray();
    const double size = double(plan.commands.size());
    const double first = std::isfinite(from) ? std::clamp(std::floor(from), 0.0, size) : size;
    const double last = std::isfinite(count) ? std::clamp(first + std::floor(count), first, size) : first;
    for (double c = first; c < last; ++c) writeCommand(json, size_t(c));
    json.endArray();
    return jsonOutput(json);
}

// The index in the plan of the command on the box's line (from 1), or -1 if that line
// holds none.
PLAYGROUND_EXPORT(playgroundPlanLine) double playgroundPlanLine(double line) {
    const auto at = std::lower_bound(planLines.begin(), planLines.end(), line,
                                     [](int64_t number, double l) { return double(number) < l; });
    return at != planLines.end() && double(*at) == line ? double(at - planLines.begin()) : -1;
}

// The text of command index of the plan, zero-terminated in the output, for Message;
// null if the plan has no such command.
PLAYGROUND_EXPORT(playgroundPlanText) uint8_t *playgroundPlanText(double index) {
    if (!(index >= 0 && index < double(plan.commands.size()))) return nullptr;
    const std::string &text = plan.commands[size_t(index)].text;
    output.assign(text.begin(), text.end());
    output.push_back(0);
    return output.data();
}

// The input's first line names the script, the rest is the script: its findings in the
// output, one line each as pixelate-preview --check prints them for a file of that name.
PLAYGROUND_EXPORT(playgroundCheck) uint8_t *playgroundCheck(void) {
    const std::string text = inputText();
    const size_t newline = text.find('\n');
    const std::string name = text.substr(0, newline);
    const tools::ScriptCheck check = tools::checkScript(newline == std::string::npos ? std::string() : text.substr(newline + 1),
                                                        window.width(), window.height());
    std::string lines;
    for (const tools::ScriptFinding &finding : check.findings) lines += tools::diagnosticLine(name, finding) + "\n";
    output.assign(lines.begin(), lines.end());
    output.push_back(0);
    return output.data();
}

// Where frame (from 0) of the plan stands, as JSON: its command (-1 if none), the
// Timer ticks after the command's Message, whether it is held, and its block size.
PLAYGROUND_EXPORT(playgroundFramePlace) uint8_t *playgroundFramePlace(double frame) {
    const tools::FramePlace place = tools::placeOfFrame(plan, int64_t(frame));
    playground::JsonWriter json;
    json.beginObject();
    json.number("command", place.command);
    json.number("ticks", place.ticks);
    json.boolean("held", place.held);
    json.string("block", tools::blockLabel(place.blockSize));
    json.endObject();
    return jsonOutput(json);
}

// Starts the contact sheet of the plan's run, as pixelate-preview lays it out for the
// same commands; 0 (and a problem) if no sheet of the run fits the limits.
PLAYGROUND_EXPORT(playgroundSheetStart) int32_t playgroundSheetStart(void) {
    std::vector<std::string> taken;
    for (const tools::PlannedCommand &command : plan.commands)
        if (command.report.taken != 0) taken.push_back(command.text);
    sheetPlan = tools::planRun(taken, window.width(), window.height(), plan.rhythm);
    tools::SheetLayout layout = tools::layOutSheet(sheetPlan, window.width(), window.height(), tools::defaultCellWidth);
    if (!layout.status.ok()) {
        problem = tools::statusText(layout.status);
        return 0;
    }
    sheetPng.clear();
    sheet = std::make_unique<tools::ContactSheet>(sheetPlan, window.width(), window.height(), std::move(layout),
                                                  [](const uint8_t *bytes, size_t size) {
                                                      sheetPng.insert(sheetPng.end(), bytes, bytes + size);
                                                  });
    return 1;
}

// The window as it shows now, as frame (from 0) of the sheet; frames come in order.
PLAYGROUND_EXPORT(playgroundSheetAdd) void playgroundSheetAdd(double frame) {
    if (sheet != nullptr) sheet->add(int64_t(frame), window.pixels());
}

// The sheet's PNG file in the output; null (and a problem) if frames were missing.
PLAYGROUND_EXPORT(playgroundSheetFinish) uint8_t *playgroundSheetFinish(void) {
    if (sheet == nullptr) {
        problem = "no contact sheet was started";
        return nullptr;
    }
    problem = tools::statusText(sheet->finish());
    sheet.reset();
    output = std::move(sheetPng);
    sheetPng = std::vector<uint8_t>();
    return problem.empty() ? output.data() : nullptr;
}

PLAYGROUND_EXPORT(playgroundOutputSize) uint32_t playgroundOutputSize(void) { return uint32_t(output.size()); }

PLAYGROUND_EXPORT(playgroundProblem) const char *playgroundProblem(void) { return problem.c_str(); }
