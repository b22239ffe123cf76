#include "settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "picture.h"

// toml++ from its own folder only, header-only, so every build (Windows too) reads the same way.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include "toml.h"

namespace pixelate::tools {

namespace {

Status invalid(const std::string &path, int64_t line, const std::string &key, const std::string &why) {
    return Status{StatusCode::settingsInvalid, path, key.empty() ? why : key + ": " + why, line, 0};
}

// "1920x1080", each side a whole number within the window's limits; false if not.
bool readWindow(const std::string &text, int32_t &width, int32_t &height) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x - 1 > 5) return false;
    if (text.find_first_not_of("0123456789", 0) != x ||
        text.find_first_not_of("0123456789", x + 1) != std::string::npos)
        return false;
    width = int32_t(std::stol(text.substr(0, x)));
    height = int32_t(std::stol(text.substr(x + 1)));
    return width >= 1 && width <= maxPictureSide && height >= 1 && height <= maxPictureSide;
}

}  // namespace

ProjectSettings readSettings(const std::string &text, const std::string &path) {
    ProjectSettings settings;
    settings.path = path;
    toml::parse_result parsed = toml::parse(text, path);
    if (!parsed) {
        const toml::parse_error &error = parsed.error();
        settings.status = invalid(path, int64_t(error.source().begin.line), "", std::string(error.description()));
        return settings;
    }
    const toml::table &table = parsed.table();
    for (const auto &[key, node] : table) {
        const int64_t line = int64_t(node.source().begin.line);
        if (key.str() != "window") {
            settings.status =
                invalid(path, line, std::string(key.str()), "not a setting here; the one known is window");
            return settings;
        }
        const std::optional<std::string> value = node.value<std::string>();
        settings.windowLine = line;
        if (!value || !readWindow(*value, settings.windowWidth, settings.windowHeight)) {
            settings.windowWidth = 0;
            settings.windowHeight = 0;
            settings.status = invalid(path, line, "window",
                                      "must be a text \"WIDTHxHEIGHT\", each side 1 to " +
                                          std::to_string(maxPictureSide) + ", such as \"1920x1080\"");
            return settings;
        }
    }
    return settings;
}

ProjectSettings findSettings(const std::string &folder) {
    std::error_code error;
    std::filesystem::path at = std::filesystem::absolute(folder, error);
    if (error) return ProjectSettings{};
    for (;;) {
        const std::filesystem::path file = at / settingsFileName;
        if (std::filesystem::exists(file, error)) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            if (in) text << in.rdbuf();
            if (!in || in.bad()) {
                ProjectSettings settings;
                settings.path = file.string();
                settings.status = Status{StatusCode::settingsUnreadable, file.string(), std::strerror(errno), 0, 0};
                return settings;
            }
            return readSettings(text.str(), file.string());
        }
        if (!at.has_parent_path() || at.parent_path() == at) return ProjectSettings{};
        at = at.parent_path();
    }
}

}  // namespace pixelate::tools
