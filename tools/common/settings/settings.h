// A project's settings file, pixelate.toml, found in a folder or its nearest parent that
// has one. It says the game's window once for every tool: window = "1920x1080".
#ifndef PIXELATE_TOOLS_SETTINGS_H
#define PIXELATE_TOOLS_SETTINGS_H

#include <cstdint>
#include <string>

#include "status.h"

namespace pixelate::tools {

constexpr char settingsFileName[] = "pixelate.toml";

struct ProjectSettings {
    std::string path;         // the file read; empty when no folder up to the root has one
    int32_t windowWidth = 0;  // 0 when the file sets no window
    int32_t windowHeight = 0;
    int64_t windowLine = 0;  // the line of its window key, from 1
    Status status;           // settingsUnreadable or settingsInvalid; path and windowWidth then unset or partial
};

// The settings in text, as read from the file at path (named in the status).
ProjectSettings readSettings(const std::string &text, const std::string &path);

// The settings file in folder or its nearest parent that has one, read.
ProjectSettings findSettings(const std::string &folder);

}  // namespace pixelate::tools

#endif
