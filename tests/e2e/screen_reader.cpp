/*
 * Reads windows of another program through MSAA, the way a screen reader does: a window's name and
 * disabled state, where the focus is, and which windows announced a new name. The two readers each
 * fetch the window's client object, query it and release it again. The name watcher's hook
 * callback appends to one list shared by the whole process, which waiting searches and clearing
 * empties.
 */
#include "e2e/screen_reader.h"

// After windows.h, which they need.
#include <oleacc.h>

#include <thread>

#include "support/text_win.h"

namespace vltest {

namespace {

VARIANT self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

IAccessible* client_object(HWND window) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object)))) {
        return nullptr;
    }
    return object;
}

// The windows whose client object the hook saw renamed, in order.
std::vector<HWND>& seen_changes() {
    static std::vector<HWND> seen;
    return seen;
}

// Out-of-context events arrive through the message loop of the thread that set the hook, so
// nothing is recorded until that thread pumps messages.
void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                       DWORD) {
    if (event == EVENT_OBJECT_NAMECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF) {
        seen_changes().push_back(window);
    }
}

}  // namespace

ComApartment::ComApartment()
    : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

// S_FALSE (COM already initialized on this thread) counts as success and needs its own
// CoUninitialize; a failed call must not be balanced.
ComApartment::~ComApartment() {
    if (initialized_) CoUninitialize();
}

std::optional<AccessibleReading> read_accessible(HWND window) {
    IAccessible* object = client_object(window);
    if (object == nullptr) return std::nullopt;
    AccessibleReading reading;
    BSTR name = nullptr;
    // S_OK exactly: S_FALSE also passes SUCCEEDED but means there is no name.
    if (object->get_accName(self(), &name) == S_OK && name != nullptr) {
        reading.name = vl::narrow(name);
    }
    SysFreeString(name);
    VARIANT state;
    VariantInit(&state);
    if (SUCCEEDED(object->get_accState(self(), &state)) && state.vt == VT_I4) {
        reading.unavailable = (state.lVal & STATE_SYSTEM_UNAVAILABLE) != 0;
    }
    VariantClear(&state);
    object->Release();
    return reading;
}

// nullopt means the focus could not be determined; a contained nullptr means the object reports no
// focus.
std::optional<HWND> accessible_focus(HWND main) {
    IAccessible* object = client_object(main);
    if (object == nullptr) return std::nullopt;
    VARIANT focus;
    VariantInit(&focus);
    std::optional<HWND> answer;
    if (SUCCEEDED(object->get_accFocus(&focus))) {
        if (focus.vt == VT_EMPTY) {
            answer = nullptr;
        } else if (focus.vt == VT_I4 && focus.lVal == CHILDID_SELF) {
            answer = main;
        } else if (focus.vt == VT_DISPATCH && focus.pdispVal != nullptr) {
            IAccessible* focused = nullptr;
            HWND window = nullptr;
            if (SUCCEEDED(focus.pdispVal->QueryInterface(__uuidof(IAccessible),
                                                         reinterpret_cast<void**>(&focused))) &&
                SUCCEEDED(WindowFromAccessibleObject(focused, &window))) {
                answer = window;
            }
            if (focused != nullptr) focused->Release();
        }
    }
    // Releases the IDispatch held in the variant; the pointer from QueryInterface is a separate
    // reference, released above.
    VariantClear(&focus);
    object->Release();
    return answer;
}

NameChanges::NameChanges(DWORD pid) {
    // The list is shared, so a new watcher also discards what an earlier one had seen.
    seen_changes().clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, on_event,
                            pid, 0, WINEVENT_OUTOFCONTEXT);
}

NameChanges::~NameChanges() {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
}

// Matches stay in the list: a change recorded before the call returns true at once, even with a
// zero timeout.
bool NameChanges::wait_for(HWND window, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        for (HWND seen : seen_changes()) {
            if (seen == window) return true;
        }
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

void NameChanges::clear() {
    // Pumped first, so that changes still queued are dropped too instead of satisfying a later
    // wait.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    seen_changes().clear();
}

}  // namespace vltest
