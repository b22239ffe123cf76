/*
 * The pixelate side of sdl-host, in plain C types: the frame surface and the calls
 * into pixelate. frame.c is the only source file that includes <windows.h> (the
 * stand-in) and <pixelate.h>, so they never meet SDL's headers.
 */
#ifndef SDL_HOST_FRAME_H
#define SDL_HOST_FRAME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a width x height frame surface, binds pixelate to it (Initialize) and then
 * drops the previous one. 1 when bound; 0 leaves the previous surface in place. */
int frameResize(int width, int height);

/* The surface's pixels: 0x00RRGGBB, rows from the top, frameWidth() pixels to a row.
 * Paint the picture here before frameDraw. */
uint32_t *framePixels(void);
int frameWidth(void);
int frameHeight(void);

/* Pixelates the painted frame in place (Draw). */
void frameDraw(void);

/* Sends a command text (Message); 1 when taken. */
int frameCommand(const char *text);

/* One animation tick (Timer); 1 while an animation runs. */
int frameTick(void);

/* Releases the surface at the end. */
void frameDestroy(void);

#ifdef __cplusplus
}
#endif

#endif
