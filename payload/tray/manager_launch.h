#pragma once
// Starting the manager ("Velmoranth.exe" next to this program) from the tray menu.
namespace vltray {

// "--uygulama" opens the manager, "--pin-degistir" its change-PIN page. The manager asks for
// administrator rights, so it is started through the shell, which can ask for them.
bool start_manager(const wchar_t* argument);

}  // namespace vltray
