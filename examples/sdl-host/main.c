/*
 * sdl-host: an SDL2 window with pixelate over its picture, on Linux. C, and compiles
 * as C++ too.
 *
 * frame.c holds the frame surface (a DIB section of pixelate's stand-in) and every
 * call into pixelate; this file is the window. Each frame paints the picture into the
 * surface's pixels, lets pixelate pixelate them in place, and uploads them as an SDL
 * texture, whose layout (SDL_PIXELFORMAT_RGB888: 0x00RRGGBB per 32-bit pixel) is the
 * surface's. The animation clock ticks --rate times a second: one Timer and one frame
 * per tick. A new window size makes a new surface and calls Initialize again.
 * Keys: 1 to 9 send draw/N,1 with N = 4 times the digit, R pixelates a square around
 * the mouse pointer, Esc quits.
 *
 * Usage: sdl-host [--picture FILE.bmp] [--size WxH] [--rate TICKS] [--capture DIR] [COMMAND]
 *   --picture  a BMP file, painted at the top left over the built-in pattern; the
 *              window takes its size unless --size is given
 *   --size     the window's size (default 640x480)
 *   --rate     animation ticks per second, 1 to 1000 (default 10)
 *   --capture  reads each frame of COMMAND back from the renderer into
 *              DIR/frame-0001.bmp, frame-0002.bmp, ..., from the first frame to the
 *              one that ends the animation, then quits
 *   COMMAND    sent once the window is shown, as if typed (draw/16,1, say)
 */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frame.h"

static SDL_Renderer *renderer;
static SDL_Texture *texture;
static SDL_Surface *picture; /* --picture in the frame's pixel layout, or NULL */
static int mouseX = -1, mouseY = -1;
static const char *captureDir;
static int capturedFrames;

/* The built-in picture: colour ramps under a checkerboard of 16-pixel squares. */
static uint32_t patternAt(int x, int y, int width, int height) {
    const uint32_t red = (uint32_t)(x * 255 / (width > 1 ? width - 1 : 1));
    const uint32_t green = (uint32_t)(y * 255 / (height > 1 ? height - 1 : 1));
    const uint32_t blue = ((x / 16 + y / 16) & 1) ? 0xe0 : 0x20;
    return red << 16 | green << 8 | blue;
}

/* The host's own drawing of a frame, before pixelate works on it. */
static void paintPicture(void) {
    uint32_t *pixels = framePixels();
    const int width = frameWidth(), height = frameHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[(size_t)y * width + x] = patternAt(x, y, width, height);
    if (picture == NULL) return;
    const int rowPixels = picture->w < width ? picture->w : width;
    for (int y = 0; y < picture->h && y < height; ++y)
        memcpy(pixels + (size_t)y * width, (const char *)picture->pixels + (size_t)y * picture->pitch,
               (size_t)rowPixels * 4);
}

/* A texture of the surface's size and layout. */
static int resize(int width, int height) {
    if (width == frameWidth() && height == frameHeight()) return 1;
    if (!frameResize(width, height)) return 0;
    if (texture != NULL) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    return texture != NULL;
}

/* Reads the frame back from the renderer: what the window is about to show. */
static int captureFrame(void) {
    char path[4096];
    const int width = frameWidth(), height = frameHeight();
    SDL_Surface *shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    int saved = 0;
    snprintf(path, sizeof path, "%s/frame-%04d.bmp", captureDir, ++capturedFrames);
    if (shot != NULL && SDL_RenderReadPixels(renderer, NULL, SDL_PIXELFORMAT_RGB888, shot->pixels, shot->pitch) == 0)
        saved = SDL_SaveBMP(shot, path) == 0;
    if (!saved) fprintf(stderr, "sdl-host: cannot capture %s: %s\n", path, SDL_GetError());
    SDL_FreeSurface(shot);
    return saved;
}

/* One frame: paint, pixelate, show; with --capture, the animation's frames (not those
 * that only repaint the window) are read back first. */
static int showFrame(int animationFrame) {
    paintPicture();
    frameDraw(); /* between painting the frame and presenting it */
    SDL_UpdateTexture(texture, NULL, framePixels(), frameWidth() * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, NULL, NULL);
    const int captured = captureDir == NULL || !animationFrame || captureFrame();
    SDL_RenderPresent(renderer);
    return captured;
}

/* A square around the mouse pointer (the window's centre until the pointer is seen),
 * half the shorter side across; pixelate clips it to the window. */
