#include "plugin_file.h"

#include <vector>

// Windows paths go through the wide calls: the narrow ones turn every character the ANSI
// code page lacks into '?'. The Linux stand-in's narrow calls already carry UTF-8 whole.
namespace preview {

namespace {

// The program's path with its file name replaced by the plug-in's.
template <typename Char>
std::basic_string<Char> besideProgram(const std::basic_string<Char> &program) {
    const size_t slash = program.find_last_of(std::basic_string<Char>{Char('/'), Char('\\')});
    const std::string file = PIXELATE_PLUGIN_FILE;
    return (slash == program.npos ? std::basic_string<Char>() : program.substr(0, slash + 1)) +
           std::basic_string<Char>(file.begin(), file.end());
}

std::string narrowProgramPath() {
    std::vector<char> path(32768);
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
    return length == 0 || length >= path.size() ? std::string() : std::string(path.data(), length);
}

}  // namespace

#ifdef _WIN32

PluginFile pluginBesideProgram() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0 || length >= path.size()) return pluginNamed(PIXELATE_PLUGIN_FILE);
    return {besideProgram(std::wstring(path.data(), length)), besideProgram(narrowProgramPath())};
}

PluginFile pluginNamed(const std::string &name) {
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), wide.data(), length);
    return {wide, name};
}

HMODULE loadPlugin(const PluginFile &plugin) { return LoadLibraryW(std::filesystem::absolute(plugin.path).c_str()); }

#else

PluginFile pluginBesideProgram() {
    const std::string program = narrowProgramPath();
    return pluginNamed(program.empty() ? std::string(PIXELATE_PLUGIN_FILE) : besideProgram(program));
}

PluginFile pluginNamed(const std::string &name) { return {name, name}; }

HMODULE loadPlugin(const PluginFile &plugin) {
    return LoadLibraryA(std::filesystem::absolute(plugin.path).string().c_str());
}

#endif

}  // namespace preview
