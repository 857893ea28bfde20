#include "install/folder_removal.h"

namespace vl {

namespace {
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

std::string removal_command(std::string_view system_folder_text, std::string_view folder_text,
                            std::optional<std::string_view> marker_text) {
    std::string ping(system_folder_text);
    if (!ping.empty() && ping.back() != '\\') ping += '\\';
    ping += "PING.EXE";
    const std::string pause = quoted(ping) + " -n 4 127.0.0.1 >nul & ";
    const std::string removal = "rmdir /s /q " + quoted(folder_text);
    if (!marker_text) return pause + removal;
    const std::string marker = quoted(*marker_text);
    return pause + "if exist " + marker + " (" + removal + " & del /f /q " + marker + ")";
}
}  // namespace

std::vector<std::string> delayed_folder_removal_arguments(
    std::string_view system_folder_text, std::string_view folder_text,
    std::optional<std::string_view> marker_text) {
    return {"/d", "/s", "/c",
            quoted(removal_command(system_folder_text, folder_text, marker_text))};
}

}  // namespace vl
