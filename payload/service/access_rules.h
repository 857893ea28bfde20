#pragma once
// The access lists the service puts on what it creates, in SDDL form. They are built from these
// texts at the point of use; tests check the texts, since Wine keeps no access list.
namespace vlhost {

// Host data folder: SYSTEM and Administrators only, full control, inherited by everything in
// it; protected, so nothing from ProgramData (where every user may create) flows in. Owner:
// Administrators, so a folder that someone else made in advance changes hands at setup.
inline constexpr const wchar_t* host_data_folder_sddl = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Tray pipe: SYSTEM and Administrators full; local users may connect for reading and writing
// (the readers open it that way) but only one instance exists, so none can serve in our place.
// Network logons are refused here and, for remote clients, by the pipe mode as well.
inline constexpr const wchar_t* tray_pipe_sddl =
    L"D:P(D;;GA;;;NU)(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;BU)";

}  // namespace vlhost
