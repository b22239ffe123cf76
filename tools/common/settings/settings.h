// A project's settings file, pixelate.toml, found in a folder or its nearest parent that
// has one. It says the game's window once for every tool: window = "1920x1080".
#ifndef PIXELATE_TOOLS_SETTINGS_H
#define PIXELATE_TOOLS_SETTINGS_H

#include <cstdint>
#include <string>

#include "status.h"

namespace pixelate::tools {

constexpr char settingsFileName[] = "pixelate.toml";

// The largest settings file read: a window takes one line.
constexpr uint64_t maxSettingsFileBytes = uint64_t{1} << 20;
// The deepest a settings text may nest, counting each bracket or brace open around a
// place and each part of a dotted key (a.b.c is 3): the parser builds each level by
// recursion, so deeper texts are refused before it sees them.
constexpr int32_t maxSettingsDepth = 64;

struct ProjectSettings {
    std::string path;         // the file read; empty when no folder up to the root has one
    int32_t windowWidth = 0;  // 0 when the file sets no window
    int32_t windowHeight = 0;
    int64_t windowLine = 0;  // the line of its window key, from 1
    Status status;           // settingsUnreadable or settingsInvalid; path and windowWidth then unset or partial
};

// The settings in text, as read from the file at path (named in the status).
ProjectSettings readSettings(const std::string &text, const std::string &path);

// The settings file in folder or its nearest parent that has one, read: one that is
// not a regular file (a folder, a pipe, a device) or is past maxSettingsFileBytes is
// settingsUnreadable.
ProjectSettings findSettings(const std::string &folder);

}  // namespace pixelate::tools

#endif
