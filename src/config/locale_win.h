// The user's locale as the system reports it (Windows shell); the names and their codes are in
// config/locale.h.
#pragma once

#include <string>

namespace zarvo {

// Detects the locale from the user's interface language (the regional-format locale when the
// system has no interface-language function), logs it, keeps its codes (SplitLocale) and returns
// its name.
std::string DetectLocale();

}  // namespace zarvo
