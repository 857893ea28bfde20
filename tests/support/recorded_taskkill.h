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
#include "support/system_file_stand_in.h"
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
    }
    ~RecordedTaskkill() {
        RegDeleteValueW(overrides_, L"taskkill.exe");
        RegCloseKey(overrides_);
    }
    RecordedTaskkill(const RecordedTaskkill&) = delete;
    RecordedTaskkill& operator=(const RecordedTaskkill&) = delete;
    bool ok() const { return file_.placed(); }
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
    HKEY overrides_ = nullptr;
    SystemFileStandIn file_{L"taskkill.exe", fixture_exe(L"taskkill.exe")};
};

}  // namespace vltest
