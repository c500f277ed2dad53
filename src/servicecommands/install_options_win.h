// Reading and changing what ChangeServiceConfig2 holds of a service entry: the install options
// that CreateService cannot set.
#pragma once

#include <optional>
#include <string>

#include "servicecommands/install_options.h"
#include "win/windows.h"

namespace zarvo {

// ChangeServiceConfig2W, looked up in the loaded advapi32.dll rather than imported, so that the
// executable starts on a system without it; null when it is missing.
decltype(&::ChangeServiceConfig2W) ChangeConfig2Function();

// The setting the system refused, with its error.
struct ConfigRefusal {
  std::u16string setting;
  DWORD error = 0;
};

// What the entry holds now; each setting that cannot be read (a system that does not keep it)
// counts as Windows' default.
ServiceExtras ReadExtras(SC_HANDLE service);

// Sets one setting to its value in `extras`.
std::optional<ConfigRefusal> ApplyExtra(SC_HANDLE service, ExtraSetting setting,
                                        const ServiceExtras& extras);

// The service's description; an empty text removes it. False when the system refused it.
bool SetDescription(SC_HANDLE service, const std::u16string& text);

}  // namespace zarvo
