#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Opens a web address in the desktop's browser: starts `xdg-open` with the address as its one
/// argument (never through a shell) and returns without waiting for it; the finished process
/// is reaped in the background. Only http:// and https:// addresses with a host and without
/// spaces or control characters are opened; anything else is refused with one log line
/// ("SYSTEM: refused to open ..."). Returns whether the opener was started. A failed start is
/// logged. Safe from any thread.
bool openAddress(std::string_view address);

/// Why `address` would be refused, or empty when openAddress would open it.
std::string addressRefusal(std::string_view address);

/// Receives the command openAddress would start (program first, then the address) instead of
/// starting it, and answers in its place. Tests set one so no browser ever opens. An empty
/// hook starts processes again. Returns the previous hook.
using OpenAddressHook = std::function<bool(const std::vector<std::string>& command)>;
OpenAddressHook setOpenAddressHook(OpenAddressHook hook);

/// The program openAddress starts, looked up in PATH ("xdg-open"). Tests point it at a
/// harmless or a missing program to try the real start. Returns the previous one.
std::string setAddressOpenerProgram(std::string program);

}  // namespace platform
