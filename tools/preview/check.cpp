#include "check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "run_plan.h"
#include "script_check.h"

namespace preview {

namespace tools = pixelate::tools;

namespace {

void print(std::FILE *out, const std::string &line) { std::fprintf(out, "%s\n", line.c_str()); }

// Why a file cannot be opened for reading, or "" if it can; file is then open.
std::string openFile(const std::string &path, std::FILE *&file) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "it is a folder";
    file = std::fopen(path.c_str(), "rb");
    return file == nullptr ? std::strerror(errno) : "";
}

// One file, line by line: its memory is the longest line.
void checkFile(const std::string &path, int32_t windowWidth, int32_t windowHeight, std::FILE *out,
               CheckTotals &totals) {
    ++totals.files;
    std::FILE *file = nullptr;
    std::string problem = openFile(path, file);
    tools::ScriptCheck check;
    if (problem.empty()) {
        std::string line;
        int64_t number = 1;
        char chunk[65536];
        size_t got = 0;
        auto flush = [&] {
            for (const tools::ScriptFinding &finding : check.findings) print(out, tools::diagnosticLine(path, finding));
            check.findings.clear();
        };
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            for (size_t from = 0; from < got;) {
                const char *newline = static_cast<const char *>(std::memchr(chunk + from, '\n', got - from));
                const size_t end = newline == nullptr ? got : size_t(newline - chunk);
                line.append(chunk + from, end - from);
                from = end;
                if (newline == nullptr) break;
                tools::checkScriptLine(check, number++, line, windowWidth, windowHeight);
                flush();
                line.clear();
                ++from;
            }
        }
        if (std::ferror(file) != 0) {
            problem = std::strerror(errno);
        } else {
            tools::checkScriptLine(check, number, line, windowWidth, windowHeight);
            flush();
        }
        std::fclose(file);
    }
    totals.commands += check.commands;
    totals.errors += check.errors;
    totals.warnings += check.warnings;
    if (!problem.empty()) {
        print(out, "pixelate-preview: error: cannot read '" + path + "': " + problem);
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
        return count == 0 ? "no " + noun + "s" : tools::counted(count, noun);
    };
    return tools::counted(totals.commands, "command") + " in " + tools::counted(totals.files, "file") + ": " +
           some(totals.errors, "error") + ", " + some(totals.warnings, "warning");
}

}  // namespace preview
