// The host data folder as this program creates it: rules of its own from the first moment
// (Wine keeps no access rules on files, so the descriptor is read where it is built), and a
// pending-removal marker of its own for each removal.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "install/host_data_folder_win.h"
#include "install/pending_removal_win.h"
#include "support/install_test_support.h"

namespace {

using namespace vltest;

bool is_well_known(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(buffer);
    return CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

// Protected, so nothing from ProgramData (where users may create files) is inherited; full
// control for SYSTEM and the Administrators and for no one else, handed on to what is inside.
TEST(HostDataFolder, TheDescriptorAllowsOnlySystemAndAdministratorsAndInheritsNothing) {
    const auto descriptor = vl::host_data_folder_descriptor();
    ASSERT_TRUE(descriptor) << descriptor.error().line();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor->get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the folder would inherit ProgramData's rules";
    EXPECT_TRUE(control & SE_DACL_PRESENT);

    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor->get(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(dacl, nullptr) << "a null list would let everyone in";
    ACL_SIZE_INFORMATION sizes{};
    ASSERT_TRUE(GetAclInformation(dacl, &sizes, sizeof(sizes), AclSizeInformation));
    std::vector<WELL_KNOWN_SID_TYPE> who;
    for (DWORD i = 0; i < sizes.AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(allowed->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
        auto* sid = const_cast<DWORD*>(&allowed->SidStart);
        if (is_well_known(sid, WinLocalSystemSid)) {
            who.push_back(WinLocalSystemSid);
        } else if (is_well_known(sid, WinBuiltinAdministratorsSid)) {
            who.push_back(WinBuiltinAdministratorsSid);
        } else {
            who.push_back(WinNullSid);  // anyone else is a fault
        }
    }
    EXPECT_EQ(who,
              (std::vector<WELL_KNOWN_SID_TYPE>{WinLocalSystemSid, WinBuiltinAdministratorsSid}));
}

class PendingRemoval : public testing::Test {
protected:
    PrivateMachine machine;
};

// The removal creates the host data folder when it is missing (with the rules above), and each
// removal's marker has a name of its own, which the installation's wait sees among the others.
TEST_F(PendingRemoval, EachRemovalLeavesAMarkerOfItsOwnInAFolderItCreates) {
    ASSERT_FALSE(fs::exists(machine.host_data));
    const auto first = vl::mark_pending_removal();
    ASSERT_TRUE(first) << "no marker where the folder was missing";
    EXPECT_EQ(first->parent_path(), machine.host_data);
    const auto second = vl::mark_pending_removal();
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    auto markers = vl::pending_removal_markers();
    std::sort(markers.begin(), markers.end());
    auto made = std::vector<fs::path>{*first, *second};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(markers, made);
    // A marker in the form an older program left it counts as pending too.
    write_text(machine.host_data / L"kaldirma-bekliyor", "");
    EXPECT_EQ(vl::pending_removal_markers().size(), 3u);
}

}  // namespace
