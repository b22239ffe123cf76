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

/* Every function here has a link-time name of the stand-in's own (StretchBlt is
 * pixelate_win32_StretchBlt): on Linux any name is open to interposition, and a host
 * that defines a StretchBlt of its own for its own purposes must neither take the
 * plug-in's calls nor be given them. Sources still write the Windows names. */
#define PIXELATE_WIN32_NAME(name) __asm__("pixelate_win32_" #name)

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
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

/* A DC's state, as its getters answer. Every DC here is in the plain state: MM_TEXT,
 * GM_COMPATIBLE, an identity world transform, origins at 0, left-to-right layout, no clip region. */
#define MM_TEXT 1
#define GM_COMPATIBLE 1
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define GDI_ERROR ((DWORD)0xFFFFFFFF)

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

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

/* A world transform: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy. */
typedef struct tagXFORM {
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
} XFORM;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

/* What GetObject gives for a DIB section: as under Wine, dsBmih.biHeight is positive
 * whichever way the rows run. */
typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

/* Loader. */
PIXELATE_WIN32_API DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size)
    PIXELATE_WIN32_NAME(GetModuleFileNameA);
PIXELATE_WIN32_API HMODULE WINAPI GetModuleHandleA(LPCSTR name) PIXELATE_WIN32_NAME(GetModuleHandleA);
PIXELATE_WIN32_API BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE *module)
    PIXELATE_WIN32_NAME(GetModuleHandleExW);
PIXELATE_WIN32_API HMODULE WINAPI LoadLibraryA(LPCSTR path) PIXELATE_WIN32_NAME(LoadLibraryA);
PIXELATE_WIN32_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) PIXELATE_WIN32_NAME(GetProcAddress);
PIXELATE_WIN32_API BOOL WINAPI FreeLibrary(HMODULE module) PIXELATE_WIN32_NAME(FreeLibrary);

/* GDI memory surfaces. */
PIXELATE_WIN32_API HDC WINAPI CreateCompatibleDC(HDC dc) PIXELATE_WIN32_NAME(CreateCompatibleDC);
PIXELATE_WIN32_API BOOL WINAPI DeleteDC(HDC dc) PIXELATE_WIN32_NAME(DeleteDC);
PIXELATE_WIN32_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height)
    PIXELATE_WIN32_NAME(CreateCompatibleBitmap);
PIXELATE_WIN32_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits,
                                                    HANDLE section, DWORD offset)
    PIXELATE_WIN32_NAME(CreateDIBSection);
PIXELATE_WIN32_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) PIXELATE_WIN32_NAME(SelectObject);
PIXELATE_WIN32_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) PIXELATE_WIN32_NAME(GetCurrentObject);
PIXELATE_WIN32_API BOOL WINAPI DeleteObject(HGDIOBJ object) PIXELATE_WIN32_NAME(DeleteObject);
PIXELATE_WIN32_API BOOL WINAPI GdiFlush(void) PIXELATE_WIN32_NAME(GdiFlush);
/* A bitmap's description: a DIBSECTION (with bits) for a DIB section when the buffer
 * holds one, else a BITMAP (bmBits null for a compatible bitmap); the bytes written. */
PIXELATE_WIN32_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) PIXELATE_WIN32_NAME(GetObjectA);
#define GetObject GetObjectA
/* Colour tables: none here, every surface has 32 bits per pixel. */
PIXELATE_WIN32_API UINT WINAPI GetDIBColorTable(HDC dc, UINT first, UINT count, RGBQUAD *colours)
    PIXELATE_WIN32_NAME(GetDIBColorTable);
PIXELATE_WIN32_API int WINAPI GetClipBox(HDC dc, RECT *box) PIXELATE_WIN32_NAME(GetClipBox);
PIXELATE_WIN32_API int WINAPI GetMapMode(HDC dc) PIXELATE_WIN32_NAME(GetMapMode);
PIXELATE_WIN32_API int WINAPI GetGraphicsMode(HDC dc) PIXELATE_WIN32_NAME(GetGraphicsMode);
PIXELATE_WIN32_API BOOL WINAPI GetWorldTransform(HDC dc, XFORM *transform) PIXELATE_WIN32_NAME(GetWorldTransform);
PIXELATE_WIN32_API BOOL WINAPI GetViewportOrgEx(HDC dc, POINT *origin) PIXELATE_WIN32_NAME(GetViewportOrgEx);
PIXELATE_WIN32_API BOOL WINAPI GetWindowOrgEx(HDC dc, POINT *origin) PIXELATE_WIN32_NAME(GetWindowOrgEx);
PIXELATE_WIN32_API DWORD WINAPI GetLayout(HDC dc) PIXELATE_WIN32_NAME(GetLayout);
PIXELATE_WIN32_API int WINAPI SetStretchBltMode(HDC dc, int mode) PIXELATE_WIN32_NAME(SetStretchBltMode);
PIXELATE_WIN32_API int WINAPI GetStretchBltMode(HDC dc) PIXELATE_WIN32_NAME(GetStretchBltMode);
PIXELATE_WIN32_API BOOL WINAPI StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc,
                                          int ySrc, int wSrc, int hSrc, DWORD rop)
    PIXELATE_WIN32_NAME(StretchBlt);
PIXELATE_WIN32_API BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                      DWORD rop)
    PIXELATE_WIN32_NAME(BitBlt);

#ifdef __cplusplus
}
#endif

#endif /* PIXELATE_WIN32_WINDOWS_H */
