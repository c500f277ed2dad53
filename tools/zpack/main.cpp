// zpack's command line. The work happens in zpack_lib (pack_command.h, dump_command.h); this file
// only parses the arguments and finds the files zpack takes from beside itself.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "dump_command.h"
#include "file_io.h"
#include "msi/msi_package.h"
#include "pack_command.h"
#include "project/project.h"

#ifdef _WIN32
#include "win/windows.h"
#endif

namespace {

namespace fs = std::filesystem;

// Exit code for a command line that cannot be understood.
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "zpack PROJECT.toml [-o OUT.exe] [--stub LAUNCHER.exe] [--no-msi]\n"
    "                                                       pack a launcher executable (and "
    "its package)\n"
    "zpack dump APP.exe                                     show what an executable carries\n"
    "zpack msi PROJECT.toml [-o APP.exe]                    package an executable packed "
    "before (docs/msi.md)\n"
    "Exit codes: 0 success, 1 error (nothing is written), 2 wrong command line.\n"
    "The project file format: docs/project-file.md.";

fs::path ownExecutable(const char* argv0) {
#ifdef _WIN32
  (void)argv0;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW returns the count without the NUL; a full buffer means it was cut.
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return fs::path();
    if (length < buffer.size()) return fs::path(buffer.substr(0, length));
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0, ec) : self;
#endif
}

// What the command line names; the subcommands are set when they are declared.
struct Arguments {
  std::string project;
  std::string output;
  std::string stub;
  bool withoutMsi = false;
  CLI::App* dump = nullptr;
  std::string dumpExecutable;
  CLI::App* msi = nullptr;
  std::string msiProject;
  std::string msiExecutable;
};

// The usage, the options and the two subcommands, bound to `args`.
void declareCommandLine(CLI::App& app, Arguments& args) {
  app.name("zpack");
  app.set_version_flag("--version", std::string("zpack ") + ZARVO_VERSION);
  app.add_option("project", args.project, "Project file (TOML) to pack");
  app.add_option("-o,--output", args.output,
                 "Executable to write (default: `output` in the project, else the project's "
                 "name with .exe, beside the project)");
  app.add_flag("--no-msi", args.withoutMsi,
               "Write the executable only, also for a project with [msi] (sign it, then run "
               "zpack msi)");
  app.add_option("--stub", args.stub,
                 "Launcher stub to copy (default: `stub` in the project, else launcher.exe beside "
                 "zpack)");

  args.dump = app.add_subcommand("dump", "Show the configuration an executable carries");
  args.dump->add_option("executable", args.dumpExecutable, "Packed executable")->required();
  args.msi = app.add_subcommand(
      "msi", "Build the Windows Installer package of an executable packed (and signed) before");
  args.msi->add_option("project", args.msiProject, "Project file (TOML) with an [msi] section")
      ->required();
  args.msi->add_option("-o,--output", args.msiExecutable,
                       "The packed executable (default: as zpack PROJECT.toml would write it)");
  app.require_subcommand(0, 1);
}

// What zpack takes from beside itself, unless the command line or the project names another.
zpack::PackRequest besideZpack(const fs::path& ownDirectory) {
  zpack::PackRequest request;
  request.defaultStub = ownDirectory / "launcher.exe";
  request.msiActions = ownDirectory / zpack::kMsiActionsDll;
  request.defaultRuntimeJar = ownDirectory / zpack::kRuntimeJarName;
  return request;
}

int dump(const Arguments& args) {
  if (!args.project.empty()) {
    std::cerr << "zpack: dump takes no project file\n";
    return kUsageError;
  }
  return zpack::runDump(zpack::pathFromUtf8(args.dumpExecutable), std::cout, std::cerr);
}

int packageOnly(const Arguments& args, const fs::path& ownDirectory) {
  if (!args.project.empty() || !args.output.empty() || !args.stub.empty() || args.withoutMsi) {
    std::cerr << "zpack: msi takes its project file and -o after the word msi\n";
    return kUsageError;
  }
  zpack::PackRequest request = besideZpack(ownDirectory);
  request.project = zpack::pathFromUtf8(args.msiProject);
  if (!args.msiExecutable.empty()) request.output = zpack::pathFromUtf8(args.msiExecutable);
  return zpack::runMsi(request, std::cout, std::cerr);
}

int pack(const Arguments& args, const fs::path& ownDirectory, const CLI::App& app) {
  if (args.project.empty()) {
    std::cerr << app.help();
    return kUsageError;
  }
  zpack::PackRequest request = besideZpack(ownDirectory);
  request.project = zpack::pathFromUtf8(args.project);
  if (!args.output.empty()) request.output = zpack::pathFromUtf8(args.output);
  if (!args.stub.empty()) request.stub = zpack::pathFromUtf8(args.stub);
  request.withoutMsi = args.withoutMsi;
  return zpack::runPack(request, std::cout, std::cerr);
}

int run(int argc, char** argv) {
  CLI::App app{kUsage};
  Arguments args;
  declareCommandLine(app, args);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    std::cerr << "zpack: " << e.what() << "\nRun with --help for more information.\n";
    return kUsageError;
  }
  if (args.dump->parsed()) return dump(args);
  const fs::path ownDirectory = ownExecutable(argv[0]).parent_path();
  if (args.msi->parsed()) return packageOnly(args, ownDirectory);
  return pack(args, ownDirectory, app);
}

}  // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16 and travel as UTF-8 from here on, so paths outside the ANSI code
// page survive; the console is switched to UTF-8 to print them back.
int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);  // the converted NUL
    arguments.push_back(std::move(utf8));
  }
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  return run(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  return run(argc, argv);
}
#endif
