// A script of command texts, one per line, checked as the library would read each
// line, without drawing: one finding per refusal or warning, with the line and the
// column it points at, printed in the form compilers use, so that editors and CI
// jobs that parse compiler output take it as it is.
#ifndef PIXELATE_TOOLS_SCRIPT_CHECK_H
#define PIXELATE_TOOLS_SCRIPT_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

namespace pixelate::tools {

// The largest command file read: a million commands of 60 bytes fit.
constexpr uint64_t maxScriptFileBytes = uint64_t{64} << 20;

struct ScriptFinding {
    int64_t line = 0;    // from 1
    int64_t column = 0;  // from 1, in bytes of the line
    bool error = false;  // Message refuses the line; otherwise a warning about a taken one
    bool note = false;   // not a warning: what a taken line does, said plainly
    std::string message;
};

struct ScriptCheck {
    int64_t commands = 0;  // lines that are neither blank nor comments
    int64_t errors = 0;
    int64_t warnings = 0;
    int64_t notes = 0;
    std::vector<ScriptFinding> findings;  // in line order
};

// What a line of a command file is. A blank line holds only white space; a comment's
// first character that is not white space is "#". Every other line is a command text,
// passed to Message whole (a "#" further on is read as the library reads any text,
// and the report warns of it).
enum class LineKind { blank, comment, command };
LineKind lineKind(const std::string &line);
inline bool isCommandLine(const std::string &line) { return lineKind(line) == LineKind::command; }

// The note about a line holding a zero byte (a host hands Message a zero-terminated
// text, so the text ends there) and the column of that byte, from 1; empty if none.
std::string zeroByteNote(const std::string &line, int64_t *column = nullptr);

// Checks one line of a script as the command text it is in a window of the given size,
// adding its findings to check. A "\r" before the line's end is not part of the text.
void checkScriptLine(ScriptCheck &check, int64_t lineNumber, std::string line, int32_t windowWidth,
                     int32_t windowHeight);

// A command file's bytes checked as they come, in pieces of any size: each line once it
// ends, at "\n", "\r\n" or a lone "\r" (as editors end lines), the last one at finish.
class ScriptReader {
public:
    ScriptReader(int32_t windowWidth, int32_t windowHeight) : windowWidth_(windowWidth), windowHeight_(windowHeight) {}
    void add(const char *bytes, size_t size);
    void finish();

    ScriptCheck check;  // a caller may take the findings as they come

private:
    void endLine();

    int32_t windowWidth_;
    int32_t windowHeight_;
    std::string line_;
    int64_t number_ = 1;
    bool afterReturn_ = false;  // the last byte was "\r": a "\n" next ends no line
};

// Every line of text, as ScriptReader reads it.
ScriptCheck checkScript(const std::string &text, int32_t windowWidth, int32_t windowHeight);

// "file:line:column: warning: message", "...: note: message" or "file:line:column: error: refused: message".
std::string diagnosticLine(const std::string &file, const ScriptFinding &finding);


}  // namespace pixelate::tools

#endif
