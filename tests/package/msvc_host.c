/*
 * A host built the MSVC way: compiled for the MSVC ABI and linked by lld-link against
 * pixelate.lib, with no C runtime. It declares the few Windows calls it makes itself,
 * binds a 16 x 8 memory surface, plays draw/4,1 and exits 0 when it drew four frames,
 * the first with 4-pixel blocks and the last unchanged.
 */
#include <stdint.h>

#include <pixelate.h>

#define WINAPI_CALL __stdcall
typedef void *HANDLE;

typedef struct {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
    uint32_t colors[1];
} BitmapInfo;

__declspec(dllimport) HANDLE WINAPI_CALL CreateCompatibleDC(HANDLE dc);
__declspec(dllimport) HANDLE WINAPI_CALL CreateDIBSection(HANDLE dc, const BitmapInfo *info, uint32_t usage,
                                                          void **bits, HANDLE section, uint32_t offset);
__declspec(dllimport) HANDLE WINAPI_CALL SelectObject(HANDLE dc, HANDLE object);
__declspec(dllimport) int WINAPI_CALL GdiFlush(void);
__declspec(dllimport) void WINAPI_CALL ExitProcess(uint32_t code);

enum { WIDTH = 16, HEIGHT = 8 };

static HANDLE frameDC;
static uint32_t *framePixels;

__declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = WIDTH;
    *height = HEIGHT;
}

__declspec(dllexport) void *PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

static uint32_t pictureAt(int i) { return (uint32_t)i * 0x010203u; }

static void paint(void) {
    GdiFlush();
    for (int i = 0; i < WIDTH * HEIGHT; ++i) framePixels[i] = pictureAt(i);
}

/* The width of the run of equal pixels that starts the top row. */
static int firstBlockWidth(void) {
    int width = 1;
    GdiFlush();
    while (width < WIDTH && framePixels[width] == framePixels[0]) ++width;
    return width;
}

static int unchanged(void) {
    GdiFlush();
    for (int i = 0; i < WIDTH * HEIGHT; ++i)
        if (framePixels[i] != pictureAt(i)) return 0;
    return 1;
}

static uint32_t run(void) {
    BitmapInfo info = {sizeof info - sizeof info.colors, WIDTH, -HEIGHT, 1, 32, 0, 0, 0, 0, 0, 0, {0}};
    void *bits = 0;
    HANDLE bitmap = CreateDIBSection(0, &info, 0, &bits, 0, 0);
    frameDC = CreateCompatibleDC(0);
    framePixels = (uint32_t *)bits;
    if (bitmap == 0 || frameDC == 0 || SelectObject(frameDC, bitmap) == 0) return 10;
    if (Initialize() != 1) return 11;

    char command[] = "draw/4,1";
    if (Message(command) != 1) return 12;
    int frames = 0;
    int first = 0;
    int last = 0;
    do {
        paint();
        if (Draw() == 0) return 13;
        if (frames == 0) first = firstBlockWidth();
        last = unchanged();
        ++frames;
    } while (Timer() == 1 && frames < 100);
    return frames == 4 && first == 4 && last ? 0 : 14;
}

void entry(void) { ExitProcess(run()); }
