#pragma once
// The PowerShell stand-in (fixtures/powershell.cpp: records its arguments) in place of the
// prefix's own powershell.exe for one test, where the program looks for it: the Windows
// PowerShell folder under the system folder (Wine runs a real program put over its built-in
// one's file). Only under Wine: on Windows placed() says false.
#include "support/system_file_stand_in.h"

namespace vltest {

class SystemPowerShellStandIn {
public:
    bool placed() const { return file_.placed(); }

private:
    SystemFileStandIn file_{fs::path(L"WindowsPowerShell") / L"v1.0" / L"powershell.exe",
                            fixture_exe(L"powershell.exe")};
};

}  // namespace vltest
