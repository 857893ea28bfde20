#pragma once
// A stand-in program put over a file of the prefix's own system folder for one test, and the
// file put back (or the stand-in removed, where there was none) afterwards. Only under Wine: on
// Windows those files belong to the system, and placed() says false.
#include <windows.h>

#include <filesystem>

#include "support/win_test_support.h"

namespace vltest {

class SystemFileStandIn {
public:
    SystemFileStandIn(const fs::path& below_system_folder, const fs::path& stand_in) {
        if (!under_wine()) return;
        wchar_t folder[MAX_PATH];
        const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        system_copy_ = fs::path(std::wstring(folder, n)) / below_system_folder;
        had_one_ = fs::exists(system_copy_);
        fs::create_directories(system_copy_.parent_path());
        placed_ = (!had_one_ || CopyFileW(system_copy_.c_str(), kept().c_str(), FALSE)) &&
                  CopyFileW(stand_in.c_str(), system_copy_.c_str(), FALSE);
    }
    ~SystemFileStandIn() {
        if (system_copy_.empty()) return;
        if (had_one_)
            CopyFileW(kept().c_str(), system_copy_.c_str(), FALSE);
        else
            DeleteFileW(system_copy_.c_str());
    }
    SystemFileStandIn(const SystemFileStandIn&) = delete;
    SystemFileStandIn& operator=(const SystemFileStandIn&) = delete;
    bool placed() const { return placed_; }

private:
    fs::path kept() const { return keep_ / system_copy_.filename(); }

    TempDir keep_;
    fs::path system_copy_;
    bool had_one_ = false;
    bool placed_ = false;
};

}  // namespace vltest
