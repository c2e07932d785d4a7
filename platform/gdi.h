// The little GDI the game uses: the system cursor's bitmaps read as 32-bit pixels, from
// which the Direct3D device cursor is made. Declared from the platform's documented
// behaviour; the system cursors are drawn by the layer (platform/gdi.cpp) as monochrome
// cursors of 32 x 32 pixels: no colour bitmap, the AND and XOR masks stacked in one
// bitmap of 32 x 64.
#pragma once

#include "platform/window.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
typedef void* HGDIOBJ;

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

// Copies of the cursor's bitmaps, which the caller deletes with DeleteObject.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// BITMAP of a bitmap (cbBuffer at least sizeof(BITMAP)); returns the bytes written.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// 32 bits per pixel, BI_RGB only: each pixel 0x00RRGGBB (a monochrome bit reads as black
// or white). With lpvBits NULL only the header is completed. Returns the lines copied,
// 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
              UINT usage);
BOOL DeleteObject(HGDIOBJ ho);
