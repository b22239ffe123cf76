/*
 * A host around the C snippets of docs/host-guide.md, which host_guide.sh extracts
 * into rhythm.c, copy.c, resize.c and load.c beside this file's build. Exits 0 when each
 * did what the guide says: a frame at every block size, a picture copied in and the
 * frame out, pixelate moved onto a resized surface, and the library loaded by name with
 * its four entry points, and the stand-in's live-object count (from its installed
 * pixelate_win32.h) as many after the resize as before. Only this file calls pixelate and
 * the stand-in; x11_part.c, linked beside it, includes X11's and GL's headers.
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <pixelate.h>
#include <pixelate_win32.h>

static HDC frameDC;
static HBITMAP frameBitmap;
static uint32_t *framePixels;
static int windowWidth;
static int windowHeight;

__declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = windowWidth;
    *height = windowHeight;
}

__declspec(dllexport) HDC PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

static int createFrame(int width, int height) {
    BITMAPINFO info;
    void *bits = NULL;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    frameBitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    frameDC = CreateCompatibleDC(NULL);
    framePixels = bits;
    windowWidth = width;
    windowHeight = height;
    return frameBitmap != NULL && frameDC != NULL && SelectObject(frameDC, frameBitmap) != NULL;
}

static uint32_t pictureAt(int x, int y) { return (uint32_t)x << 12 | (uint32_t)y; }

/* The width of the run of equal pixels that starts row y, of row length width. */
static int firstRun(const uint32_t *row, int width) {
    int run = 1;
    while (run < width && row[run] == row[0]) ++run;
    return run;
}

static int widths[64];
static int frames;

static void paint_the_picture(void) {
    GdiFlush();
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) framePixels[y * windowWidth + x] = pictureAt(x, y);
}

static void show_the_frame(void) {
    GdiFlush();
    if (frames < 64) widths[frames] = firstRun(framePixels, windowWidth);
    ++frames;
}

#include "rhythm.c"
#include "copy.c"
#include "resize.c"
#include "load.c"

static int failures;

static void expectFrames(const char *text, const int *expected, int count) {
    char command[32];
    snprintf(command, sizeof command, "%s", text);
    frames = 0;
    play(command);
    int same = frames == count;
    for (int i = 0; same && i < count; ++i) same = widths[i] == expected[i];
    printf("%s: %d frames, first block widths", text, frames);
    for (int i = 0; i < frames && i < 64; ++i) printf(" %d", widths[i]);
    printf("%s\n", same ? "" : "  WRONG");
    failures += !same;
}

int x11PartLinked(void);

int main(void) {
    if (!createFrame(64, 48) || Initialize() != 1) {
        printf("cannot bind\n");
        return 1;
    }
    const int fourToOne[] = {4, 3, 2, 1}, twoToOne[] = {2, 1}, six[] = {6};
    expectFrames("draw/4,1", fourToOne, 4);
    expectFrames("draw/2,1", twoToOne, 2);
    expectFrames("draw/6", six, 1);

    /* A picture of the host's own, 70 pixels to a row, in and out. */
    static uint32_t picture[48][70];
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 70; ++x) picture[y][x] = pictureAt(x, y);
    char eight[] = "draw/8";
    Message(eight);
    draw_over(&picture[0][0], 70);
    const int copied = firstRun(picture[9], 64) == 8 && picture[9][8] == pictureAt(15, 8) &&
                       picture[47][69] == pictureAt(69, 47) && picture[0][64] == pictureAt(64, 0);
    printf("copy in and out: %s\n", copied ? "blocks of 8, the spare columns untouched" : "WRONG");
    failures += !copied;

    const uint32_t objectsBefore = PixelateWin32LiveObjects();
    const int resized = resize(40, 30) == 1;
    const int flat = PixelateWin32LiveObjects() == objectsBefore;
    printf("live objects across the resize: %s\n", flat ? "as many as before" : "WRONG");
    failures += !flat;
    char five[] = "draw/5";
    Message(five);
    paint_the_picture();
    const int drawn = Draw() != 0;
    GdiFlush();
    const int blocks = resized && drawn && firstRun(framePixels + 29 * 40, 40) == 5;
    printf("resize to 40 x 30: %s\n", blocks ? "bound, blocks of 5" : "WRONG");
    failures += !blocks;

    /* The library this program links, loaded again by its soname: the same entry points. */
    char three[] = "draw/3";
    const int loaded = loadPixelate("libpixelate.so.1") && sendPixelate(three) == 1 && drawPixelate() != 0 &&
                       tickPixelate() == 0 && initializePixelate() == 1;
    printf("loaded at run time: %s\n", loaded ? "four entry points" : "WRONG");
    failures += !loaded;
    return failures == 0 && x11PartLinked() ? 0 : 1;
}
