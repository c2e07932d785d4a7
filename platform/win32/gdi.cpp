/*
 * Emulates in memory the part of GDI that loads icons and bitmaps, describes them and reads their
 * pixels back. Bitmaps, brushes and device contexts are heap objects whose addresses serve as
 * handles; each is entered in a list when made, and later calls look it up there before using it.
 * Icons live in a map instead. To read an icon's pixels, a caller passes the bitmaps from
 * GetIconInfo to GetDIBits with a live context, then deletes them.
 */
#include "platform/win32/gdi.h"

#include "platform/win32/resourcetable.h"
#include "platform/win32/windowobject.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

struct HBITMAP__ {
    int width;
    int height;
    int bitsPerPixel;          // 1 for masks, 32 for colour bitmaps
    std::vector<DWORD> pixels; // top-down, 0xAARRGGBB (masks: 0x000000 or 0xFFFFFF)
};

struct HBRUSH__ {
    COLORREF colour;
};

// Carries no drawing state; a context matters only by being present in gContexts, which GetDIBits
// checks.
struct HDC__ {
    int unused;
};

namespace {

// Not recursive: FindBitmap and FindBrush expect the caller to hold it, while Track takes it
// itself and must be called without it.
std::mutex gLock;
std::vector<HBITMAP__*> gBitmaps;
std::vector<HBRUSH__*> gBrushes;
std::vector<HDC__*> gContexts;
// Icons are shared: one handle per resource for the whole run.
std::map<WORD, HICON__> gIcons;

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

// The pointer is only compared, not followed, so a handle of another kind gives null instead of
// being read as a bitmap.
HBITMAP__* FindBitmap(HGDIOBJ object) {
    auto* bitmap = static_cast<HBITMAP__*>(object);
    return std::find(gBitmaps.begin(), gBitmaps.end(), bitmap) != gBitmaps.end() ? bitmap : nullptr;
}

HBRUSH__* FindBrush(HGDIOBJ object) {
    auto* brush = static_cast<HBRUSH__*>(object);
    return std::find(gBrushes.begin(), gBrushes.end(), brush) != gBrushes.end() ? brush : nullptr;
}

// Copies the pixels, so deleting the bitmap leaves the shared resource picture alone.
HBITMAP__* MakeColourBitmap(const ResourcePicture& picture) {
    return new HBITMAP__{
        picture.width, picture.height, 32,
        std::vector<DWORD>(picture.pixels,
                           picture.pixels + static_cast<size_t>(picture.width) * picture.height)};
}

// The AND mask of an icon: black where the picture shows, white where it is see-through.
HBITMAP__* MakeIconMask(const ResourcePicture& picture) {
    auto* mask = new HBITMAP__{picture.width, picture.height, 1, {}};
    mask->pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
    // Alpha is cut at half: 0x80 and above counts as solid, 0x7F as see-through.
    for (int i = 0; i < picture.width * picture.height; ++i)
        mask->pixels.push_back((picture.pixels[i] >> 24) >= 0x80 ? 0x000000 : 0xFFFFFF);
    return mask;
}

const ResourcePicture* FindPicture(ResourcePictureKind kind, LPCSTR name) {
    return IS_INTRESOURCE(name) ? Resources_FindPicture(kind, LOWORD(name)) : nullptr;
}

// AND mask on top (white = transparent), XOR mask below (white where the cursor is white).
HBITMAP__* MakeArrowMask() {
    auto* mask = new HBITMAP__{kCursorSize, kCursorSize * 2, 1,
                               std::vector<DWORD>(kCursorSize * kCursorSize * 2, 0)};
    for (int y = 0; y < kCursorSize; ++y)
        for (int x = 0; x < kCursorSize; ++x) {
            // Rows of kArrow differ in length and cover only part of the square, so cells outside
            // them stay blank, which means transparent.
            char c = ' ';
            if (y < static_cast<int>(sizeof(kArrow) / sizeof(kArrow[0])) &&
                x < static_cast<int>(std::strlen(kArrow[y])))
                c = kArrow[y][x];
            const bool opaque = c == 'X' || c == '.';
            // Drawing ANDs the screen with the first mask, then XORs the second: the outline is 0
            // and 0, the fill 0 and white, the rest white and 0, which keeps the screen. For x 1,
            // y 2 the two cells are 2*32+1 = 65 and 34*32+1 = 1089.
            mask->pixels[y * kCursorSize + x] = opaque ? 0x000000 : 0xFFFFFF;
            mask->pixels[(y + kCursorSize) * kCursorSize + x] = c == '.' ? 0xFFFFFF : 0x000000;
        }
    return mask;
}

} // namespace

// Loading the same number again returns the same handle, as emplace keeps an entry that exists.
// DeleteObject doesn't know icon handles and answers FALSE.
HICON LoadIconA(HINSTANCE /*hInstance*/, LPCSTR lpIconName) {
    const ResourcePicture* picture = FindPicture(kResourceIcon, lpIconName);
    if (!picture) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gLock);
    // Map entries stay where they are: the handle is the entry.
    return &gIcons.emplace(LOWORD(lpIconName), HICON__{-1, nullptr, picture}).first->second;
}

