/*
 * Builds and recognises set-aside names by one shared marker, so whatever the two builders return
 * also passes the leftover test.
 */
#include "install/leftovers.h"

#include "install/layout_names.h"

namespace vl {

std::string aside_file_name(std::string_view file_name, std::int64_t ms) {
    std::string name(file_name);
    name += layout::set_aside_marker;
    name += std::to_string(ms < 0 ? 0 : ms);
    return name;
}

std::string new_file_name(std::string_view file_name) {
    std::string name(file_name);
    name += layout::set_aside_marker;
    name += "yeni";
    return name;
}

bool is_leftover_name(std::string_view name) {
    // Matches the marker anywhere in the name, even with nothing after it.
    return name.find(layout::set_aside_marker) != std::string_view::npos;
}

}  // namespace vl
