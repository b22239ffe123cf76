/*
 * What the Linux stand-in tells about itself beyond the Windows calls it stands in for.
 */
#ifndef PIXELATE_WIN32_PIXELATE_WIN32_H
#define PIXELATE_WIN32_PIXELATE_WIN32_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The road of the scaler that StretchBlt's fast copies take: "baseline", "avx2" or "avx512". */
PIXELATE_WIN32_API const char *PixelateWin32ScalerRoad(void);

/* DCs and bitmaps made and not yet deleted (the stock bitmap is not counted): what
 * the GDI object count of a process is on Windows, for finding leaks. */
PIXELATE_WIN32_API uint32_t PixelateWin32LiveObjects(void);

#ifdef __cplusplus
}
#endif

#endif
