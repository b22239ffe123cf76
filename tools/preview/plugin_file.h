// Where the plug-in's file is, in the platform's own terms: on Windows a path of wide
// characters, so that a folder named outside the ANSI code page is still found.
#ifndef PIXELATE_PREVIEW_PLUGIN_FILE_H
#define PIXELATE_PREVIEW_PLUGIN_FILE_H

#include <windows.h>

#include <filesystem>
#include <string>

namespace preview {

struct PluginFile {
    std::filesystem::path path;
    std::string name;  // as messages show it
};

// The plug-in's file beside this program: libpixelate.so, or pixelate.dll on Windows.
PluginFile pluginBesideProgram();

// A plug-in named on the command line, in the narrow encoding the program's arguments
// come in (the ANSI code page on Windows).
PluginFile pluginNamed(const std::string &name);

// Loads the file; null if it cannot be loaded.
HMODULE loadPlugin(const PluginFile &plugin);

}  // namespace preview

#endif
