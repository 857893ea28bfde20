#pragma once
// COM for the calling thread, owned interface pointers, and the few ole32 and oleaut32 calls
// this program makes (shell links, the desktop's shell view). Neither DLL is linked
// (system_library_win.h): their functions are taken from the system folder when first needed.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <oleauto.h>

#include "support/system_library_win.h"

namespace vl {

inline HRESULT initialize_com() {
    static const auto initialize =
        system_function<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    return initialize != nullptr ? initialize(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
}

inline void uninitialize_com() {
    static const auto uninitialize =
        system_function<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (uninitialize != nullptr) uninitialize();
}

// CoCreateInstance with the given context (CLSCTX_INPROC_SERVER, CLSCTX_LOCAL_SERVER ...).
inline HRESULT create_instance(REFCLSID type, DWORD context, REFIID interface_id, void** object) {
    static const auto create =
        system_function<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    if (create == nullptr) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return create(type, nullptr, context, interface_id, object);
}

inline HRESULT create_in_process(REFCLSID type, REFIID interface_id, void** object) {
    return create_instance(type, CLSCTX_INPROC_SERVER, interface_id, object);
}

// A BSTR of the text, or null (also when oleaut32 is missing); free it with free_bstr.
inline BSTR make_bstr(const wchar_t* text) {
    static const auto alloc =
        system_function<decltype(&SysAllocString)>(L"oleaut32.dll", "SysAllocString");
    return alloc != nullptr ? alloc(text) : nullptr;
}

inline void free_bstr(BSTR text) {
    static const auto release =
        system_function<decltype(&SysFreeString)>(L"oleaut32.dll", "SysFreeString");
    if (release != nullptr && text != nullptr) release(text);
}

// COM for the calling thread while in scope; a thread that already chose another apartment
// model keeps it.
class ComScope {
public:
    ComScope() : result_(initialize_com()) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) uninitialize_com();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }
    // For calls that hand back an interface through an out-parameter; what was held is released.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    T** put_typed() {
        reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

}  // namespace vl
