#pragma once
// The environment every child program gets. This elevated program's own block comes from the
// user (HKCU\Environment, or whoever started us), and the programs we run read orders from it:
// curl takes its config file from CURL_HOME, HOME, APPDATA or USERPROFILE and its proxy and CA
// bundle from *_PROXY, CURL_CA_BUNDLE and SSL_*. So each child gets a block of our own, every
// value taken from the system: SystemRoot, windir, SystemDrive, ComSpec, PATHEXT, a PATH of
// the system folders, ProgramData, ALLUSERSPROFILE, the program files folders, OS, the
// processor's, and TEMP and TMP in the Windows temp folder.
#include <string>
#include <vector>

namespace vl {

// The folders of the programs that come with Windows, as a fresh machine's PATH lists them:
// the system folder, the Windows folder, Wbem and Windows PowerShell's. Both the children's
// PATH and the search for a program named without a folder use these, never the PATH this
// program inherited, which whoever started it chose.
std::vector<std::wstring> system_program_folders();

// A CREATE_UNICODE_ENVIRONMENT block: "NAME=value" strings sorted by name, ending in two NULs.
std::wstring child_environment_block();

}  // namespace vl
