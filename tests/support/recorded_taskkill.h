#pragma once
// taskkill's stand-in (fixtures/taskkill.cpp: records its arguments, ends nothing) in place of
// the prefix's own taskkill.exe for one test, so that a test sees what the program asks of
// taskkill and what the program itself ends.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/fixture_settings.h"
#include "support/win_test_support.h"

namespace vltest {

// taskkill's stand-in over the prefix's own taskkill.exe for one test, put back afterwards,
// with Wine told to run the file rather than its built-in taskkill. Only under Wine: on Windows
// that file belongs to the system.
class RecordedTaskkill {
public:
    RecordedTaskkill() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &overrides_, nullptr);
        const wchar_t native[] = L"native";
        RegSetValueExW(overrides_, L"taskkill.exe", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(native), sizeof(native));
        wchar_t folder[MAX_PATH];
        GetSystemDirectoryW(folder, MAX_PATH);
        system_copy_ = fs::path(folder) / L"taskkill.exe";
        saved_ = CopyFileW(system_copy_.c_str(), (keep_ / L"taskkill.exe").c_str(), FALSE) &&
                 CopyFileW(fixture_exe(L"taskkill.exe").c_str(), system_copy_.c_str(), FALSE);
    }
    ~RecordedTaskkill() {
        CopyFileW((keep_ / L"taskkill.exe").c_str(), system_copy_.c_str(), FALSE);
        RegDeleteValueW(overrides_, L"taskkill.exe");
        RegCloseKey(overrides_);
    }
    RecordedTaskkill(const RecordedTaskkill&) = delete;
    RecordedTaskkill& operator=(const RecordedTaskkill&) = delete;
    bool ok() const { return saved_; }
    std::vector<nlohmann::json> calls() const {
        std::vector<nlohmann::json> seen;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) seen.push_back(nlohmann::json::parse(line));
        return seen;
    }

private:
    TempDir keep_;
    fs::path log_ = keep_ / L"calls.jsonl";
    ScopedFixtureSetting log_env_{L"VL_TEST_TASKKILL_LOG", log_.wstring()};
    fs::path system_copy_;
    bool saved_ = false;
    HKEY overrides_ = nullptr;
};

}  // namespace vltest
