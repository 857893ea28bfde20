/*
 * Puts together the text of a cmd command line; nothing is run here.
 */
#include "install/folder_removal.h"

namespace vl {

namespace {
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}
}  // namespace

std::string delayed_folder_removal_script(std::string_view folder_text,
                                          std::optional<std::string_view> marker_text) {
    const std::string pause = "ping -n 4 127.0.0.1 >nul & ";
    const std::string removal = "rmdir /s /q " + quoted(folder_text);
    if (!marker_text) return pause + removal;
    const std::string marker = quoted(*marker_text);
    // A single & runs the next command whatever the last one returned, so the marker is deleted
    // even when rmdir could not remove the folder.
    return pause + "if exist " + marker + " (" + removal + " & del /f /q " + marker + ")";
}

}  // namespace vl
