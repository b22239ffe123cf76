/*
 * window-host: a Win32 window with pixelate over its picture, as a game or player
 * would host it. C, and compiles as C++ too.
 *
 * The frame surface is the back buffer: a 32-bit DIB section of the client area's
 * size, selected into a memory DC. Every frame (WM_PAINT) paints the picture into
 * it, calls Draw, which pixelates it in place, and presents it with one BitBlt to the
 * window. Every WM_TIMER is one Timer tick and asks for a frame. WM_SIZE makes a
 * back buffer of the new size and calls Initialize again. Keys send commands:
 * 1 to 9 send draw/N,1 with N = 4 times the digit, R pixelates a square around the
 * mouse pointer, Esc quits.
 *
 * Usage: window-host [--picture FILE.bmp] [--size WxH] [--rate TICKS] [--capture DIR] [COMMAND]
 *   --picture  a BMP file, painted at the top left over the built-in pattern; the
 *              window's client area takes its size unless --size is given
 *   --size     the client area's size (default 640x480)
 *   --rate     animation ticks per second, 1 to 1000 (default 10)
 *   --capture  reads each frame of COMMAND back from the window's DC into
 *              DIR/frame-0001.bmp, frame-0002.bmp, ..., from the first frame to the
 *              one that ends the animation, then quits
 *   COMMAND    sent once the window is shown, as if typed (draw/16,1, say)
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <pixelate.h>

/* pixelate finds the callbacks among the executable's exports, under these exact names. */
#ifdef __cplusplus
#define HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define HOST_EXPORT __declspec(dllexport)
#endif

/* The back buffer, pixelate's frame surface. */
static HDC backDC;
static HBITMAP backBitmap;
static uint32_t *backPixels; /* rows from the top, 0x00RRGGBB */
static int backWidth;
static int backHeight;

/* The picture from --picture, in a memory DC of its own; NULL for the pattern alone. */
static HDC pictureDC;
static int pictureWidth;
static int pictureHeight;

static POINT mouse = {-1, -1};  /* last pointer position in the client area; -1: not seen */
static const char *captureDir;  /* --capture */
static int capturedFrames;

HOST_EXPORT void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = backWidth;
    *height = backHeight;
}

/* Valid until the next resize, which calls Initialize again before deleting it. */
HOST_EXPORT HDC PIXELATE_CALL ZelkGetSrcDC(void) { return backDC; }

/* A 32-bit top-down DIB section selected into a new memory DC. */
static int createSurface(int width, int height, HDC *dc, HBITMAP *bitmap, uint32_t **pixels) {
    BITMAPINFO info;
    void *bits = NULL;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* negative: top row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    *dc = CreateCompatibleDC(NULL);
    *pixels = (uint32_t *)bits;
    if (*bitmap != NULL && *dc != NULL && SelectObject(*dc, *bitmap) != NULL) return 1;
    if (*dc != NULL) DeleteDC(*dc);
    if (*bitmap != NULL) DeleteObject(*bitmap);
    return 0;
}

/* A back buffer of the client area's new size: made first, so that Initialize binds
 * to it, then the old one goes. Initialize selects the whole window at block size 1. */
static void resizeBackBuffer(int width, int height) {
    HDC oldDC = backDC;
    HBITMAP oldBitmap = backBitmap;
    uint32_t *pixels;
    HDC dc;
    HBITMAP bitmap;
    if (!createSurface(width, height, &dc, &bitmap, &pixels)) {
        fprintf(stderr, "window-host: cannot make a %dx%d back buffer\n", width, height);
        return; /* the old one stays */
    }
    backDC = dc;
    backBitmap = bitmap;
    backPixels = pixels;
    backWidth = width;
    backHeight = height;
    if (Initialize() != 1) fprintf(stderr, "window-host: pixelate found no callbacks (are they exported?)\n");
    if (oldDC != NULL) DeleteDC(oldDC);
    if (oldBitmap != NULL) DeleteObject(oldBitmap);
}

