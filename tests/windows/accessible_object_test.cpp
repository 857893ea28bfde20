// The accessible object the window hands a screen reader: one per window, made at the first
// WM_GETOBJECT and handed out again at every later one, with the window's current name.
#include <windows.h>
// After windows.h, which they need.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <psapi.h>

#include <cstddef>
#include <string>

#include "support/text_win.h"
#include "ui/accessible_names_win.h"

namespace {

LRESULT CALLBACK answering_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_GETOBJECT) {
        if (const auto answer = vl::answer_get_object(window, wparam, lparam)) return *answer;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A top-level window of the test's own that answers WM_GETOBJECT as the main window does.
class AnsweringWindow {
public:
    AnsweringWindow() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = answering_proc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"VelmoranthAccessibleObjectTest";
        RegisterClassExW(&window_class);
        window_ = CreateWindowExW(0, window_class.lpszClassName, L"Velmoranth", WS_OVERLAPPED, 0, 0,
                                  200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
    }
    ~AnsweringWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    AnsweringWindow(const AnsweringWindow&) = delete;
    AnsweringWindow& operator=(const AnsweringWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

// COM for the test's thread, as a reader has it.
class Apartment {
public:
    Apartment() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~Apartment() {
        if (ok_) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool ok_;
};

// One question as a reader asks it: WM_GETOBJECT, then the answer claimed. Null when there was
// no object of ours.
IAccessible* ask(HWND window) {
    const LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0,
                                        static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)));
    if (answer <= 0) return nullptr;
    IAccessible* object = nullptr;
    if (FAILED(
            ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

std::string name_of(IAccessible* object) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string text;
    if (object->get_accName(self, &name) == S_OK && name != nullptr) text = vl::narrow(name);
    SysFreeString(name);
    return text;
}

// The memory the process holds privately, in bytes: the commit charge, which Windows gives as
// PagefileUsage (and again as PrivateUsage, which Wine leaves 0).
SIZE_T private_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

// The same question answered with one system object made by the test: what handing an object
// over costs the process by itself (Wine's marshalling keeps about 2 KB a question in-process).
std::size_t growth_of_system_answers(HWND window, int times) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))))
        return 0;
    const auto round_trip = [&] {
        const LRESULT answer = LresultFromObject(__uuidof(IAccessible), 0, standard);
        IAccessible* object = nullptr;
        if (answer > 0 && SUCCEEDED(ObjectFromLresult(answer, __uuidof(IAccessible), 0,
                                                      reinterpret_cast<void**>(&object))))
            object->Release();
    };
    for (int i = 0; i < 1'000; ++i) round_trip();
    const SIZE_T before = private_bytes();
    for (int i = 0; i < times; ++i) round_trip();
    const SIZE_T after = private_bytes();
    standard->Release();
    return after > before ? after - before : 0;
}

// Many questions, as a reader that asks at every focus change and poll puts them: each answer
// is the window's one object and reads the window's name, and the process holds no more
// memory afterwards than the system's own handing over of an object costs (1 MB over 20,000
// questions is 50 bytes a question: an object made and kept per question passes it).
TEST(AccessibleObject, OneObjectPerWindowAnswersEveryQuestionAndMemoryStaysFlat) {
    constexpr int questions = 20'000;
    Apartment apartment;
    AnsweringWindow window;
    ASSERT_NE(window.get(), nullptr);
    vl::set_accessible_name(window.get(), "Velmoranth — Kurulum");

    IAccessible* first = ask(window.get());
    ASSERT_NE(first, nullptr);
    const auto ask_many = [&](int times) {
        for (int i = 0; i < times; ++i) {
            IAccessible* object = ask(window.get());
            if (object == nullptr) {
                ADD_FAILURE() << "question " << i << " got no object";
                return;
            }
            const bool same = object == first;
            const std::string name = name_of(object);
            object->Release();
            if (!same || name != "Velmoranth — Kurulum") {
                ADD_FAILURE() << "question " << i << (same ? "" : ": another object") << ", name \""
                              << name << "\"";
                return;
            }
        }
    };
    ask_many(1'000);  // what the first questions make once (COM's marshalling) is made now
    if (HasFailure()) return;
    const SIZE_T before = private_bytes();
    ASSERT_NE(before, 0u);
    ask_many(questions);
    if (HasFailure()) return;
    const SIZE_T after = private_bytes();
    const std::size_t system_cost = growth_of_system_answers(window.get(), questions);
    EXPECT_LT(after, before + system_cost + 1'000'000)
        << "before " << before << ", after " << after << ", the system's own cost " << system_cost;

    // A new name is read from the same object, and an empty one leaves the system's own.
    vl::set_accessible_name(window.get(), "Velmoranth — PIN belirleyin");
    IAccessible* renamed = ask(window.get());
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed, first);
    EXPECT_EQ(name_of(renamed), "Velmoranth — PIN belirleyin");
    renamed->Release();
    vl::set_accessible_name(window.get(), "");
    EXPECT_EQ(ask(window.get()), nullptr);
    first->Release();
}

}  // namespace
