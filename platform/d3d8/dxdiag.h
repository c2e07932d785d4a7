// COM start-up and the DxDiag provider, as the DirectX version check asks them. Declared
// from the platform's documented behaviour; implemented in platform/d3d8/dxdiag.cpp.
//
// The only class CoCreateInstance knows is the DxDiag provider. Its system information
// describes the layer itself: DirectX 8.1 (major 8, minor 1, letter " "), the level of
// the Direct3D 8, DirectSound 8 and DirectInput 8 it implements.
#pragma once

#include "platform/base/com.h"
#include "platform/base/win32.h"

#include <cstdint>

typedef GUID IID;
typedef wchar_t WCHAR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* BSTR;
typedef uint16_t VARTYPE;

#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)

// Per thread, counted: S_OK the first time, S_FALSE when COM was already entered.
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv);

#define VT_EMPTY 0
#define VT_BSTR 8
#define VT_BOOL 11
#define VT_UI4 19

struct VARIANT {
    VARTYPE vt;
    union {
        ULONG ulVal;
        BSTR bstrVal;
        int16_t boolVal;
    };
};

void VariantInit(VARIANT* pvarg);
HRESULT VariantClear(VARIANT* pvarg);

extern const CLSID CLSID_DxDiagProvider;
extern const IID IID_IDxDiagProvider;

#define DXDIAG_DX9_SDK_VERSION 111

struct DXDIAG_INIT_PARAMS {
    DWORD dwSize;
    DWORD dwDxDiagHeaderVersion;
    BOOL bAllowWHQLChecks;
    LPVOID pReserved;
};

struct IDxDiagContainer : IUnknown {
    virtual HRESULT GetNumberOfChildContainers(DWORD* pdwCount) = 0;
    virtual HRESULT GetChildContainer(LPCWSTR pwszContainer, IDxDiagContainer** ppInstance) = 0;
    virtual HRESULT GetNumberOfProps(DWORD* pdwCount) = 0;
    // E_INVALIDARG for a property the container does not hold.
    virtual HRESULT GetProp(LPCWSTR pwszPropName, VARIANT* pvarProp) = 0;
};

struct IDxDiagProvider : IUnknown {
    virtual HRESULT Initialize(DXDIAG_INIT_PARAMS* pParams) = 0;
    // CO_E_NOTINITIALIZED before Initialize.
    virtual HRESULT GetRootContainer(IDxDiagContainer** ppInstance) = 0;
};
