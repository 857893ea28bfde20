#pragma once
// Reads another process's window as a screen reader does, through oleacc: the name and state
// of a window's client object, where its focus is, and the name changes it announces.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vltest {

// COM for the calling thread while in scope (oleacc hands objects across processes with it).
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_ = false;
};

struct AccessibleReading {
    std::string name;          // UTF-8; empty when the object has none
    bool unavailable = false;  // STATE_SYSTEM_UNAVAILABLE: the control is disabled
};

// The window's client object (OBJID_CLIENT) as the reader sees it; nullopt when there is none.
std::optional<AccessibleReading> read_accessible(HWND window);

// The window that the top-level window's client object reports as focused: a child's window,
// the window itself, or null when the focus is nowhere (nullopt when the question failed).
std::optional<HWND> accessible_focus(HWND main);

// Name changes (EVENT_OBJECT_NAMECHANGE) that a process raises for client objects, from the
// moment it is made. Events arrive while this thread waits in wait_for.
class NameChanges {
public:
    explicit NameChanges(DWORD pid);
    ~NameChanges();
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;

    // Waits (handling this thread's messages) until the window raised a change of its client
    // object's name since the last clear; true if it did.
    bool wait_for(HWND window, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void clear();

private:
    HWINEVENTHOOK hook_ = nullptr;
};

}  // namespace vltest
