/*
 * minimal-host: the smallest complete pixelate host.
 *
 * The host's executable exports two callbacks, which pixelate looks up at
 * Initialize: the window's size and the HDC of the host's frame surface. The
 * host makes its surface, calls Initialize once, then Message with a command,
 * and draws a frame at every block size of the animation: one Draw before the
 * first Timer tick, then one after every tick that answers 1. Here the frame
 * surface is a memory surface the host owns; a real host paints its picture
 * into it before each Draw, as here, and shows it after.
 *
 * Usage: minimal-host [COMMAND]   (default "draw/8,1")
 * Prints one line per frame with the width of its first block, and a last line
 * that says how many pixels the first and the last frame changed (none for a frame
 * at block size 1). Exits 0 when pixelate was bound, took the command and drew
 * every frame. The same source compiles as C++.
 */
#include <windows.h> /* on Linux: pixelate's stand-in, which the package brings */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <pixelate.h>

/* The callbacks are exported under exactly their names: extern "C" in C++. */
#ifdef __cplusplus
#define HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define HOST_EXPORT __declspec(dllexport)
#endif

static HBITMAP frameBitmap;   /* a 32-bit top-down DIB section... */
static HDC frameDC;           /* ...selected into a memory DC: the frame surface */
static uint32_t *framePixels; /* its pixels, row by row from the top */
static int windowWidth;       /* its size */
static int windowHeight;

/* The callbacks, under exactly these names and in pixelate's calling convention.
 * Initialize calls each once. */
HOST_EXPORT void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = windowWidth;
    *height = windowHeight;
}

/* The handle must stay valid for as long as the host calls Draw. */
HOST_EXPORT HDC PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

/* The host's picture: a different colour at every pixel. */
static uint32_t pictureAt(int x, int y) {
    return (uint32_t)(x * 4) << 16 | (uint32_t)(y * 5) << 8 | (uint32_t)((x * y) & 0xff);
}

/* The surface is selected into its DC before Initialize, which takes its format. */
static int createFrame(int width, int height) {
    BITMAPINFO info;
    void *bits = NULL;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* negative: top row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    frameBitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    frameDC = CreateCompatibleDC(NULL);
    framePixels = (uint32_t *)bits;
    windowWidth = width;
    windowHeight = height;
    return frameBitmap != NULL && frameDC != NULL && SelectObject(frameDC, frameBitmap) != NULL;
}

static void paintFrame(void) {
    GdiFlush(); /* GDI may still be writing the pixels */
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) framePixels[y * windowWidth + x] = pictureAt(x, y);
}

/* How many pixels of the frame differ from the painted picture. */
static int changedPixels(void) {
    int changed = 0;
    GdiFlush();
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) changed += framePixels[y * windowWidth + x] != pictureAt(x, y);
    return changed;
}

/* The width of the frame's first block: the run of equal pixels that starts row 0. */
static int firstBlockWidth(void) {
    int width = 1;
    GdiFlush();
    while (width < windowWidth && framePixels[width] == framePixels[0]) ++width;
    return width;
}

int main(int argc, char **argv) {
    if (!createFrame(64, 48)) {
        fprintf(stderr, "minimal-host: cannot create the frame surface\n");
        return 1;
    }
    if (Initialize() != 1) {
        fprintf(stderr, "minimal-host: pixelate found no callbacks (are they exported?)\n");
        return 1;
    }

    /* Message writes into the text, so it must be a char array, never a string literal. */
    char command[64] = "draw/8,1";
    if (argc > 1) snprintf(command, sizeof command, "%s", argv[1]);
    if (Message(command) != 1) {
        fprintf(stderr, "minimal-host: no draw command in the text\n");
        return 1;
    }

    int frames = 0;
    int firstChanged = 0;
    int lastChanged = 0;
    do { /* a frame at the start size, then one per tick, down to the end size */
        paintFrame();
        if (Draw() == 0) {
            fprintf(stderr, "minimal-host: Draw failed\n");
            return 1;
        }
        lastChanged = changedPixels();
        if (frames == 0) firstChanged = lastChanged;
        ++frames;
        printf("frame %d: first block %d pixels wide\n", frames, firstBlockWidth());
    } while (Timer() == 1); /* one tick: the block size moves one step */
    printf("minimal-host: %d frames; the first changed %d of %d pixels, the last %d%s\n", frames, firstChanged,
           windowWidth * windowHeight, lastChanged,
           lastChanged == 0 ? "" : " (the command ends above block size 1)");

    /* The surface is the host's: pixelate never releases it. */
    DeleteDC(frameDC);
    DeleteObject(frameBitmap);
    return 0;
}
