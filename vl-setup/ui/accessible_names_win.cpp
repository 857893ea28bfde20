#include "ui/accessible_names_win.h"

// After windows.h, which they need.
#include <oleacc.h>

#include <algorithm>
#include <new>
#include <vector>

#include "support/com_win.h"
#include "support/system_library_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

class NamedAccessible;

// A window given a name of ours; child controls also keep the procedure they had. The window's
// accessible object is made at the first WM_GETOBJECT and answers every later one: a new
// object per question would pile up unclaimed in a reader that asks often.
struct NamedWindow {
    HWND window = nullptr;
    std::wstring name;
    WNDPROC original = nullptr;
    NamedAccessible* object = nullptr;  // one reference, held for the life of the process
};

// Touched on the window thread only, where WM_GETOBJECT arrives.
std::vector<NamedWindow>& named_windows() {
    static std::vector<NamedWindow> windows;
    return windows;
}

// Null for a window that was never named. The pointer holds only until the next entry is added,
// since the vector may then move its storage.
NamedWindow* find_named(HWND window) {
    auto& windows = named_windows();
    const auto found = std::ranges::find(windows, window, &NamedWindow::window);
    return found != windows.end() ? &*found : nullptr;
}

// Other child ids mean parts within the object, and questions about those go to the system's
// object.
bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's object for a window, with our name for the object itself.
class NamedAccessible final : public IAccessible {
public:
    // Takes a reference of its own on inner, which the destructor gives back; the caller keeps the
    // one it had.
    NamedAccessible(IAccessible* inner, std::wstring name) : inner_(inner), name_(std::move(name)) {
        inner_->AddRef();
    }
    // A copy would release inner_ a second time for a single AddRef.
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    // IUnknown. The object's other faces that readers ask for (its window, its children) are
    // the system object's own; marshalling stays the standard kind, for this object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
            IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(id, __uuidof(IOleWindow)) || IsEqualIID(id, __uuidof(IEnumVARIANT)) ||
            IsEqualIID(id, __uuidof(IServiceProvider))) {
            // The inner object counts this reference on itself, so references_ stays as it is.
            return inner_->QueryInterface(id, object);
        }
        // IMarshal ends here too. Passing that request to inner_ could marshal the system's object
        // in place of this one, and a reader in another process would then miss our name.
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because no member may be read after the delete.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return inner_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return inner_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument_error) override {
        return inner_->Invoke(member, id, locale, flags, params, result, exception, argument_error);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!is_self(child)) return inner_->get_accName(child, name);
        if (name == nullptr) return E_POINTER;
        *name = make_bstr(name_.c_str());
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // The window's name changed; readers that hold the object read the new one (on the window
    // thread, where the object is called, like every other call here).
    void rename(std::wstring name) { name_ = std::move(name); }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return inner_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return inner_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return inner_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return inner_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return inner_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return inner_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return inner_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return inner_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return inner_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return inner_->get_accFocus(focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return inner_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return inner_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return inner_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return inner_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return inner_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner_->put_accValue(child, value);
    }

private:
    // Private, so the object can live only on the heap and ends through Release.
    ~NamedAccessible() { inner_->Release(); }

    IAccessible* inner_;
    std::wstring name_;
    // The first reference belongs to the creator, named_client_object, which gives it up once the
    // answer is made.
    LONG references_ = 1;
};

// The window's named client object, made once; null when the system's object cannot be made
// (oleacc missing), so the default handling applies.
NamedAccessible* object_of(NamedWindow& named) {
    if (named.object != nullptr) return named.object;
    static const auto create_standard = system_function<decltype(&CreateStdAccessibleObject)>(
        L"oleacc.dll", "CreateStdAccessibleObject");
    if (create_standard == nullptr) return nullptr;
    ComPtr<IAccessible> standard;
    if (FAILED(
            create_standard(named.window, OBJID_CLIENT, __uuidof(IAccessible), standard.put()))) {
        return nullptr;
    }
    named.object = new (std::nothrow) NamedAccessible(standard.get(), named.name);
    return named.object;
}

// The named client object handed over as WM_GETOBJECT's answer; nullopt where the default
// handling applies.
std::optional<LRESULT> named_client_object(NamedWindow& named, WPARAM wparam) {
    static const auto result_from_object =
        system_function<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
    // Handing an object to another process needs COM on this thread; it stays for the process.
    static const bool com = SUCCEEDED(initialize_com());
    if (result_from_object == nullptr || !com) return std::nullopt;
    NamedAccessible* object = object_of(named);
    if (object == nullptr) return std::nullopt;
    // The answer holds a reference of its own, which the reader's claim takes over.
    const LRESULT answer = result_from_object(__uuidof(IAccessible), wparam, object);
    if (FAILED(static_cast<HRESULT>(answer))) return std::nullopt;
    return answer;
}

std::optional<LRESULT> answer_for(HWND window, WPARAM wparam, LPARAM lparam) {
    // The object id arrives as a 32-bit value in lParam.
    if (static_cast<LONG>(static_cast<DWORD>(lparam)) != OBJID_CLIENT) return std::nullopt;
    NamedWindow* named = find_named(window);
    if (named == nullptr || named->name.empty()) return std::nullopt;
    return named_client_object(*named, wparam);
}

LRESULT CALLBACK named_control_proc(HWND control, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept {
    const NamedWindow* named = find_named(control);
    if (message == WM_GETOBJECT) {
        // Without an answer of ours the message goes on to the control's own procedure like any
        // other.
        if (const auto answer = answer_for(control, wparam, lparam)) return *answer;
    }
    // The control works only if its own procedure still gets its messages. CallWindowProcW is
    // needed because the value SetWindowLongPtrW returned may be a special handle and not a plain
    // function address.
    return named != nullptr && named->original != nullptr
               ? CallWindowProcW(named->original, control, message, wparam, lparam)
               : DefWindowProcW(control, message, wparam, lparam);
}

}  // namespace

void set_accessible_name(HWND window, const std::string& name) {
    NamedWindow* named = find_named(window);
    if (named == nullptr) {
        named_windows().push_back(NamedWindow{window, {}, nullptr});
        named = &named_windows().back();
        if (GetParent(window) != nullptr) {
            named->original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&named_control_proc)));
        }
    }
    std::wstring wide = widen(name);
    if (wide == named->name) return;
    named->name = std::move(wide);
    if (named->object != nullptr) named->object->rename(named->name);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

std::optional<LRESULT> answer_get_object(HWND window, WPARAM wparam, LPARAM lparam) {
    return answer_for(window, wparam, lparam);
}

// Raises the event alone and touches no entry, so the control must already hold its new text when
// this is called.
void announce_text(HWND control) {
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace vl
