#include "paths/temp_base_win.h"

#include <ctime>
#include <type_traits>

#include "config/config_store.h"
#include "config/error_messages.h"
#include "config/keys.h"
#include "diag/log.h"
#include "paths/file_api_win.h"
#include "paths/path_resolve_win.h"
#include "paths/path_text.h"
#include "paths/temp_names.h"
#include "paths/temp_search.h"

namespace zarvo {

namespace paths_win {
namespace {

constexpr int kCsidlCommonAppData = 35;

// SHGetFolderPath is looked up at run time: the launcher links no shell library, and a
// system without the export simply skips this candidate.
template <class CharT, class WinChar>
std::optional<std::basic_string<CharT>> commonAppDataVia(const char* exportName) {
  static_assert(sizeof(CharT) == sizeof(WinChar));
  using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, WinChar*);
  UniqueLibrary shell32(::LoadLibraryW(L"shell32.dll"));
  if (!shell32) return std::nullopt;
  const FARPROC proc = ::GetProcAddress(shell32.get(), exportName);
  if (!proc) return std::nullopt;
  const auto getFolderPath = reinterpret_cast<GetFolderPath>(reinterpret_cast<void*>(proc));
  WinChar buffer[MAX_PATH + 1] = {};  // the function writes at most MAX_PATH characters
  if (FAILED(getFolderPath(nullptr, kCsidlCommonAppData, nullptr, 0, buffer))) return std::nullopt;
  const auto* text = reinterpret_cast<const CharT*>(buffer);
  std::basic_string<CharT> path(text, std::char_traits<CharT>::length(text));
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> FileApi<char>::commonAppData() {
  return commonAppDataVia<char, char>("SHGetFolderPathA");
}

std::optional<std::u16string> FileApi<char16_t>::commonAppData() {
  return commonAppDataVia<char16_t, wchar_t>("SHGetFolderPathW");
}

}  // namespace paths_win

namespace {

using paths_win::ascii;
using paths_win::FileApi;

bool exists(const std::string& path) {
  return FileExistsA(path);
}
bool exists(const std::u16string& path) {
  return FileExists(path);
}

TempNameRandom seededRandom() {
  return TempNameRandom(::GetCurrentProcessId(), static_cast<int64_t>(std::time(nullptr)));
}

template <class CharT>
class SystemTempHost final : public TempSearchHost<CharT> {
 public:
  using String = std::basic_string<CharT>;
  using Api = FileApi<CharT>;

  String candidate(TempSource source) override {
    String path = gather(source);
    return fitsPathCapacity(path.size()) ? path : String();
  }
  void createDirectory(const String& path) override { Api::createDirectory(path); }
  std::optional<String> longPathName(const String& path) override {
    return Api::longPathName(path);
  }
  bool probe(const String& directory) override { return ProbeTempDir(directory); }
  void usingLongForm(const String& path) override {
    DebugLog(std::is_same_v<CharT, char> ? "using long path %S" : "using long path %s", path);
  }

 private:
  static String orEmpty(const std::optional<String>& text) { return text ? *text : String(); }

  static String gather(TempSource source) {
    switch (source) {
      case TempSource::TempPath:
        return orEmpty(Api::tempPath());
      case TempSource::UserProfileTemp: {
        const String profile = orEmpty(Api::environment("USERPROFILE"));
        return profile.empty() ? profile : profile + ascii<CharT>("\\AppData\\Local\\Temp");
      }
      case TempSource::HomeDirectory:
        return orEmpty(Api::environment("HOMEDRIVE")) + orEmpty(Api::environment("HOMEPATH"));
      case TempSource::CommonAppDataTemp: {
        const String appData = orEmpty(Api::commonAppData());
        if (appData.empty()) return appData;
        const String ours = appData + ascii<CharT>("\\kestrix");
        Api::createDirectory(ours);  // the search creates the "temp" inside it
        return ours + ascii<CharT>("\\temp");
      }
      case TempSource::WindowsTemp: {
        const String windows = orEmpty(Api::windowsDirectory());
        return windows.empty() ? windows : windows + ascii<CharT>("\\temp");
      }
      case TempSource::DriveCTemp:
        return ascii<CharT>("c:\\temp");
      case TempSource::DriveCTmp:
        return ascii<CharT>("c:\\tmp");
      case TempSource::WindowsDirectory:
        return orEmpty(Api::windowsDirectory());
    }
    return String();
  }
};

// A base found, and the policy it was found under.
template <class CharT>
struct FoundBase {
  std::basic_string<CharT> path;  // empty until one is found
  TempSearchPolicy policy;
};

struct TempBases {
  FoundBase<char> narrow;
  FoundBase<char16_t> wide;
};

TempBases& tempBases() {
  static TempBases bases;
  return bases;
}

template <class CharT>
FoundBase<CharT>& foundBase() {
  if constexpr (std::is_same_v<CharT, char>) {
    return tempBases().narrow;
  } else {
    return tempBases().wide;
  }
}

// One policy for both widths, so that a place reaches every caller in the same form: the
// temporary base's variable expands alike in a narrow text (a class path) and in a wide one (an
// application argument, an environment value). The search gives no width a long form its
// callers cannot represent: a narrow one with '?' is rejected, and a wide one never has any.
TempSearchPolicy configuredPolicy() {
  return TempSearchPolicy{GetConfigInt(key::kLongTempPath) != 0};
}

}  // namespace

// No logging here: the wide probe runs while the log sets itself up.
// A name that exists already is somebody's: another name is tried, and nothing is removed that
// the probe did not make.
template <class CharT>
bool ProbeTempDir(const std::basic_string<CharT>& candidate) {
  using Api = FileApi<CharT>;
  TempNameRandom random = seededRandom();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::basic_string<CharT> name =
        probeDirectoryName<CharT>(candidate, ::GetCurrentProcessId(), random.next());
    if (!Api::createDirectory(name)) {
      if (::GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    const bool usable = exists(name);
    Api::removeDirectory(name);
    return usable;
  }
  return false;
}

template <class CharT>
const std::basic_string<CharT>& GetTempBase(NoTempBase ifNone) {
  FoundBase<CharT>& found = foundBase<CharT>();
  const TempSearchPolicy policy = configuredPolicy();
  if (found.path.empty() || found.policy != policy) {
    SystemTempHost<CharT> host;
    found = {searchTempBase(host, policy).value_or(std::basic_string<CharT>()), policy};
  }
  if (found.path.empty() && ifNone == NoTempBase::Fatal) {
    ReportFatalError(msg::kNeedPowerUser, std::nullopt);
  }
  return found.path;
}

template bool ProbeTempDir(const std::string&);
template bool ProbeTempDir(const std::u16string&);
template const std::string& GetTempBase(NoTempBase);
template const std::u16string& GetTempBase(NoTempBase);

void ResetTempBaseCaches() {
  tempBases() = TempBases{};
}

}  // namespace zarvo
