#pragma once
// The Windows tests register services, write under Program Files and into the machine's part
// of the registry: they need an elevated process. Without one, the run stops at once with a
// message that says so, instead of failing test by test with "access denied". (Under Wine
// every process is elevated.)
#include <gtest/gtest.h>
#include <windows.h>

namespace vltest {

inline bool process_is_elevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
        elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

class ElevationCheck : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(process_is_elevated())
            << "These tests need an elevated process: run them from a command prompt opened "
               "with \"Run as administrator\".";
    }
};

}  // namespace vltest
