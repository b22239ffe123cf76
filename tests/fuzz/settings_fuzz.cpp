// The project's settings file on any text: read or refused with a line and a reason,
// never a crash. The parser runs on a stack of 256 KiB, a quarter of Windows' default,
// so that nesting it would build by recursion overflows on inputs the fuzzer can write.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "picture.h"
#include "settings.h"

namespace {

namespace tools = pixelate::tools;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Input {
    const uint8_t *data;
    size_t size;
};

void *readOnSmallStack(void *argument) {
    const Input &input = *static_cast<const Input *>(argument);
    const std::string text(reinterpret_cast<const char *>(input.data), input.size);
    const tools::ProjectSettings settings = tools::readSettings(text, "pixelate.toml");
    check(settings.path == "pixelate.toml");
    if (settings.status.ok()) {
        const bool none = settings.windowWidth == 0 && settings.windowHeight == 0;
        check(none || (settings.windowWidth >= 1 && settings.windowWidth <= tools::maxPictureSide &&
                       settings.windowHeight >= 1 && settings.windowHeight <= tools::maxPictureSide &&
                       settings.windowLine >= 1));
    } else {
        check(settings.status.code == tools::StatusCode::settingsInvalid);
        check(settings.status.first >= 1 && !settings.status.detail.empty());
        check(settings.windowWidth == 0 || settings.windowLine >= 1);
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input{data, size};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    check(pthread_create(&thread, &attributes, readOnSmallStack, &input) == 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return 0;
}
