/*
 * Checks script files without running them. Each file is read in 64 KiB chunks into a
 * ScriptReader, and its findings are printed and cleared after every chunk. The counts from all
 * files are added into one CheckTotals, which checkSummary turns into a single line.
 */
#include "check.h"

#include <cerrno>
#include <cstring>

#include "input_file.h"
#include "run_plan.h"
#include "script_check.h"

namespace preview {

namespace tools = pixelate::tools;

namespace {

void print(std::FILE *out, const std::string &line) { std::fprintf(out, "%s\n", line.c_str()); }

// One file, line by line: its memory is the longest line. Only a regular file of at
// most maxScriptFileBytes is read: a pipe or a device might never end.
void checkFile(const std::string &path, int32_t windowWidth, int32_t windowHeight, std::FILE *out,
               CheckTotals &totals) {
    ++totals.files;
    tools::InputFile input(path, true);
    std::string problem = input.problem();
    // A file that opened but is too large is refused before any byte is read, and it is counted as
    // unreadable below.
    if (problem.empty() && input.size() > tools::maxScriptFileBytes)
        problem = "it is larger than " + tools::bytesText(tools::maxScriptFileBytes);
    tools::ScriptReader reader(windowWidth, windowHeight);
    tools::ScriptCheck &check = reader.check;
    auto flush = [&] {
        for (const tools::ScriptFinding &finding : check.findings) print(out, tools::diagnosticLine(path, finding));
        check.findings.clear();
    };
    if (problem.empty()) {
        char chunk[65536];
        size_t got = 0;
        uint64_t read = 0;
        // The limit is tested before each read, so a file that grows while open is read at most
        // one chunk past maxScriptFileBytes.
        while (read <= tools::maxScriptFileBytes && (got = std::fread(chunk, 1, sizeof chunk, input.file())) > 0) {
            read += got;
            reader.add(chunk, got);
            flush();
        }
        if (std::ferror(input.file()) != 0) {
            problem = std::strerror(errno);
        } else if (read > tools::maxScriptFileBytes) {
            problem = "it grew past " + tools::bytesText(tools::maxScriptFileBytes) + " while read";
        } else {
            // finish runs only after a full, clean read, so checks on the end of the script never
            // report on a file cut short.
            reader.finish();
            flush();
        }
    }
    // Counts are added even for an unreadable file, so findings from chunks read before a failure
    // still count.
    totals.commands += check.commands;
    totals.errors += check.errors;
    totals.warnings += check.warnings;
    if (!problem.empty()) {
        print(out, "pixelate-preview: error: cannot read '" + path + "': " + problem);
        // An unreadable file adds one error of its own to any the reader found.
        ++totals.unreadable;
        ++totals.errors;
    }
}

}  // namespace

CheckTotals checkFiles(const std::vector<std::string> &files, int32_t windowWidth, int32_t windowHeight,
                       std::FILE *out) {
    CheckTotals totals;
    for (const std::string &path : files) checkFile(path, windowWidth, windowHeight, out, totals);
    std::fflush(out);
    return totals;
}

std::string checkSummary(const CheckTotals &totals) {
    auto some = [](int64_t count, const std::string &noun) {
        // A zero count reads as "no errors" or "no warnings" rather than going through counted.
        return count == 0 ? "no " + noun + "s" : tools::counted(count, noun);
    };
    return tools::counted(totals.commands, "command") + " in " + tools::counted(totals.files, "file") + ": " +
           some(totals.errors, "error") + ", " + some(totals.warnings, "warning");
}

}  // namespace preview
