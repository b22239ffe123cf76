// The scaler's road in the DLL, as numeric libraries let a user see and cap their
// instruction set: PIXELATE_SCALER_ROAD caps the road, PIXELATE_VERBOSE asks for one line
// on the process's standard error naming the road taken. Read once, at attach, through
// kernel32 alone: it sees what a host set with SetEnvironmentVariable before loading the
// library (a C library's copy of the environment may not), and the attach routine may
// call into no other DLL.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "plugin.h"
#include "scaler.h"

namespace pixelate {
namespace {

// Longer than any road's name, so a longer value is no road's name.
constexpr DWORD kValueSize = 16;

// The variable's value, or an empty text when unset or too long to be a road's name.
void readVariable(const char *name, char (&value)[kValueSize]) {
    const DWORD length = GetEnvironmentVariableA(name, value, kValueSize);
    if (length == 0 || length >= kValueSize) value[0] = '\0';
}

void append(char *line, size_t size, size_t &used, const char *text) {
    for (; *text != '\0' && used + 1 < size; ++text) line[used++] = *text;
    line[used] = '\0';
}

// "pixelate: scaler road sse2 (roads this CPU runs: baseline sse2)", to standard error
// where the process has one.
void reportRoad() {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    char line[128];
    size_t used = 0;
    append(line, sizeof line, used, "pixelate: scaler road ");
    append(line, sizeof line, used, scaler::roadName(scaler::roadInUse()));
    append(line, sizeof line, used, " (roads this CPU runs:");
    for (const scaler::RoadName &named : scaler::kRoadNames) {
        if (!scaler::roadRuns(named.road)) continue;
        append(line, sizeof line, used, " ");
        append(line, sizeof line, used, named.name);
    }
    append(line, sizeof line, used, ")\r\n");
    DWORD written = 0;
    WriteFile(err, line, static_cast<DWORD>(used), &written, nullptr);
}

}  // namespace

void takeScalerRoadFromEnvironment() {
    char value[kValueSize];
    readVariable("PIXELATE_SCALER_ROAD", value);
    scaler::capRoad(value);  // an unknown name, or none, changes nothing
    readVariable("PIXELATE_VERBOSE", value);
    if (value[0] != '\0' && std::strcmp(value, "0") != 0) reportRoad();
}

}  // namespace pixelate
