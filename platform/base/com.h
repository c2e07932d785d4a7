// The COM basics the DirectX interfaces of the layer share: GUIDs and the reference-
// counted IUnknown. Declared once here, from the platform's documented behaviour.
#pragma once

#include "platform/base/win32.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef const GUID* LPCGUID;
typedef GUID* LPGUID;
typedef const GUID& REFGUID;
typedef const GUID& REFIID;
typedef GUID CLSID;
typedef const GUID& REFCLSID;

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Reference counting only: nothing in the game asks an object for another interface.
struct IUnknown {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
