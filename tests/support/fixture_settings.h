#pragma once
// How a test tells a stand-in program (curl.exe, powershell.exe, taskkill.exe) what to do and
// where to record what it got. The product starts those with an environment of its own, so a
// variable of the test's would never reach them: each setting is a file named after it in
// one folder under the Windows temp folder, which the test writes and the stand-in reads.
// Used by the fixtures and the tests alike; only <windows.h> and the standard library.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace vltest {

inline std::filesystem::path fixture_settings_folder() {
    wchar_t folder[MAX_PATH + 1];
    const UINT n = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    return std::filesystem::path(std::wstring(folder, n)) / L"Temp" / L"vl-fixture-settings";
}

// The setting's text (UTF-8), or nothing when the test set none.
inline std::optional<std::string> fixture_setting(const wchar_t* name) {
    std::ifstream in(fixture_settings_folder() / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets (or, with nullopt, removes) one setting for as long as it lives, then puts the old one
// back.
class ScopedFixtureSetting {
public:
    ScopedFixtureSetting(std::wstring name, const std::optional<std::wstring>& value)
        : name_(std::move(name)), old_(fixture_setting(name_.c_str())) {
        write(value ? std::optional<std::string>(utf8(*value)) : std::nullopt);
    }
    ~ScopedFixtureSetting() { write(old_); }
    ScopedFixtureSetting(const ScopedFixtureSetting&) = delete;
    ScopedFixtureSetting& operator=(const ScopedFixtureSetting&) = delete;

private:
    static std::string utf8(const std::wstring& text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
        return out;
    }
    void write(const std::optional<std::string>& value) const {
        const auto file = fixture_settings_folder() / name_;
        std::error_code ignored;
        if (!value) {
            std::filesystem::remove(file, ignored);
            return;
        }
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << *value;
    }
    std::wstring name_;
    std::optional<std::string> old_;
};

}  // namespace vltest
