/*
 * pixelate: an animated block-pixelation effect over a host's frame surface.
 *
 * The host loads the library, calls Initialize once, then passes command texts
 * to Message, one Timer per animation tick and one Draw per frame, one call at
 * a time. The library calls the host only through the two callbacks that the
 * host's executable exports (ZelkGetWindowSize, ZelkGetSrcDC), at Initialize.
 */
#ifndef PIXELATE_H
#define PIXELATE_H

#include <stdint.h>

/* The version of this header and of the library built with it. PIXELATE_VERSION is the
 * one number to compare: major * 10000 + minor * 100 + patch (1.2.3 is 10203). Within a
 * major version the entry points and the callbacks keep their names, signatures, calling
 * convention and results (docs/host-guide.md, "Versions and the ABI"). */
#define PIXELATE_VERSION_MAJOR 1
#define PIXELATE_VERSION_MINOR 0
#define PIXELATE_VERSION_PATCH 0
#define PIXELATE_VERSION (PIXELATE_VERSION_MAJOR * 10000 + PIXELATE_VERSION_MINOR * 100 + PIXELATE_VERSION_PATCH)

/* Calling convention of the entry points and the host callbacks: cdecl on
 * 32-bit Windows, which keeps the exported names undecorated; the platform's
 * only convention everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#  define PIXELATE_CALL __cdecl
#else
#  define PIXELATE_CALL
#endif

/* Linkage of the entry points. The library builds with PIXELATE_BUILD; a host
 * may define PIXELATE_API itself (empty, say) before including this header. */
#ifndef PIXELATE_API
#  if defined(_WIN32)
#    if defined(PIXELATE_BUILD)
#      define PIXELATE_API __declspec(dllexport)
#    else
#      define PIXELATE_API __declspec(dllimport)
#    endif
#  else
#    define PIXELATE_API __attribute__((visibility("default")))
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Host callbacks, exported by the host's executable under the names
 * "ZelkGetWindowSize" and "ZelkGetSrcDC". Each is called once, by Initialize. */

/* ZelkGetWindowSize: writes the window's width, then height, in pixels. */
typedef void (PIXELATE_CALL *PixelateGetWindowSizeFn)(int32_t *width, int32_t *height);
/* ZelkGetSrcDC: returns the HDC of the host's frame surface; it must stay valid
 * for as long as the host calls Draw. The library reads and overwrites it. */
typedef void *(PIXELATE_CALL *PixelateGetSrcDCFn)(void);

/* Binds the host's callbacks and surface, once before the first Draw (select the surface into
 * its DC first); whole window, block size 1. Returns 1 when bound, 0 if a callback or a surface
 * is missing or no work surface of the window's size can be made (Draw then does nothing). */
PIXELATE_API int32_t PIXELATE_CALL Initialize(void);

/* Reads a command ("draw/N", "draw/S,E" or "draw/S,E,L,T,R,B") from the zero-terminated
 * text. Returns 1 if a command was taken, else 0. A taken command of two or six fields has its
 * first one or five commas overwritten with '\0'; nothing else is ever written. Such a command
 * in a string literal crashes the host: pass a char array. Compilers only warn of a literal here
 * (C with -Wwrite-strings, C++ by default); -Wwrite-strings -Werror in C, -pedantic-errors in
 * C++ make it an error. */
PIXELATE_API int32_t PIXELATE_CALL Message(char *text);

/* One animation tick: moves the block size one step toward the target.
 * Returns 1 while an animation runs, 0 when none does (nothing changes then). */
PIXELATE_API int32_t PIXELATE_CALL Timer(void);

/* Pixelates the region (clipped to the window) at the current block size; a frame at the target
 * ends the animation. Returns the enlarging copy's result, 1 if nothing is visible, 0 if unbound. */
PIXELATE_API int32_t PIXELATE_CALL Draw(void);

/* Pointer types of the entry points, for hosts that look them up by name. */
typedef int32_t (PIXELATE_CALL *PixelateInitializeFn)(void);
typedef int32_t (PIXELATE_CALL *PixelateMessageFn)(char *text);
typedef int32_t (PIXELATE_CALL *PixelateTimerFn)(void);
typedef int32_t (PIXELATE_CALL *PixelateDrawFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* PIXELATE_H */
