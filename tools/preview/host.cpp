#include "host.h"

#include <filesystem>

#include "errors.h"

namespace {

// What the callbacks report: the one window of this process.
int32_t windowWidth = 0;
int32_t windowHeight = 0;
HDC frameDC = nullptr;

}  // namespace

// The plug-in looks these two up by name in the executable, at Initialize.
extern "C" __declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = windowWidth;
    *height = windowHeight;
}

extern "C" __declspec(dllexport) HDC PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

namespace preview {

namespace {

template <typename Function>
Function entryPoint(HMODULE module, const char *name, const std::string &path) {
    // Through a generic function pointer: FARPROC's own signature means nothing.
    const auto function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    if (function == nullptr)
        throw RunFailure("plug-in '" + path + "' lacks the entry point " + name + ": is it pixelate?");
    return function;
}

}  // namespace

Host::Host(const PluginFile &plugin, const Picture &picture) : picture_(picture) {
    const std::string &pluginPath = plugin.name;
    if (!std::filesystem::is_regular_file(plugin.path))
        throw RunFailure("cannot load plug-in '" + pluginPath + "': no such file");
    // A full path: a bare file name would send the loader searching elsewhere.
    HMODULE module = loadPlugin(plugin);
    if (module == nullptr) throw RunFailure("cannot load plug-in '" + pluginPath + "': not a loadable library");
    initialize_ = entryPoint<PixelateInitializeFn>(module, "Initialize", pluginPath);
    message_ = entryPoint<PixelateMessageFn>(module, "Message", pluginPath);
    timer_ = entryPoint<PixelateTimerFn>(module, "Timer", pluginPath);
    draw_ = entryPoint<PixelateDrawFn>(module, "Draw", pluginPath);

    surface_ = pixelate::tools::FrameSurface(picture.width, picture.height);
    if (!surface_.valid())
        throw RunFailure("cannot make a " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                         " frame surface");

    windowWidth = picture.width;
    windowHeight = picture.height;
    frameDC = surface_.dc();
    if (initialize_() == 0)
        throw RunFailure("plug-in '" + pluginPath + "' did not bind to this host (Initialize returned 0)");
}

Host::~Host() { frameDC = nullptr; }

bool Host::message(const std::string &command) {
    std::vector<char> text(command.begin(), command.end());
    text.push_back('\0');
    return message_(text.data()) != 0;
}

bool Host::tick() { return timer_() != 0; }

const uint32_t *Host::drawFrame() {
    surface_.paint(picture_.pixels);
    draw_();
    return surface_.pixels();
}

}  // namespace preview