/* The built-in picture: colour ramps under a checkerboard of 16-pixel squares. */
static uint32_t patternAt(int x, int y) {
    const uint32_t red = (uint32_t)(x * 255 / (backWidth > 1 ? backWidth - 1 : 1));
    const uint32_t green = (uint32_t)(y * 255 / (backHeight > 1 ? backHeight - 1 : 1));
    const uint32_t blue = ((x / 16 + y / 16) & 1) ? 0xe0 : 0x20;
    return red << 16 | green << 8 | blue;
}

/* The host's own drawing of a frame, before pixelate works on it. */
static void paintPicture(void) {
    if (pictureDC == NULL || pictureWidth < backWidth || pictureHeight < backHeight) {
        GdiFlush(); /* GDI may still be writing the pixels */
        for (int y = 0; y < backHeight; ++y)
            for (int x = 0; x < backWidth; ++x) backPixels[(size_t)y * backWidth + x] = patternAt(x, y);
    }
    if (pictureDC != NULL) BitBlt(backDC, 0, 0, pictureWidth, pictureHeight, pictureDC, 0, 0, SRCCOPY);
}

/* Message splits the text it takes in place: it gets a char array, never a literal. */
static int sendCommand(const char *text) {
    char command[256];
    snprintf(command, sizeof command, "%s", text);
    return Message(command);
}

/* A square around the mouse pointer (the window's centre until the pointer is seen),
 * half the shorter side across; pixelate clips it to the window. */
static void pixelateAroundMouse(void) {
    char command[64];
    const int half = (backWidth < backHeight ? backWidth : backHeight) / 4;
    const int x = mouse.x >= 0 ? mouse.x : backWidth / 2;
    const int y = mouse.y >= 0 ? mouse.y : backHeight / 2;
    snprintf(command, sizeof command, "draw/16,1,%d,%d,%d,%d", x - half, y - half, x + half - 1, y + half - 1);
    Message(command);
}

static int writeBitmapFile(const char *path, const uint32_t *pixels, int width, int height) {
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    const DWORD pixelBytes = (DWORD)width * (DWORD)height * 4;
    FILE *out = fopen(path, "wb");
    if (out == NULL) return 0;
    memset(&file, 0, sizeof file);
    memset(&info, 0, sizeof info);
    file.bfType = 0x4d42; /* "BM" */
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + pixelBytes;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const int written = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1 &&
                        fwrite(pixels, pixelBytes, 1, out) == 1;
    return fclose(out) == 0 && written;
}

