/*
 * sdl-host's frame surface and its calls into pixelate: a 32-bit top-down DIB section
 * of the stand-in, selected into a memory DC, which the two exported callbacks hand
 * to pixelate at Initialize.
 */
#include <windows.h> /* pixelate's stand-in, which the package brings */

#include <stdio.h>
#include <string.h>

#include <pixelate.h>

#include "frame.h"

/* pixelate finds the callbacks among the executable's exports (linked with -rdynamic). */
#ifdef __cplusplus
#define HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define HOST_EXPORT __declspec(dllexport)
#endif

static HDC frameDC;
static HBITMAP frameBitmap;
static uint32_t *pixels;
static int windowWidth;
static int windowHeight;

HOST_EXPORT void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = windowWidth;
    *height = windowHeight;
}

HOST_EXPORT HDC PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

int frameResize(int width, int height) {
    BITMAPINFO info;
    void *bits = NULL;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* negative: top row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC dc = CreateCompatibleDC(NULL);
    if (bitmap == NULL || dc == NULL || SelectObject(dc, bitmap) == NULL) {
        if (dc != NULL) DeleteDC(dc);
        if (bitmap != NULL) DeleteObject(bitmap);
        return 0;
    }
    /* The new surface first, so that Initialize binds to it; then the old one goes. */
    HDC oldDC = frameDC;
    HBITMAP oldBitmap = frameBitmap;
    frameDC = dc;
    frameBitmap = bitmap;
    pixels = (uint32_t *)bits;
    windowWidth = width;
    windowHeight = height;
    const int bound = Initialize() == 1;
    if (!bound) fprintf(stderr, "sdl-host: pixelate found no callbacks (linked with -rdynamic?)\n");
    if (oldDC != NULL) DeleteDC(oldDC);
    if (oldBitmap != NULL) DeleteObject(oldBitmap);
    return bound;
}

uint32_t *framePixels(void) {
    GdiFlush(); /* no GDI call may still be writing the surface */
    return pixels;
}

int frameWidth(void) { return windowWidth; }

int frameHeight(void) { return windowHeight; }

void frameDraw(void) {
    Draw();
    GdiFlush();
}

int frameCommand(const char *text) {
    char command[256]; /* Message splits the text it takes in place: a copy, never a literal */
    snprintf(command, sizeof command, "%s", text);
    return Message(command);
}

int frameTick(void) { return Timer(); }

void frameDestroy(void) {
    /* pixelate's work surface outlives this: it never draws again without a Draw call. */
    DeleteDC(frameDC);
    DeleteObject(frameBitmap);
    frameDC = NULL;
    frameBitmap = NULL;
    pixels = NULL;
}
