/*
 * Answers a DirectX version query with fixed values through a few COM objects. A caller enters COM
 * on its thread, creates the provider, calls Initialize on it, and walks from the root container
 * to the system information, whose GetProp fills a VARIANT. Objects are handed out with one
 * reference, which the caller must release. Strings in a VARIANT are heap copies that VariantClear
 * frees.
 */
#include "platform/d3d8/dxdiag.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>

const CLSID CLSID_DxDiagProvider = {
    0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const IID IID_IDxDiagProvider = {
    0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};

namespace {

thread_local int tComDepth = 0;

bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// A plain malloc copy, without the length prefix of a system BSTR, so it must be freed with free,
// as VariantClear does. Null when memory runs out.
BSTR CopyBstr(const WCHAR* text) {
    size_t length = std::wcslen(text);
    BSTR copy = static_cast<BSTR>(std::malloc((length + 1) * sizeof(WCHAR)));
    if (copy)
        std::wmemcpy(copy, text, length + 1);
    return copy;
}

// The reference count every object of the provider keeps; it goes with its last reference.
template <class Interface>
class TRefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        // The result of the atomic decrement is kept, not read again, so just one thread can see
        // zero, and no member is touched after the delete.
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> references{1};
};

HRESULT ReportCount(DWORD* count, DWORD value) {
    if (!count)
        return E_POINTER;
    *count = value;
    return S_OK;
}

// The one container below the root: the system information of the layer.
class CSystemInfoContainer final : public TRefCounted<IDxDiagContainer> {
public:
    HRESULT GetNumberOfChildContainers(DWORD* pdwCount) override {
        return ReportCount(pdwCount, 0);
    }
    HRESULT GetChildContainer(LPCWSTR, IDxDiagContainer** ppInstance) override {
        // Cleared on failure too, so the caller is not left with a stale pointer.
        if (ppInstance)
            *ppInstance = nullptr;
        return E_INVALIDARG;
    }
    // Must equal the number of names GetProp knows below.
    HRESULT GetNumberOfProps(DWORD* pdwCount) override { return ReportCount(pdwCount, 4); }
    HRESULT GetProp(LPCWSTR name, VARIANT* value) override {
        if (!name || !value)
            return E_POINTER;
        // Overwrites the old content without freeing it; a caller reusing a VARIANT that holds a
        // string must clear it first.
        VariantInit(value);
        if (std::wcscmp(name, L"dwDirectXVersionMajor") == 0) {
            value->vt = VT_UI4;
            value->ulVal = 8;
        } else if (std::wcscmp(name, L"dwDirectXVersionMinor") == 0) {
            value->vt = VT_UI4;
            value->ulVal = 1;
        } else if (std::wcscmp(name, L"szDirectXVersionLetter") == 0) {
            value->vt = VT_BSTR;
            value->bstrVal = CopyBstr(L" ");
        } else if (std::wcscmp(name, L"szDirectXVersionEnglish") == 0) {
            value->vt = VT_BSTR;
            value->bstrVal = CopyBstr(L"8.1");
        } else {
            return E_INVALIDARG;
        }
        // A failed copy must not be passed off as a string, so the type goes back to empty before
        // the error is returned.
        if (value->vt == VT_BSTR && !value->bstrVal) {
            value->vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
};

class CRootContainer final : public TRefCounted<IDxDiagContainer> {
public:
    HRESULT GetNumberOfChildContainers(DWORD* pdwCount) override {
        return ReportCount(pdwCount, 1);
    }
    HRESULT GetChildContainer(LPCWSTR name, IDxDiagContainer** ppInstance) override {
        if (!name || !ppInstance)
            return E_POINTER;
        *ppInstance = nullptr;
        if (std::wcscmp(name, L"DxDiag_SystemInfo") != 0)
            return E_INVALIDARG;
        *ppInstance = new CSystemInfoContainer;
        return S_OK;
    }
    HRESULT GetNumberOfProps(DWORD* pdwCount) override { return ReportCount(pdwCount, 0); }
    HRESULT GetProp(LPCWSTR, VARIANT* value) override {
        if (value)
            VariantInit(value);
        return E_INVALIDARG;
    }
};

class CDxDiagProvider final : public TRefCounted<IDxDiagProvider> {
public:
    HRESULT Initialize(DXDIAG_INIT_PARAMS* params) override {
        // The size must match exactly; on a mismatch the flag is not set and GetRootContainer
        // keeps refusing.
        if (!params || params->dwSize != sizeof(DXDIAG_INIT_PARAMS))
            return E_INVALIDARG;
        initialized = true;
        return S_OK;
    }
    HRESULT GetRootContainer(IDxDiagContainer** ppInstance) override {
        if (!ppInstance)
            return E_POINTER;
        *ppInstance = nullptr;
        if (!initialized)
            return CO_E_NOTINITIALIZED;
        *ppInstance = new CRootContainer;
        return S_OK;
    }

private:
    bool initialized = false;
};

} // namespace

HRESULT CoInitialize(LPVOID) {
    // The test sees the count before this call: 0 gives S_OK and leaves 1, and the next call gives
    // S_FALSE.
    return tComDepth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // An unmatched call is ignored; a negative count would slip past the zero tests in
    // CoInitialize and CoCreateInstance.
    if (tComDepth > 0)
        --tComDepth;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The out pointer is already null here, so it stays null on each failure from this point on.
    if (tComDepth == 0)
        return CO_E_NOTINITIALIZED;
    if (!SameGuid(rclsid, CLSID_DxDiagProvider) || !(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (pUnkOuter)
        return ((HRESULT)0x80040110L); // CLASS_E_NOAGGREGATION
    if (!SameGuid(riid, IID_IDxDiagProvider))
        return E_NOINTERFACE;
    *ppv = static_cast<IDxDiagProvider*>(new CDxDiagProvider);
    return S_OK;
}

void VariantInit(VARIANT* pvarg) {
    if (!pvarg)
        return;
    pvarg->vt = VT_EMPTY;
    pvarg->ulVal = 0;
    // Shares its storage with ulVal but may be wider, so both are written to clear the whole
    // value.
    pvarg->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* pvarg) {
    if (!pvarg)
        return E_INVALIDARG;
    // Only a string owns memory. The reset below makes a second call harmless, as the type is then
    // empty.
    if (pvarg->vt == VT_BSTR)
        std::free(pvarg->bstrVal);
    VariantInit(pvarg);
    return S_OK;
}