/* Reads the client area back from the window's own DC: what the window shows. */
static void captureFrame(HWND window) {
    char path[MAX_PATH];
    HDC dc;
    HBITMAP bitmap;
    uint32_t *pixels;
    if (!createSurface(backWidth, backHeight, &dc, &bitmap, &pixels)) return;
    HDC windowDC = GetDC(window);
    BitBlt(dc, 0, 0, backWidth, backHeight, windowDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
    GdiFlush();
    snprintf(path, sizeof path, "%s/frame-%04d.bmp", captureDir, ++capturedFrames);
    if (!writeBitmapFile(path, pixels, backWidth, backHeight)) {
        fprintf(stderr, "window-host: cannot write %s\n", path);
        DestroyWindow(window);
    }
    DeleteDC(dc);
    DeleteObject(bitmap);
}

/* Paints the frame now (instead of when the queue runs dry) and captures it. */
static void showAndCapture(HWND window) {
    InvalidateRect(window, NULL, FALSE);
    UpdateWindow(window);
    captureFrame(window);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        /* Minimised windows report 0 x 0: the buffer stays as it is. */
        if (width > 0 && height > 0 && (width != backWidth || height != backHeight)) resizeBackBuffer(width, height);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; /* every frame covers the whole client area */
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC windowDC = BeginPaint(window, &paint);
        paintPicture();
        Draw(); /* between painting the frame and presenting it */
        BitBlt(windowDC, 0, 0, backWidth, backHeight, backDC, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_TIMER: {
        const int running = Timer(); /* one tick: one step toward the end size */
        if (captureDir == NULL) {
            InvalidateRect(window, NULL, FALSE); /* a frame per tick, as a game draws */
        } else if (running) {
            showAndCapture(window);
        } else {
            DestroyWindow(window); /* the frame at the end size was the last */
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        mouse.x = (short)LOWORD(lParam);
        mouse.y = (short)HIWORD(lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam >= '1' && wParam <= '9') {
            char command[32];
            snprintf(command, sizeof command, "draw/%d,1", (int)(wParam - '0') * 4);
            Message(command);
        } else if (wParam == 'R') {
            pixelateAroundMouse();
        } else if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static int usage(const char *problem) {
    fprintf(stderr, "window-host: %s\nusage: window-host [--picture FILE.bmp] [--size WxH] [--rate TICKS] "
                    "[--capture DIR] [COMMAND]\n", problem);
    return 2;
}

/* A whole decimal number from minimum to maximum, or -1. */
static long readNumber(const char *text, char **end, long minimum, long maximum) {
    const long value = strtol(text, end, 10);
    return *end != text && value >= minimum && value <= maximum ? value : -1;
}

int main(int argc, char **argv) {
    const char *picturePath = NULL;
    const char *command = NULL;
    int width = 0, height = 0, rate = 10;
    for (int i = 1; i < argc; ++i) {
        char *end = NULL;
        if (strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
            picturePath = argv[++i];
        } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            width = (int)readNumber(argv[++i], &end, 1, 4096);
            height = width > 0 && *end == 'x' ? (int)readNumber(end + 1, &end, 1, 4096) : -1;
            if (height < 0 || *end != '\0') return usage("--size takes WxH, each 1 to 4096");
        } else if (strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            rate = (int)readNumber(argv[++i], &end, 1, 1000);
            if (rate < 0 || *end != '\0') return usage("--rate takes 1 to 1000 ticks per second");
        } else if (strcmp(argv[i], "--capture") == 0 && i + 1 < argc) {
            captureDir = argv[++i];
        } else if (argv[i][0] == '-' || command != NULL) {
            return usage("unknown or incomplete option");
        } else {
            command = argv[i];
        }
    }
    if (captureDir != NULL && command == NULL) return usage("--capture needs a COMMAND");

    if (picturePath != NULL) {
        BITMAP info;
        HBITMAP picture = (HBITMAP)LoadImageA(NULL, picturePath, IMAGE_BITMAP, 0, 0,
                                              LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (picture == NULL || GetObjectA(picture, sizeof info, &info) == 0) {
            fprintf(stderr, "window-host: cannot load %s as a BMP file\n", picturePath);
            return 1;
        }
        pictureDC = CreateCompatibleDC(NULL);
        SelectObject(pictureDC, picture);
        pictureWidth = info.bmWidth;
        pictureHeight = info.bmHeight;
        if (width == 0) {
            width = pictureWidth < 4096 ? pictureWidth : 4096;
            height = pictureHeight < 4096 ? pictureHeight : 4096;
        }
    }
    if (width == 0) {
        width = 640;
        height = 480;
    }

    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.lpszClassName = "pixelate-window-host";
    RegisterClassA(&windowClass);

    /* The window around a client area of the size asked for. */
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowA(windowClass.lpszClassName, "pixelate: keys 1-9, R, Esc", style, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, NULL, NULL,
                                windowClass.hInstance, NULL);
    if (window == NULL) {
        fprintf(stderr, "window-host: cannot create the window\n");
        return 1;
    }
    ShowWindow(window, SW_SHOW); /* WM_SIZE: the back buffer, and Initialize */
    UpdateWindow(window);
    if (backDC == NULL) resizeBackBuffer(width, height); /* no WM_SIZE came */

    if (command != NULL && sendCommand(command) != 1) {
        fprintf(stderr, "window-host: no draw command in '%s'\n", command);
        if (captureDir != NULL) return 1;
    }
    if (captureDir != NULL) showAndCapture(window); /* the frame at the start size, before any tick */
    SetTimer(window, 1, (UINT)(1000 / rate), NULL);

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
