// Texts the installation engine builds for other programs and for the host service.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "install/api_base.h"
#include "install/folder_removal.h"

namespace {

// The value is whatever follows the first "--api", even another "--api". With nothing after it,
// the default is used, and the comparison starts at the program path.
TEST(ApiBase, ArgumentAfterTheFirstApiOrTheDefault) {
    // Built from the build settings, so the test holds for whichever origin the program is built
    // with.
    const std::string fallback = std::string(vl::build::web_origin) + "/api/v1";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string want;
    };
    const Case cases[] = {
        {"none", {"Velmoranth.exe"}, fallback},
        {"given",
         {"Velmoranth.exe", "--api", "https://127.0.0.1:8443/api/v1"},
         "https://127.0.0.1:8443/api/v1"},
        {"first one wins", {"x", "--api", "A", "--api", "B"}, "A"},
        {"value may itself read --api", {"x", "--api", "--api"}, "--api"},
        {"last argument", {"x", "--uygulama", "--api"}, fallback},
        {"exact letters only", {"x", "--API", "A", "-api", "B"}, fallback},
        {"program path counts", {"--api", "P"}, "P"},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::api_base_url_from(c.args), c.want) << c.name;
}

// cmd runs the AutoRun command of the registry (HKCU\Software\Microsoft\Command Processor,
// which the signed-in user may set) before its own unless /d comes first; the command then sits
// in one pair of quotes that /s strips; ping is named by its full path, never searched for.
TEST(FolderRemoval, CmdSkipsAutoRunThenPausesAndRemovesTheQuotedFolder) {
    EXPECT_EQ(vl::delayed_folder_removal_arguments("C:\\Windows\\system32",
                                                   "C:\\Program Files\\Velmoranth"),
              (std::vector<std::string>{
                  "/d", "/s", "/c",
                  "\"\"C:\\Windows\\system32\\PING.EXE\" -n 4 127.0.0.1 >nul & rmdir /s /q "
                  "\"C:\\Program Files\\Velmoranth\"\""}));
    // A system folder given with its closing backslash gets no second one.
    EXPECT_EQ(vl::delayed_folder_removal_arguments("C:\\Windows\\system32\\", "D").at(3),
              "\"\"C:\\Windows\\system32\\PING.EXE\" -n 4 127.0.0.1 >nul & rmdir /s /q \"D\"\"");
}

// With a marker the removal runs only while the marker is there, and takes the marker last.
TEST(FolderRemoval, AMarkerGuardsTheRemovalAndGoesAfterIt) {
    const std::string marker = "C:\\ProgramData\\Velmoranth\\kaldirma-bekliyor-12-34";
    EXPECT_EQ(vl::delayed_folder_removal_arguments("C:\\Windows\\system32",
                                                   "C:\\Program Files\\Velmoranth", marker)
                  .at(3),
              "\"\"C:\\Windows\\system32\\PING.EXE\" -n 4 127.0.0.1 >nul & if exist \"" + marker +
                  "\" (rmdir /s /q \"C:\\Program Files\\Velmoranth\" & del /f /q \"" + marker +
                  "\")\"");
}

}  // namespace
