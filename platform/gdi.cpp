/*
 * Draws an arrow cursor as a mask bitmap and lets callers read it back as 32-bit pixels.
 * GetIconInfo creates and registers the mask, GetObjectA reports its size, GetDIBits copies its
 * rows given a live context, and DeleteObject frees it. Handles are the objects' own addresses,
 * looked up in the lists of live objects before use, so an unlisted handle makes the call fail
 * without being dereferenced.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

struct HBITMAP__ {
    int width;
    int height;
    std::vector<DWORD> pixels; // top-down, 0x00RRGGBB
};

struct HDC__ {
    int unused;
};

namespace {

// Guards both lists, and is held while pixels are copied so that DeleteObject cannot free a bitmap
// in mid-copy. It is not recursive: Track locks it itself, whereas FindBitmap expects the caller
// to hold it.
std::mutex gLock;
std::vector<HBITMAP__*> gBitmaps;
std::vector<HDC__*> gContexts;

// The arrow: 'X' black outline, '.' white fill, anything else transparent. Hot spot at
// the tip (0, 0).
const char* const kArrow[] = {
    "X",         "XX",        "X.X",        "X..X",        "X...X",        "X....X",   "X.....X",
    "X......X",  "X.......X", "X........X", "X.........X", "X......XXXXX", "X...X..X", "X..XX..X",
    "X.X  X..X", "XX   X..X", "X     X..X", "      X..X",  "       XX",
};
const int kCursorSize = 32;

HBITMAP__* Track(HBITMAP__* bitmap) {
    std::lock_guard<std::mutex> hold(gLock);
    gBitmaps.push_back(bitmap);
    return bitmap;
}

HBITMAP__* FindBitmap(HGDIOBJ object) {
    // Only the pointer value is compared; null is never listed and so yields nullptr.
    auto* bitmap = static_cast<HBITMAP__*>(object);
    return std::find(gBitmaps.begin(), gBitmaps.end(), bitmap) != gBitmaps.end() ? bitmap : nullptr;
}

// AND mask on top (white = transparent), XOR mask below (white where the cursor is white).
HBITMAP__* MakeArrowMask() {
    auto* mask = new HBITMAP__{kCursorSize, kCursorSize * 2,
                               std::vector<DWORD>(kCursorSize * kCursorSize * 2, 0)};
    for (int y = 0; y < kCursorSize; ++y)
        for (int x = 0; x < kCursorSize; ++x) {
            char c = ' ';
            // The row test must come first, since it guards the read of kArrow[y]. Cells outside
            // the drawing stay blank and therefore transparent.
            if (y < static_cast<int>(sizeof(kArrow) / sizeof(kArrow[0])) &&
                x < static_cast<int>(std::strlen(kArrow[y])))
                c = kArrow[y][x];
            const bool opaque = c == 'X' || c == '.';
            // The pairs (AND, XOR) are: 'X' black and black, which paints black; '.' black and
            // white, which paints white; blank white and black, which leaves the screen as it is.
            mask->pixels[y * kCursorSize + x] = opaque ? 0x000000 : 0xFFFFFF;
            mask->pixels[(y + kCursorSize) * kCursorSize + x] = c == '.' ? 0xFFFFFF : 0x000000;
        }
    return mask;
}

} // namespace

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
    // Every system cursor of the layer is drawn as the arrow.
    if (!hIcon || !piconinfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    piconinfo->fIcon = FALSE;
    piconinfo->xHotspot = 0;
    piconinfo->yHotspot = 0;
    piconinfo->hbmMask = Track(MakeArrowMask());
    piconinfo->hbmColor = nullptr;
    return TRUE;
}

int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    std::lock_guard<std::mutex> hold(gLock);
    HBITMAP__* bitmap = FindBitmap(h);
    if (!bitmap || !pv || c < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info = {};
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    // A width of 32 gives (47 / 16) * 2 = 4 bytes. This describes a 1-bit bitmap, although the
    // pixels are stored as DWORDs.
    info.bmWidthBytes = ((bitmap->width + 15) / 16) * 2; // a monochrome row, word-aligned
    info.bmPlanes = 1;
    info.bmBitsPixel = 1;
    std::memcpy(pv, &info, sizeof(info));
    return static_cast<int>(sizeof(info));
}

HDC CreateCompatibleDC(HDC /*hdc*/) {
    std::lock_guard<std::mutex> hold(gLock);
    HDC__* context = new HDC__{0};
    gContexts.push_back(context);
    return context;
}

BOOL DeleteDC(HDC hdc) {
    std::lock_guard<std::mutex> hold(gLock);
    const auto found = std::find(gContexts.begin(), gContexts.end(), hdc);
    if (found == gContexts.end())
        return FALSE;
    gContexts.erase(found);
    delete hdc;
    return TRUE;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
              UINT usage) {
    std::lock_guard<std::mutex> hold(gLock);
    HBITMAP__* bitmap = FindBitmap(hbm);
    if (!bitmap || !lpbmi || usage != DIB_RGB_COLORS ||
        std::find(gContexts.begin(), gContexts.end(), hdc) == gContexts.end())
        return 0;
    BITMAPINFOHEADER& header = lpbmi->bmiHeader;
    // The size query: it fills in the fields the copy below checks, so the same header can be
    // passed back with a buffer. For the 32 x 64 mask the size is 8192 bytes. The positive height
    // asks for bottom-up rows unless the caller negates it.
    if (!lpvBits) {
        header.biWidth = bitmap->width;
        header.biHeight = bitmap->height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(bitmap->width * bitmap->height * 4);
        return bitmap->height;
    }
    // Rows are copied whole, without conversion or scaling, so format and width must match. Of the
    // height only the sign counts.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth != bitmap->width)
        return 0;
    const bool bottomUp = header.biHeight > 0;
    const UINT rows = static_cast<UINT>(bitmap->height);
    if (start >= rows)
        return 0;
    // Cannot wrap, as start is below rows here: start 60 with 10 lines asked of 64 copies 4.
    const UINT lines = std::min(cLines, rows - start);
    DWORD* out = static_cast<DWORD*>(lpvBits);
    for (UINT line = 0; line < lines; ++line) {
        // Scan line numbers count from the bottom for a bottom-up request.
        const UINT scan = start + line;
        // With 64 rows, scan 0 of a bottom-up request reads stored row 63.
        const UINT sourceRow = bottomUp ? rows - 1 - scan : scan;
        std::memcpy(out + static_cast<size_t>(line) * bitmap->width,
                    bitmap->pixels.data() + static_cast<size_t>(sourceRow) * bitmap->width,
                    static_cast<size_t>(bitmap->width) * sizeof(DWORD));
    }
    return static_cast<int>(lines);
}

BOOL DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> hold(gLock);
    HBITMAP__* bitmap = FindBitmap(ho);
    if (!bitmap)
        return FALSE;
    // The search cannot miss, because FindBitmap found the entry under the same lock.
    gBitmaps.erase(std::find(gBitmaps.begin(), gBitmaps.end(), bitmap));
    delete bitmap;
    return TRUE;
}
