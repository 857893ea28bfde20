#include "app/first_window_win.h"

#include <optional>
#include <system_error>
#include <thread>

#include "app/probes_win.h"
#include "support/process_arguments_win.h"
#include "ui/gdiplus_win.h"
#include "ui/main_window_win.h"
#include "ui/window_messages.h"

namespace vl {

namespace {

LaunchFacts read_launch_facts() {
    LaunchFacts read;
    read.options = parse_launch_options(process_arguments());
    read.facts = probe_machine();
    return read;
}

// GDI+ for the first paint, and the common controls (version 6, by the manifest) loaded with
// their classes registered before the first control asks for them (about 15 ms under Wine).
// Both stay loaded: the window uses them.
void load_for_first_paint() {
    gdiplus::start();
    LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

// The window is made while the launch facts are read (shell32 for the command line, the
// service manager: 10-20 ms under Wine that need no window) and GDI+ and the common controls
// are loaded, each holding up the first paint no more. The class is registered first, on this
// thread, before the other thread loads anything (see register_main_window_class). A window
// made for nothing costs a start that hands over to a running one more than the facts do, so
// when a window of ours is already there the facts come first, as the decision then needs them.
FirstWindow open_first_window() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    register_main_window_class(instance);  // a failure shows in create_main_window
    FirstWindow first;
    if (FindWindowW(main_window_class, main_window_title) != nullptr) {
        first.read = read_launch_facts();
        return first;
    }
    std::optional<std::thread> reader;
    try {
        reader.emplace([&first] {
            first.read = read_launch_facts();
            load_for_first_paint();
        });
    } catch (const std::system_error&) {
        first.read = read_launch_facts();  // no thread: one after the other
    }
    first.window = create_main_window(instance);
    const DWORD created_error = GetLastError();
    if (reader) reader->join();
    SetLastError(created_error);
    return first;
}

}  // namespace vl
