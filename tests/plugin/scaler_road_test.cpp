// The DLL's scaler road as a host sets it: PIXELATE_SCALER_ROAD and PIXELATE_VERBOSE put
// in the process's environment by the host itself (SetEnvironmentVariable, which a C
// library's copy of the environment does not see) before it loads the plug-in count at
// that load, and the one line on the standard error the process had then names the road.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

// The roads this build has, narrowest first.
std::vector<std::string> builtRoads() {
    if (sizeof(void *) == 4) return {"baseline", "sse2"};
    return {"baseline", "avx2", "avx512"};
}

// What the plug-in writes to standard error as it loads with the two variables set so
// (null: unset); it is unloaded again, so each call is a load of its own.
std::string writtenAtLoad(const char *road, const char *verbose) {
    SetEnvironmentVariableA("PIXELATE_SCALER_ROAD", road);
    SetEnvironmentVariableA("PIXELATE_VERBOSE", verbose);
    char folder[MAX_PATH], path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "pxr", 0, path) == 0) return "no file";
    const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "no file";
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    const HMODULE module = LoadLibraryA(testhost::pluginBesideExecutable().c_str());
    SetStdHandle(STD_ERROR_HANDLE, err);
    SetEnvironmentVariableA("PIXELATE_SCALER_ROAD", nullptr);
    SetEnvironmentVariableA("PIXELATE_VERBOSE", nullptr);
    if (module == nullptr) {
        CloseHandle(file);
        return "no plug-in";
    }
    FreeLibrary(module);
    std::string written(4096, '\0');
    DWORD length = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ReadFile(file, written.data(), static_cast<DWORD>(written.size()), &length, nullptr);
    CloseHandle(file);
    written.resize(length);
    return written;
}

struct Line {
    std::string road;
    std::vector<std::string> runs;  // narrowest first
};

// The one line a load wrote; empty when it wrote anything else.
Line lineOf(const std::string &written) {
    static const std::regex rule("pixelate: scaler road ([a-z0-9]+) \\(roads this CPU runs:([a-z0-9 ]*)\\)\r\n");
    std::smatch match;
    if (!std::regex_match(written, match, rule)) return {};
    Line line{match[1], {}};
    std::istringstream runs(match[2].str());
    for (std::string road; runs >> road;) line.runs.push_back(road);
    return line;
}

// The road a cap at this name leaves: the widest the CPU runs that is no wider than the
// named road, or the widest of all for a name of no road of this build.
std::string cappedAt(const std::string &named, const std::vector<std::string> &runs) {
    std::string taken = runs.empty() ? "" : runs.back();
    const std::vector<std::string> built = builtRoads();
    bool known = false;
    for (const std::string &road : built) known = known || road == named;
    if (!known) return taken;
    for (const std::string &road : built) {
        for (const std::string &run : runs)
            if (run == road) taken = road;
        if (road == named) break;
    }
    return taken;
}

TEST(ScalerRoad, SetByTheHostBeforeLoadingCapsTheRoadAndIsNamed) {
    const Line unset = lineOf(writtenAtLoad(nullptr, "1"));
    ASSERT_FALSE(unset.runs.empty()) << "no line naming the road";
    EXPECT_EQ(unset.runs.front(), "baseline");
    EXPECT_EQ(unset.road, unset.runs.back()) << "the widest road the CPU runs, uncapped";
    std::vector<std::string> names = builtRoads();
    // Texts that name no road of this build change nothing.
    for (const char *other : {"", "AVX2", "sse", "baseline2", "avx512avx512avx512", "sse2", "avx2"})
        names.push_back(other);
    for (const std::string &named : names) {
        const Line line = lineOf(writtenAtLoad(named.c_str(), "1"));
        EXPECT_EQ(line.road, cappedAt(named, unset.runs)) << "PIXELATE_SCALER_ROAD=" << named;
        EXPECT_EQ(line.runs, unset.runs) << "PIXELATE_SCALER_ROAD=" << named;
    }
}

// Without PIXELATE_VERBOSE, or with 0, the plug-in writes nothing.
TEST(ScalerRoad, WritesNothingUnlessAsked) {
    EXPECT_EQ(writtenAtLoad("baseline", nullptr), "");
    EXPECT_EQ(writtenAtLoad("baseline", "0"), "");
    EXPECT_EQ(writtenAtLoad(nullptr, ""), "");
}

}  // namespace
