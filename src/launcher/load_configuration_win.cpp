/*
 * Opens the running executable, reads its configuration block, and keeps the open reader for
 * whoever later extracts the included files. LoadConfiguration must run first: it fills g_kept,
 * which TakeOwnExecutable hands over once and ReleaseOwnExecutable drops.
 */
#include "launcher/load_configuration_win.h"

#include "config/block_locator.h"
#include "config/config_block.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "config/locale_win.h"
#include "diag/fatal.h"
#include "diag/log.h"
#include "paths/module_path_win.h"
#include "report/error_report_win.h"

namespace zarvo {

namespace {
// Non-null only from LoadConfiguration until the first take or release.
std::unique_ptr<OwnExecutable> g_kept;
}  // namespace

UniqueFile OpenOwnExecutable() {
  const std::u16string path = GetModulePath();
  // Others may rename or delete it meanwhile (an upgrade moves a running executable aside): this
  // handle only reads.
  UniqueFile file(::CreateFileW(wstr(path), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // ReportFatalErrorText ends the process, so only a valid handle is returned.
  if (!file) {
    const DWORD error = ::GetLastError();
    DebugLogError("Could not open %p %d %s", file.get(), error, path);
    ReportFatalErrorText(u"Error opening media file.");
  }
  return file;
}

void LoadConfiguration() {
  auto executable = std::make_unique<OwnExecutable>(OpenOwnExecutable());
  FieldReader reader(executable->source);
  // A block that cannot be located reports the reader's own error.
  const ConfigError error =
      seekToConfigBlock(reader)
          ? readConfigBlock(reader, Config(), Messages(), [] { return DetectLocale(); })
          : reader.error();
  if (error != ConfigError::None) ReportFatalErrorText(configErrorText(error));
  DebugLog("configuration: %d records, %d messages", static_cast<int32_t>(Config().all().size()),
           static_cast<int32_t>(Messages().all().size()));
  // Without included files the executable is destroyed here, closing its handle.
  if (GetConfigInt(key::kIncludedFileCount) > 0) g_kept = std::move(executable);

  const int32_t kind = GetConfigInt(key::kExecutableKind);
  // Only the windowed and GUI-errors kinds keep GUI error mode.
  if (kind != key::kKindWindowed && kind != key::kKindGuiErrors) SetGuiErrorMode(false);
}

std::unique_ptr<OwnExecutable> TakeOwnExecutable() {
  // The move leaves g_kept null, so a second call returns null.
  return std::move(g_kept);
}

void ReleaseOwnExecutable() {
  g_kept.reset();
}

}  // namespace zarvo
