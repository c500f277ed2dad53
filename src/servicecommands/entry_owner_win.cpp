#include "servicecommands/entry_owner_win.h"

#include <optional>

#include "base/format.h"
#include "config/config_block.h"
#include "config/config_store.h"
#include "config/field_reader.h"
#include "config/file_source_win.h"
#include "paths/module_path_win.h"
#include "paths/path_resolve_win.h"
#include "servicecommands/command_support_win.h"
#include "servicecommands/install_options.h"
#include "servicecommands/product_identity.h"
#include "win/system_error_win.h"
#include "win/unique_handle.h"

namespace zarvo {
namespace {

// The program a registered service runs, read from its entry: the first of the programs its
// command line may name that exists (with ".exe" added where Windows adds it). Nothing when the
// entry cannot be read; an empty text when none of the programs exists.
std::optional<std::u16string> registeredProgram(SC_HANDLE service) {
  const std::optional<ServiceConfig> config = QueryConfig(service);
  if (!config) return std::nullopt;
  for (const std::u16string& program :
       ProgramsOfCommandLine(u16(config->record().lpBinaryPathName))) {
    for (const std::u16string& candidate : {program, program + u".exe"}) {
      if (FileExists(candidate)) return candidate;
    }
  }
  return std::u16string();
}

// The records of the configuration block `program` carries; nothing when it carries none (it is
// no launcher) or cannot be read.
std::optional<LauncherConfig> launcherRecords(const std::u16string& program) {
  UniqueFile file(::CreateFileW(wstr(program), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  FileSource source(file.get());
  FieldReader reader(source);
  return readBlockRecords(reader);
}

}  // namespace

EntryCheck CheckEntryOwner(SC_HANDLE service) {
  const std::optional<std::u16string> program = registeredProgram(service);
  if (!program) return {EntryOwner::Unreadable, {}, ::GetLastError()};
  if (program->empty()) return {EntryOwner::ProgramGone, {}, 0};
  if (GetFullPath(*program) == GetFullPath(GetModulePath())) return {};
  const std::optional<LauncherConfig> records = launcherRecords(*program);
  if (!records) return {EntryOwner::AnotherProgram, *program, 0};
  const std::optional<ProductIdentity> theirs = IdentityOf(*records);
  const std::optional<ProductIdentity> mine = IdentityOf(Config());
  if (!mine || SameProduct(*mine, theirs)) return {};
  return {EntryOwner::AnotherProgram, *program + u" (product '" + theirs->name + u"')", 0};
}

std::optional<std::u16string> ForeignEntryText(const EntryCheck& check,
                                               const std::u16string& serviceName,
                                               std::u16string_view runs,
                                               std::u16string_view advice) {
  switch (check.owner) {
    case EntryOwner::ThisProduct:
    case EntryOwner::ProgramGone:
      return std::nullopt;
    case EntryOwner::Unreadable:
      return FormatW("Could not read the existing service '%s'.\n%sNothing was changed.\n",
                     serviceName, SystemErrorLine(check.error));
    case EntryOwner::AnotherProgram:
      break;
  }
  return FormatW("Service '%s' %s another program: %s\nNothing was changed. %s\n", serviceName,
                 runs, check.program, advice);
}

}  // namespace zarvo
