/*
 * Sorts each script line into blank, comment or command, and turns each command line's report into
 * findings: a refusal, one finding per warning or note bit that is set, and a note for a zero
 * byte, each with its column. ScriptReader splits incoming bytes into lines even across piece
 * boundaries, keeping the unfinished line and whether the last byte was "\r", and numbers every
 * line from 1. checkScript feeds a whole text through it, and diagnosticLine prints a finding in
 * compiler form.
 */
#include "script_check.h"

#include "command_report.h"

#include <utility>

namespace pixelate::tools {

LineKind lineKind(const std::string &line) {
    for (const char c : line) {
        // Only field space is skipped, so a line that is empty or all field space is blank.
        if (pixelate::isFieldSpace(c)) continue;
        return c == '#' ? LineKind::comment : LineKind::command;
    }
    return LineKind::blank;
}

std::string zeroByteNote(const std::string &line, int64_t *column) {
    const size_t zero = line.find('\0');
    if (zero == std::string::npos) return std::string();
    if (column != nullptr) *column = int64_t(zero) + 1;
    return "the text ends at this zero byte: the library never sees the rest";
}

void checkScriptLine(ScriptCheck &check, int64_t lineNumber, std::string line, int32_t windowWidth,
                     int32_t windowHeight) {
    // Only one trailing "\r" is removed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!isCommandLine(line)) return;
    ++check.commands;
    int64_t zeroColumn = 0;
    // The library reads c_str() only up to the first zero byte, so the report covers just the text
    // before it; this finding goes after the report's findings.
    const std::string zeroNote = zeroByteNote(line, &zeroColumn);
    const CommandReport report = reportCommand(line.c_str(), windowWidth, windowHeight);
    if (report.taken == 0) {
        check.findings.push_back(ScriptFinding{lineNumber, refusalColumn(report), true, false, refusalText(report)});
        ++check.errors;
    }
    // Lowest bit first, so findings follow the bits' order; the loop ends once bit passes
    // allWarnings.
    for (uint32_t bit = 1; bit <= allWarnings; bit <<= 1) {
        if ((report.warnings & bit) == 0) continue;
        const bool note = isNote(Warning(bit));
        check.findings.push_back(ScriptFinding{lineNumber, warningColumn(report, Warning(bit)), false, note,
                                               warningText(report, Warning(bit))});
        ++(note ? check.notes : check.warnings);
    }
    if (!zeroNote.empty()) {
        check.findings.push_back(ScriptFinding{lineNumber, zeroColumn, false, false, zeroNote});
        ++check.warnings;
    }
}

void ScriptReader::add(const char *bytes, size_t size) {
    for (size_t from = 0; from < size;) {
        // A "\n" right after "\r" finishes a "\r\n" pair, even when the pair is split across two
        // add calls.
        if (afterReturn_ && bytes[from] == '\n') ++from;
        afterReturn_ = false;
        size_t end = from;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        line_.append(bytes + from, end - from);
        // No line end in this piece: the partial line waits in line_ for the next add or for
        // finish.
        if (end == size) return;
        afterReturn_ = bytes[end] == '\r';
        endLine();
        from = end + 1;
    }
}

// finish always ends one more line; after a final "\n" that line is empty, hence blank and adds
// nothing.
void ScriptReader::finish() { endLine(); }

void ScriptReader::endLine() {
    // Blank and comment lines are numbered too, so line numbers match an editor's.
    checkScriptLine(check, number_++, line_, windowWidth_, windowHeight_);
    line_.clear();
}

ScriptCheck checkScript(const std::string &text, int32_t windowWidth, int32_t windowHeight) {
    ScriptReader reader(windowWidth, windowHeight);
    reader.add(text.data(), text.size());
    reader.finish();
    return std::move(reader.check);
}

// error is checked before note, so a finding with both set prints as a refusal.
std::string diagnosticLine(const std::string &file, const ScriptFinding &finding) {
    return file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
           (finding.error  ? ": error: refused: "
            : finding.note ? ": note: "
                           : ": warning: ") +
           finding.message;
}

}  // namespace pixelate::tools
