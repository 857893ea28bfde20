#include "install/folder_removal.h"

namespace vl {

std::string delayed_folder_removal_script(std::string_view folder_text) {
    std::string script = "ping -n 4 127.0.0.1 >nul & rmdir /s /q \"";
    script += folder_text;
    script += '"';
    return script;
}

}  // namespace vl