static void pixelateAroundMouse(void) {
    char command[64];
    const int width = frameWidth(), height = frameHeight();
    const int half = (width < height ? width : height) / 4;
    const int x = mouseX >= 0 ? mouseX : width / 2;
    const int y = mouseY >= 0 ? mouseY : height / 2;
    snprintf(command, sizeof command, "draw/16,1,%d,%d,%d,%d", x - half, y - half, x + half - 1, y + half - 1);
    frameCommand(command);
}

/* Handles one event; 0 when the program should end. */
static int handleEvent(const SDL_Event *event) {
    switch (event->type) {
    case SDL_QUIT:
        return 0;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event->key.keysym.sym;
        if (key >= SDLK_1 && key <= SDLK_9) {
            char command[32];
            snprintf(command, sizeof command, "draw/%d,1", (int)(key - SDLK_0) * 4);
            frameCommand(command);
        } else if (key == SDLK_r) {
            pixelateAroundMouse();
        } else if (key == SDLK_ESCAPE) {
            return 0;
        }
        return 1;
    }
    case SDL_MOUSEMOTION:
        mouseX = event->motion.x;
        mouseY = event->motion.y;
        return 1;
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !resize(event->window.data1, event->window.data2))
            fprintf(stderr, "sdl-host: cannot make a %dx%d frame\n", event->window.data1, event->window.data2);
        if (event->window.event == SDL_WINDOWEVENT_EXPOSED || event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            showFrame(0);
        return 1;
    }
    return 1;
}

static int usage(const char *problem) {
    fprintf(stderr, "sdl-host: %s\nusage: sdl-host [--picture FILE.bmp] [--size WxH] [--rate TICKS] "
                    "[--capture DIR] [COMMAND]\n", problem);
    return 2;
}

/* A whole decimal number from minimum to maximum, or -1. */
static long readNumber(const char *text, char **end, long minimum, long maximum) {
    const long value = strtol(text, end, 10);
    return *end != text && value >= minimum && value <= maximum ? value : -1;
}

/* Runs the window until Esc, the window's close button or, with --capture, the end of
 * the animation; the exit status. */
static int run(SDL_Window *window, int rate, const char *command) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!resize(width, height)) {
        fprintf(stderr, "sdl-host: cannot make the frame: %s\n", SDL_GetError());
        return 1;
    }
    if (command != NULL && frameCommand(command) != 1) {
        fprintf(stderr, "sdl-host: no draw command in '%s'\n", command);
        if (captureDir != NULL) return 1;
    }
    if (!showFrame(1)) return 1; /* the frame at the start size, before any tick */

    const Uint32 period = (Uint32)(1000 / rate);
    Uint32 nextTick = SDL_GetTicks() + period;
    for (;;) {
        SDL_Event event;
        const Uint32 now = SDL_GetTicks();
        const int untilTick = (int)(nextTick - now);
        if (untilTick > 0) { /* events until the tick is due */
            if (SDL_WaitEventTimeout(&event, untilTick) && !handleEvent(&event)) return 0;
            continue;
        }
        /* A tick late by more than a period (the window was dragged, say) is not made up. */
        nextTick = untilTick < -(int)period ? now + period : nextTick + period;
        const int running = frameTick(); /* one tick: one step toward the end size */
        if (captureDir != NULL && !running) return 0; /* the frame at the end size was the last */
        if (!showFrame(1)) return 1;
    }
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

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "sdl-host: %s\n", SDL_GetError());
        return 1;
    }
    if (picturePath != NULL) {
        SDL_Surface *loaded = SDL_LoadBMP(picturePath);
        picture = loaded != NULL ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0) : NULL;
        SDL_FreeSurface(loaded);
        if (picture == NULL) {
            fprintf(stderr, "sdl-host: cannot load %s as a BMP file: %s\n", picturePath, SDL_GetError());
            SDL_Quit();
            return 1;
        }
        if (width == 0) {
            width = picture->w < 4096 ? picture->w : 4096;
            height = picture->h < 4096 ? picture->h : 4096;
        }
    }
    if (width == 0) {
        width = 640;
        height = 480;
    }

    SDL_Window *window = SDL_CreateWindow("pixelate: keys 1-9, R, Esc", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_RESIZABLE);
    if (window != NULL) renderer = SDL_CreateRenderer(window, -1, 0);
    if (window != NULL && renderer == NULL) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    int status = 1;
    if (renderer != NULL)
        status = run(window, rate, command);
    else
        fprintf(stderr, "sdl-host: cannot open a window: %s\n", SDL_GetError());

    if (texture != NULL) SDL_DestroyTexture(texture);
    if (renderer != NULL) SDL_DestroyRenderer(renderer);
    if (window != NULL) SDL_DestroyWindow(window);
    SDL_FreeSurface(picture);
    frameDestroy();
    SDL_Quit();
    return status;
}
