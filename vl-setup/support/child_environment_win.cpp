#include "support/child_environment_win.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "support/known_folder_win.h"
#include "support/system_folders_win.h"

namespace vl {

namespace {

using Variable = std::pair<std::wstring, std::wstring>;

// Where the system cannot tell, the usual places: a block without them would start nothing.
std::wstring windows_folder_or_usual() {
    const std::wstring folder = windows_folder();
    return folder.empty() ? L"C:\\Windows" : folder;
}

std::wstring system_folder_or_usual() {
    const std::wstring folder = system_folder();
    return folder.empty() ? windows_folder_or_usual() + L"\\System32" : folder;
}

std::wstring processor_architecture() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_ARM64:
            return L"ARM64";
        case PROCESSOR_ARCHITECTURE_INTEL:
            return L"x86";
        default:
            return L"AMD64";
    }
}

std::wstring joined_path(const std::vector<std::wstring>& folders) {
    std::wstring path;
    for (const std::wstring& folder : folders) path += (path.empty() ? L"" : L";") + folder;
    return path;
}

void add_known_folder(std::vector<Variable>& variables, const wchar_t* name, KnownFolder folder) {
    if (const auto path = known_folder(folder)) variables.emplace_back(name, path->wstring());
}

std::vector<Variable> system_variables() {
    const std::wstring windows = windows_folder_or_usual();
    const std::wstring system = system_folder_or_usual();
    const std::wstring temp = windows + L"\\Temp";
    std::vector<Variable> variables{
        {L"SystemRoot", windows},
        {L"windir", windows},
        {L"SystemDrive", windows.substr(0, 2)},
        {L"ComSpec", system + L"\\cmd.exe"},
        {L"PATHEXT", L".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC"},
        {L"PATH", joined_path(system_program_folders())},
        {L"TEMP", temp},
        {L"TMP", temp},
        {L"OS", L"Windows_NT"},
        {L"PROCESSOR_ARCHITECTURE", processor_architecture()},
    };
    add_known_folder(variables, L"ProgramData", KnownFolder::ProgramData);
    add_known_folder(variables, L"ALLUSERSPROFILE", KnownFolder::ProgramData);
    add_known_folder(variables, L"ProgramFiles", KnownFolder::ProgramFilesX64);
    add_known_folder(variables, L"ProgramW6432", KnownFolder::ProgramFilesX64);
    add_known_folder(variables, L"ProgramFiles(x86)", KnownFolder::ProgramFilesX86);
    add_known_folder(variables, L"CommonProgramFiles", KnownFolder::ProgramFilesCommonX64);
    add_known_folder(variables, L"CommonProgramW6432", KnownFolder::ProgramFilesCommonX64);
    add_known_folder(variables, L"CommonProgramFiles(x86)", KnownFolder::ProgramFilesCommonX86);
    return variables;
}

// Windows keeps a block sorted by name, without regard to letter case.
bool name_before(const Variable& a, const Variable& b) {
    return CompareStringOrdinal(a.first.c_str(), static_cast<int>(a.first.size()), b.first.c_str(),
                                static_cast<int>(b.first.size()), TRUE) == CSTR_LESS_THAN;
}

}  // namespace

std::vector<std::wstring> system_program_folders() {
    const std::wstring system = system_folder_or_usual();
    return {system, windows_folder_or_usual(), system + L"\\Wbem",
            system + L"\\WindowsPowerShell\\v1.0\\"};
}

std::wstring child_environment_block() {
    std::vector<Variable> variables = system_variables();
    std::sort(variables.begin(), variables.end(), name_before);
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name;
        block += L'=';
        block += value;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

}  // namespace vl
