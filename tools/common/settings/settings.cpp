#include "settings.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "input_file.h"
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

// The first line at which text nests deeper than maxSettingsDepth, or 0. Each bracket
// or brace opens a level inside the key before its "=" (x.y = [ is 3 deep), and a
// dotted key is a chain of bare or quoted parts joined by dots, spaces around them
// allowed: values (1.5, dates) make chains of two parts at most. Strings and comments
// are skipped.
int64_t lineNestedTooDeep(const std::string &text) {
    int64_t line = 1;
    std::vector<int32_t> levels;  // the depth inside each bracket or brace open
    int32_t chain = 0;            // parts of the dotted key at hand
    int32_t keyParts = 0;         // those of the key whose "=" came last
    bool afterDot = false;
    auto isBare = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    auto addPart = [&] {
        chain = afterDot ? chain + 1 : 1;
        afterDot = false;
    };
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            // A string to its closing quote (three for a multi-line one); "\" escapes in basic strings.
            const std::string close(text.compare(at, 3, std::string(3, c)) == 0 ? 3 : 1, c);
            at += close.size();
            while (at < text.size() && text.compare(at, close.size(), close) != 0) {
                if (text[at] == '\n') ++line;
                at += c == '"' && text[at] == '\\' ? 2 : 1;
            }
            at += close.size();
            addPart();
        } else if (isBare(c)) {
            while (at < text.size() && isBare(text[at])) ++at;
            addPart();
        } else if (c == '.') {
            afterDot = chain > 0;
            ++at;
        } else if (c == ' ' || c == '\t') {
            ++at;
        } else {
            at = c == '#' ? std::min(text.find('\n', at), text.size()) : at + 1;
            if (c == '\n') ++line;
            if (c == '=') keyParts = chain;
            if (c == ',' || (c == '\n' && levels.empty())) keyParts = 0;
            if (c == '[' || c == '{') {
                levels.push_back((levels.empty() ? 0 : levels.back()) + keyParts + 1);
                keyParts = 0;
            }
            if ((c == ']' || c == '}') && !levels.empty()) levels.pop_back();
            chain = 0;
            afterDot = false;
        }
        if ((levels.empty() ? 0 : levels.back()) + chain > maxSettingsDepth) return line;
    }
    return 0;
}

}  // namespace

ProjectSettings readSettings(const std::string &text, const std::string &path) {
    ProjectSettings settings;
    settings.path = path;
    if (const int64_t line = lineNestedTooDeep(text); line > 0) {
        settings.status = invalid(path, line, "",
                                  "keys, tables and arrays nest more than " + std::to_string(maxSettingsDepth) +
                                      " deep here; a setting is one key");
        return settings;
    }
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
        const std::filesystem::path path = at / settingsFileName;
        // Anything of that name counts: a folder or a pipe is refused, not passed over.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (std::filesystem::exists(status)) {
            ProjectSettings settings;
            settings.path = path.string();
            InputFile file(settings.path, true);
            std::vector<uint8_t> bytes;
            if (file.file() != nullptr && file.readAll(bytes, maxSettingsFileBytes) &&
                bytes.size() <= maxSettingsFileBytes)
                return readSettings(std::string(bytes.begin(), bytes.end()), settings.path);
            const std::string problem = !file.problem().empty()
                                            ? file.problem()
                                            : "it is larger than " + bytesText(maxSettingsFileBytes);
            settings.status = Status{StatusCode::settingsUnreadable, settings.path, problem, 0, 0};
            return settings;
        }
        if (!at.has_parent_path() || at.parent_path() == at) return ProjectSettings{};
        at = at.parent_path();
    }
}

}  // namespace pixelate::tools
