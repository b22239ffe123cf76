// What the page, as the executable, exports to the plug-in: its two callbacks by name.
#ifndef PIXELATE_PLAYGROUND_EXPORTS_H
#define PIXELATE_PLAYGROUND_EXPORTS_H

#include <windows.h>

namespace playground {

// The executable's file name, as GetModuleFileNameA reports it.
constexpr const char *executableName = "pixelate-playground.html";

struct ExportedName {
    const char *name;
    FARPROC address;
};

// The page's export table, ended by a null name; GetProcAddress searches it.
extern const ExportedName executableExports[];

}  // namespace playground

#endif
