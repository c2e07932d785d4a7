// A Direct3D 8 device without OpenGL for headless tests of code that draws. It keeps the
// same state shadow, reference counts, scene rules and test controls (platform/d3d8test.h)
// as the OpenGL device, holds its back buffer in memory (Clear fills it, CopyRects reads
// it), and records every call as one line of text, for example "SetRenderState(137, 0)"
// or "Clear(0, 3, 0xffed9d54, 1, 0)". Draws are recorded, not rasterised.
#pragma once

#include "platform/d3d8.h"

#include <string>
#include <vector>

class ID3D8Recorder {
public:
    virtual const std::vector<std::string>& Calls() const = 0;
    virtual void ClearCalls() = 0;
    // The image of the last SetCursorProperties, row by row.
    virtual const std::vector<DWORD>& CursorPixels() const = 0;

protected:
    ~ID3D8Recorder() = default;
};

// A device with one reference; it holds a reference on owner when one is given. The
// parameters are completed as CreateDevice completes them (a window of 0 x 0 gets 800 x 600).
IDirect3DDevice8* D3D8Record_CreateDevice(IDirect3D8* owner, D3DPRESENT_PARAMETERS* parameters);
// The recorder of a recording device, NULL for any other device.
ID3D8Recorder* D3D8Record_Recorder(IDirect3DDevice8* device);
