// The little GDI the game uses: the system cursor's bitmaps read as 32-bit pixels, from
// which the Direct3D device cursor is made; the game's icon and bitmap resources; solid
// brushes for a window class's background. Declared from the platform's documented
// behaviour, implemented in platform/win32/gdi.cpp.
// - The system cursors are drawn by the layer as monochrome cursors of 32 x 32 pixels: no
//   colour bitmap, the AND and XOR masks stacked in one bitmap of 32 x 64.
// - Icons and bitmaps come from the game's resource tables (resources/), which are linked
//   into the program: the instance handle is not needed to find them. An icon has a
//   32-bit colour bitmap with alpha and a monochrome AND mask of the same size.
// - A class background brush fills a window's client area when the window is first shown
//   (WM_ERASEBKGND), before the Direct3D device draws into it (platform/win32/window.h).
#pragma once

#include "platform/win32/window.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
typedef void* HGDIOBJ;
typedef DWORD COLORREF; // 0x00BBGGRR

#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define BS_SOLID 0
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#define BI_RGB 0L
#define DIB_RGB_COLORS 0

// The game's icons by resource id (MAKEINTRESOURCEA(106)); shared handles that stay valid
// for the whole run. NULL (ERROR_RESOURCE_NAME_NOT_FOUND) for an id without an icon.
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// A 32-bit copy of one of the game's bitmaps, which the caller deletes with DeleteObject.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
// A solid brush, deleted with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color);

// Copies of the cursor's or icon's bitmaps, which the caller deletes with DeleteObject.
// An icon: fIcon TRUE, hot spot in its middle, colour bitmap and AND mask.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// BITMAP of a bitmap, LOGBRUSH of a brush (c at least the record's size); returns the
// bytes written.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// 32 bits per pixel, BI_RGB only: each pixel 0xAARRGGBB (a monochrome bit reads as black
// or white with alpha 0). With lpvBits NULL only the header is completed. Returns the lines copied,
// 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
              UINT usage);
// Bitmaps and brushes.
BOOL DeleteObject(HGDIOBJ ho);
