#pragma once
// The host's entry in the system's list of installed programs (64-bit registry view).
#include <filesystem>

namespace vl {

// Writes the eight values of the entry, overwriting what is there; failures are ignored.
void register_uninstall_entry(const std::filesystem::path& dir);

// Deletes the whole key with every value, also those another tool added; failures are ignored.
void remove_uninstall_entry();

}  // namespace vl
