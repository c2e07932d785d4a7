// The pixel formats the graphics code knows: bits per pixel and, for the plain RGB
// formats, the width and position of each field. Every pixel conversion (bitmap
// resampling, texture and surface fills, the screen capture) goes through A8R8G8B8
// with this table.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

struct PixelFormatInfo {
    D3DFORMAT format;
    uint32_t bitsPerPixel; // 0 where the table gives none
    uint32_t alphaBits, redBits, greenBits, blueBits;
    uint32_t alphaShift, redShift, greenShift, blueShift;
    char name[32]; // the format name without "D3DFMT_"
};

constexpr uint32_t kPixelFormatCount = 40;
extern const PixelFormatInfo gPixelFormats[kPixelFormatCount];

// The formats the current device accepts as textures, in table order.
struct SupportedFormats {
    uint32_t count;
    D3DFORMAT formats[64];
};
extern SupportedFormats gSupportedFormats;

// Below this much texture memory (measured after the last device restore) source
// images get formats with half the channel widths.
constexpr uint32_t kSmallCardTextureMemory = 3000000;

const PixelFormatInfo* PixelFormat_Find(D3DFORMAT format);
// The row's name, or "unknown".
const char* PixelFormat_GetName(D3DFORMAT format);

// Fills gSupportedFormats with every table row that `accepts` says yes to, in table
// order (the device asks for a 32 x 32 managed texture of one level in that format).
void PixelFormat_ProbeWith(bool (*accepts)(D3DFORMAT format));
// The probe over the current device (gD3DDevice); the device framework runs it right
// after it creates the device. Without a device nothing is supported.
void PixelFormat_ProbeSupported();

// The supported format whose field widths are nearest the wanted format's (alpha
// counts twice); the earlier format wins a tie; UNKNOWN with nothing supported.
D3DFORMAT PixelFormat_Closest(D3DFORMAT wanted);
// As PixelFormat_Closest, with the wanted widths halved on a card with less than
// kSmallCardTextureMemory bytes of texture memory.
D3DFORMAT PixelFormat_ClosestForSource(D3DFORMAT wanted);

// A8R8G8B8 into the row's layout: the top bits of each channel. A null row gives 0.
uint32_t PixelFormat_Pack(uint32_t argb, const PixelFormatInfo* row);
// The row's layout to A8R8G8B8: each field fills the top of its channel byte (low bits
// 0); a row without alpha gives alpha 0xFF. A null row gives 0xFF000000.
uint32_t PixelFormat_Unpack(uint32_t pixel, const PixelFormatInfo* row);
