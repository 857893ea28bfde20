#pragma once
// The product window's 21 controls as another process finds them: in z-order, which is their
// creation order. The controls the first page does not show are made just after the first
// paint, each at the bottom of the z-order and then moved into its place, so a walk that meets
// one on its way counts it twice or not at all. A walk is taken only when it holds every
// control once and the next walk finds the same list, and its ids are checked against the
// product's control table, so that a wrong list fails by name instead of working one control
// while the caller means another.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "flow/controls.h"

namespace vltest {

struct ControlWalk {
    std::vector<HWND> controls;  // in creation order; the last walk when none settled
    std::string fault;           // empty when the list is whole, settled and the product's
};

inline std::vector<HWND> child_windows_in_z_order(HWND main) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(main, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

inline bool whole_walk(std::vector<HWND> walk) {
    if (walk.size() != vl::control_count) return false;
    std::sort(walk.begin(), walk.end());
    return std::adjacent_find(walk.begin(), walk.end()) == walk.end();
}

// Empty when every control with a command id has the product's id for its place.
inline std::string id_fault(const std::vector<HWND>& controls) {
    for (const vl::ControlSpec& spec : vl::control_specs) {
        if (spec.id == 0) continue;
        const int id = GetDlgCtrlID(controls[vl::index_of(spec.control)]);
        if (id == spec.id) continue;
        const auto holder = vl::control_for_command(id);
        return "the control in " + std::string(spec.name) + "'s place has id " +
               std::to_string(id) + " (" +
               (holder ? std::string(vl::control_spec(*holder).name) : "no control") + "), not " +
               std::to_string(spec.id);
    }
    return {};
}

inline ControlWalk settled_controls(HWND main, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::vector<HWND> previous = child_windows_in_z_order(main);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::vector<HWND> walk = child_windows_in_z_order(main);
        if (whole_walk(walk) && walk == previous) return {walk, id_fault(walk)};
        previous = std::move(walk);
        if (std::chrono::steady_clock::now() >= end) break;
    }
    return {previous, "no whole, settled list of " + std::to_string(vl::control_count) +
                          " controls: the last walk found " + std::to_string(previous.size()) +
                          " child windows"};
}

}  // namespace vltest
