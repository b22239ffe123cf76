// The project's settings file: the window it sets, and every fault named by file, line and key.
#include "settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pixelate::tools {
namespace {

struct SettingsCase {
    const char *name;
    std::string text;
    int32_t width;
    int32_t height;
    std::string problem;  // statusText, empty when read
};

std::ostream &operator<<(std::ostream &out, const SettingsCase &c) { return out << c.name; }

class Settings : public testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, ReadsTheWindowOrNamesTheFault) {
    const SettingsCase &c = GetParam();
    const ProjectSettings settings = readSettings(c.text, "p/pixelate.toml");
    EXPECT_EQ(statusText(settings.status), c.problem);
    EXPECT_EQ(settings.windowWidth, c.width);
    EXPECT_EQ(settings.windowHeight, c.height);
}

std::string repeated(const std::string &part, int32_t count, const std::string &between) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) text += (i > 0 ? between : "") + part;
    return text;
}

const std::string deepRule = "keys, tables and arrays nest more than 64 deep here; a setting is one key";

const std::string windowRule = "must be a text \"WIDTHxHEIGHT\", each side 1 to 4096, such as \"1920x1080\"";

INSTANTIATE_TEST_SUITE_P(
    Texts, Settings,
    testing::ValuesIn(std::vector<SettingsCase>{
        {"game_window", "window = \"1920x1080\"\n", 1920, 1080, ""},
        {"comments_and_blank_lines", "# the game\n\nwindow = '640x480' # its window\n", 640, 480, ""},
        {"empty_file", "", 0, 0, ""},
        {"largest", "window = \"4096x4096\"", 4096, 4096, ""},
        {"side_past_the_limit", "\nwindow = \"4097x1080\"", 0, 0, "p/pixelate.toml:2: window: " + windowRule},
        {"zero_side", "window = \"0x1080\"", 0, 0, "p/pixelate.toml:1: window: " + windowRule},
        {"not_a_size", "window = \"1920 x 1080\"", 0, 0, "p/pixelate.toml:1: window: " + windowRule},
        {"a_number", "# size\nwindow = 1920", 0, 0, "p/pixelate.toml:2: window: " + windowRule},
        {"unknown_key", "window = \"64x48\"\nwindw = \"1x1\"", 64, 48,
         "p/pixelate.toml:2: windw: not a setting here; the one known is window"},
        {"not_toml", "window = \"64x48", 0, 0,
         "p/pixelate.toml:1: Error while parsing string: encountered end-of-file"},
        // The parser builds each level of nesting by recursion: deep texts are refused first.
        {"dotted_key_150000_parts", "window = \"64x48\"\n" + repeated("a", 150000, ".") + " = 1", 0, 0,
         "p/pixelate.toml:2: " + deepRule},
        {"dotted_key_spaced_and_quoted", repeated("\"a\"", 65, " . ") + " = 1", 0, 0, "p/pixelate.toml:1: " + deepRule},
        {"table_header", "[" + repeated("a", 64, ".") + "]", 0, 0, "p/pixelate.toml:1: " + deepRule},
        {"arrays", "\n\nx = " + std::string(65, '[') + std::string(65, ']'), 0, 0, "p/pixelate.toml:3: " + deepRule},
        {"inline_tables_and_keys", "x = " + repeated("{a.a = ", 22, "") + "1" + std::string(22, '}'), 0, 0,
         "p/pixelate.toml:1: " + deepRule},
        // A character the parser's white-space test took for none it knows (U+046B), where
        // white space may stand: the test's undefined branch, mended.
        {"letter_after_a_date", "when = 3297-05-2\xd1\xabx", 0, 0,
         "p/pixelate.toml:1: Error while parsing date: expected 2-digit day, saw '\xD1\xAB'"},
        // Values make chains of two parts at most; strings and comments are not keys.
        {"dots_in_values", "window = \"64x48\" # " + repeated("a", 100, ".") + "\nx = [" +
                               repeated("1.5", 100, ", ") + "]\nt = 1979-05-27T07:32:00.999\ns = '" +
                               repeated("b", 100, ".") + "'\nm = \"\"\"\n" + repeated("c", 100, ".") + "\"\"\"",
         0, 0, "p/pixelate.toml:5: m: not a setting here; the one known is window"},
        {"dotted_key_63_parts", repeated("a", 63, ".") + " = 1", 0, 0,
         "p/pixelate.toml:1: a: not a setting here; the one known is window"},
    }),
    [](const testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

// The file in the folder or its nearest parent that has one; none up to the root is no setting.
TEST(Settings, FoundInTheNearestFolderUp) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() /
                          ("pixelate-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    fs::create_directories(root / "game" / "shots" / "day1");
    std::ofstream(root / "game" / "pixelate.toml") << "window = \"1920x1080\"\n";
    std::ofstream(root / "game" / "shots" / "pixelate.toml") << "window = \"1280x720\"\n";
    const ProjectSettings nearest = findSettings((root / "game" / "shots" / "day1").string());
    EXPECT_TRUE(nearest.status.ok());
    EXPECT_EQ(nearest.path, (root / "game" / "shots" / "pixelate.toml").string());
    EXPECT_EQ(nearest.windowWidth, 1280);
    fs::remove(root / "game" / "shots" / "pixelate.toml");
    EXPECT_EQ(findSettings((root / "game" / "shots" / "day1").string()).windowWidth, 1920);
    fs::remove(root / "game" / "pixelate.toml");
    EXPECT_EQ(findSettings((root / "game").string()).path, "");
    fs::remove_all(root);
}

// Whatever is named pixelate.toml is read or refused with a reason: a folder, a pipe
// (which would hold every run until a writer came), a device, a file past the limit.
TEST(Settings, OnlyARegularFileIsRead) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() /
                          ("pixelate-settings-kinds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    fs::create_directories(root / "folder" / settingsFileName);
    fs::create_directories(root / "large");
    std::ofstream(root / "large" / settingsFileName) << "# " << std::string(maxSettingsFileBytes, 'x') << "\n";
    std::vector<std::pair<std::string, std::string>> cases = {
        {"folder", "it is a folder"}, {"large", "it is larger than 1 MiB"}};
#ifndef _WIN32
    fs::create_directories(root / "pipe");
    ASSERT_EQ(mkfifo((root / "pipe" / settingsFileName).c_str(), 0600), 0);
    fs::create_directories(root / "device");
    fs::create_symlink("/dev/zero", root / "device" / settingsFileName);
    cases.insert(cases.end(), {{"pipe", "it is a pipe, not a regular file"}, {"device", "it is a device, not a regular file"}});
#endif
    for (const auto &[folder, problem] : cases) {
        const ProjectSettings settings = findSettings((root / folder).string());
        const std::string path = (root / folder / settingsFileName).string();
        EXPECT_EQ(statusText(settings.status), "cannot read " + path + ": " + problem) << folder;
        EXPECT_EQ(settings.path, path);
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace pixelate::tools