// Unlike icons, each successful call makes a new bitmap, which the caller frees with DeleteObject.
HBITMAP LoadBitmapA(HINSTANCE /*hInstance*/, LPCSTR lpBitmapName) {
    const ResourcePicture* picture = FindPicture(kResourceBitmap, lpBitmapName);
    if (!picture) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Track(MakeColourBitmap(*picture));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* brush = new HBRUSH__{color & 0x00FFFFFF};
    std::lock_guard<std::mutex> hold(gLock);
    gBrushes.push_back(brush);
    return brush;
}

bool Gdi_BrushColour(HBRUSH brush, DWORD* colour) {
    std::lock_guard<std::mutex> hold(gLock);
    HBRUSH__* found = FindBrush(brush);
    if (found && colour)
        *colour = found->colour;
    return found != nullptr;
}

// Each successful call creates new bitmaps that the caller has to release with DeleteObject. The
// lock isn't held here, because Track takes it.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
    if (!hIcon || !piconinfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hIcon->picture) {
        const ResourcePicture& picture = *hIcon->picture;
        piconinfo->fIcon = TRUE;
        piconinfo->xHotspot = static_cast<DWORD>(picture.width / 2);
        piconinfo->yHotspot = static_cast<DWORD>(picture.height / 2);
        piconinfo->hbmMask = Track(MakeIconMask(picture));
        piconinfo->hbmColor = Track(MakeColourBitmap(picture));
        return TRUE;
    }
    // Every system cursor of the layer is drawn as the arrow.
    piconinfo->fIcon = FALSE;
    piconinfo->xHotspot = 0;
    piconinfo->yHotspot = 0;
    piconinfo->hbmMask = Track(MakeArrowMask());
    piconinfo->hbmColor = nullptr;
    return TRUE;
}

// Finds the kind of object by searching the brushes, then the bitmaps. Returns the bytes written,
// or 0 for an unknown handle or too small a buffer.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    std::lock_guard<std::mutex> hold(gLock);
    if (!pv)
        return 0;
    if (HBRUSH__* brush = FindBrush(h)) {
        if (c < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        const LOGBRUSH info = {BS_SOLID, brush->colour, 0};
        std::memcpy(pv, &info, sizeof(info));
        return static_cast<int>(sizeof(info));
    }
    HBITMAP__* bitmap = FindBitmap(h);
    if (!bitmap || c < static_cast<int>(sizeof(BITMAP)))
        return 0;
    // Starts zeroed, so bmBits stays null and the pixels have to come from GetDIBits. For the row
    // size, a 1-bit width of 20 gives (35 / 16) * 2 = 4 bytes, a 32-bit one 80.
    BITMAP info = {};
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    // Rows are word-aligned.
    info.bmWidthBytes =
        bitmap->bitsPerPixel == 1 ? ((bitmap->width + 15) / 16) * 2 : bitmap->width * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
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
    // Without a buffer this is a query: the header is filled in and no pixels move. Its positive
    // biHeight asks for bottom-up rows if passed back unchanged.
    if (!lpvBits) {
        header.biWidth = bitmap->width;
        header.biHeight = bitmap->height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(bitmap->width * bitmap->height * 4);
        return bitmap->height;
    }
    // No conversion is done, so the request must match the stored layout; masks also hold one
    // DWORD per pixel and are copied the same way.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth != bitmap->width)
        return 0;
    const bool bottomUp = header.biHeight > 0;
    const UINT rows = static_cast<UINT>(bitmap->height);
    if (start >= rows)
        return 0;
    // start is below rows here, so the subtraction can't wrap: 32 rows, start 30 and cLines 5 give
    // 2 lines.
    const UINT lines = std::min(cLines, rows - start);
    DWORD* out = static_cast<DWORD*>(lpvBits);
    for (UINT line = 0; line < lines; ++line) {
        // Scan line numbers count from the bottom for a bottom-up request.
        const UINT scan = start + line;
        // In a 32-row bitmap, bottom-up scan 0 reads stored row 31. Output begins at the start of
        // the buffer, whatever start is.
        const UINT sourceRow = bottomUp ? rows - 1 - scan : scan;
        std::memcpy(out + static_cast<size_t>(line) * bitmap->width,
                    bitmap->pixels.data() + static_cast<size_t>(sourceRow) * bitmap->width,
                    static_cast<size_t>(bitmap->width) * sizeof(DWORD));
    }
    return static_cast<int>(lines);
}

BOOL DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> hold(gLock);
    // Unlisting and freeing happen under one lock, so other calls can't find a brush that is
    // already gone.
    if (HBRUSH__* brush = FindBrush(ho)) {
        gBrushes.erase(std::find(gBrushes.begin(), gBrushes.end(), brush));
        delete brush;
        return TRUE;
    }
    HBITMAP__* bitmap = FindBitmap(ho);
    if (!bitmap)
        return FALSE;
    gBitmaps.erase(std::find(gBitmaps.begin(), gBitmaps.end(), bitmap));
    delete bitmap;
    return TRUE;
}
