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

// Four pings go out about a second apart, which gives a pause of roughly three seconds before the
// removal. The single & runs rmdir whatever ping returned, and the quotes keep the space in
// "Program Files" from splitting the path.
TEST(FolderRemoval, PausesThenRemovesTheQuotedFolder) {
    EXPECT_EQ(vl::delayed_folder_removal_script("C:\\Program Files\\Velmoranth"),
              "ping -n 4 127.0.0.1 >nul & rmdir /s /q \"C:\\Program Files\\Velmoranth\"");
}

// With a marker the removal runs only while the marker is there, and takes the marker last.
TEST(FolderRemoval, AMarkerGuardsTheRemovalAndGoesAfterIt) {
    // The brackets hold both commands under the one check. Because del comes second, a run that is
    // stopped during rmdir leaves the marker in place.
    EXPECT_EQ(
        vl::delayed_folder_removal_script("C:\\Program Files\\Velmoranth",
                                          "C:\\ProgramData\\Velmoranth\\kaldirma-bekliyor"),
        "ping -n 4 127.0.0.1 >nul & if exist \"C:\\ProgramData\\Velmoranth\\kaldirma-bekliyor\" "
        "(rmdir /s /q \"C:\\Program Files\\Velmoranth\" & del /f /q "
        "\"C:\\ProgramData\\Velmoranth\\kaldirma-bekliyor\")");
}

}  // namespace
