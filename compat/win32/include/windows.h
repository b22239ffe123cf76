/*
 * The subset of the Windows loader and GDI interface that pixelate and its hosts use,
 * for building them natively on Linux. Loader calls map onto the dynamic linker;
 * GDI memory surfaces are 32 bits per pixel, and StretchBlt samples exactly as
 * GDI does, so a frame made here is byte for byte the frame made on Windows.
 */
#ifndef PIXELATE_WIN32_WINDOWS_H
#define PIXELATE_WIN32_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PIXELATE_WIN32_API __attribute__((visibility("default")))

/* Host sources written for Windows export their callbacks with __declspec(dllexport). */
#define __declspec(attribute) PIXELATE_WIN32_DECLSPEC_##attribute
#define PIXELATE_WIN32_DECLSPEC_dllexport __attribute__((visibility("default")))
#define PIXELATE_WIN32_DECLSPEC_dllimport

/* One calling convention on this platform. Other headers (GL's) may have defined
 * the same empty macros already. */
#ifndef WINAPI
#define WINAPI
#endif
#ifndef APIENTRY
#define APIENTRY
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#define __cdecl
#define __stdcall

/* BOOL and BYTE are the types X11's <X11/Xmd.h> gives them, so both headers can
 * meet in one source, in either order; BOOL results here are 0 or 1. */
typedef unsigned char BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef const char *LPCSTR;
typedef uint16_t WCHAR; /* UTF-16, as on Windows */
typedef const WCHAR *LPCWSTR;
typedef char *LPSTR;
typedef void *LPVOID;
typedef void *HANDLE;
typedef void *HMODULE;
typedef HMODULE HINSTANCE;
typedef intptr_t (*FARPROC)(void);

typedef struct PixelateWin32Dc *HDC;
typedef void *HGDIOBJ;
typedef struct PixelateWin32Bitmap *HBITMAP;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define MAX_PATH 260

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

/* Stretch modes. */
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

/* Raster operations: only a plain copy is supported. */
#define SRCCOPY ((DWORD)0x00CC0020)

/* GetCurrentObject: the bitmap selected into a DC. */
#define OBJ_BITMAP 7

/* Bitmap descriptions: 32 bits per pixel, BI_RGB; top-down (negative height) or
 * bottom-up (positive height) rows. */
#define BI_RGB 0
#define DIB_RGB_COLORS 0

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; /* negative: top-down rows; positive: bottom-up */
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

/* Loader. */
PIXELATE_WIN32_API DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
PIXELATE_WIN32_API HMODULE WINAPI GetModuleHandleA(LPCSTR name);
PIXELATE_WIN32_API BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE *module);
PIXELATE_WIN32_API HMODULE WINAPI LoadLibraryA(LPCSTR path);
PIXELATE_WIN32_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
PIXELATE_WIN32_API BOOL WINAPI FreeLibrary(HMODULE module);

/* GDI memory surfaces. */
PIXELATE_WIN32_API HDC WINAPI CreateCompatibleDC(HDC dc);
PIXELATE_WIN32_API BOOL WINAPI DeleteDC(HDC dc);
PIXELATE_WIN32_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
PIXELATE_WIN32_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits,
                                                    HANDLE section, DWORD offset);
PIXELATE_WIN32_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
PIXELATE_WIN32_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
PIXELATE_WIN32_API BOOL WINAPI DeleteObject(HGDIOBJ object);
PIXELATE_WIN32_API BOOL WINAPI GdiFlush(void);
PIXELATE_WIN32_API int WINAPI SetStretchBltMode(HDC dc, int mode);
PIXELATE_WIN32_API int WINAPI GetStretchBltMode(HDC dc);
PIXELATE_WIN32_API BOOL WINAPI StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc,
                                          int ySrc, int wSrc, int hSrc, DWORD rop);
PIXELATE_WIN32_API BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                      DWORD rop);

#ifdef __cplusplus
}
#endif

#endif /* PIXELATE_WIN32_WINDOWS_H */
