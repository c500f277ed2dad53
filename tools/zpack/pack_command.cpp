#include "pack_command.h"

#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "block/text_codec.h"
#include "config/keys.h"
#include "exe/assemble.h"
#include "exe/version_resource.h"
#include "file_io.h"
#include "msi/msi_package.h"
#include "project/project.h"

namespace zpack {
namespace {

namespace fs = std::filesystem;

// A project file is text a person writes; anything this large is a wrong path.
constexpr size_t kMaxProjectBytes = 16u << 20;

std::optional<Project> loadProject(const fs::path& path, std::ostream& err) {
  std::string error;
  auto text = readFile(path, kMaxProjectBytes, error);
  if (!text) {
    err << "zpack: " << error << "\n";
    return std::nullopt;
  }
  std::vector<std::string> errors;
  auto project = parseProject(*text, displayPath(path), path.parent_path(), errors);
  for (const std::string& e : errors) err << e << "\n";
  return project;
}

// -o, else the project's `output`, else the project's name with .exe beside it.
fs::path outputOf(const PackRequest& request, const Project& project) {
  if (request.output) return *request.output;
  return project.output.value_or(request.project.parent_path() /
                                 request.project.stem().concat(".exe"));
}

// --stub, else the project's `stub`, else launcher.exe beside zpack.
fs::path stubOf(const PackRequest& request, const Project& project) {
  return request.stub ? *request.stub : project.stub.value_or(request.defaultStub);
}

std::optional<std::string> readStub(const fs::path& stubPath, const PackRequest& request,
                                    const Project& project, std::ostream& err) {
  std::string error;
  auto image = readFile(stubPath, kMaxExecutableBytes, error);
  if (image) return image;
  err << "zpack: stub " << error << "\n";
  if (!request.stub && !project.stub) {
    err << "zpack: (the default stub is launcher.exe beside zpack; give another with --stub "
           "or stub = \"...\" in the project)\n";
  }
  return std::nullopt;
}

// The launcher's Java runtime goes last, after the project's own files. True when it is the one
// beside zpack.
bool addRuntimeJar(Project& project, const fs::path& defaultRuntimeJar) {
  if (!project.runtimeJar.add) return false;
  const std::string origin = project.runtimeJar.origin.empty() ? "zpack: the launcher's runtime"
                                                               : project.runtimeJar.origin;
  addIncludedFile(
      project, {std::string(kRuntimeJarName), project.runtimeJar.source.value_or(defaultRuntimeJar),
                origin, std::nullopt});
  return !project.runtimeJar.source;
}

// The included files' bytes, in the block's order, and their total in `includedBytes`. A file
// that cannot be read is reported with where its relative path was taken from, and the runtime
// beside zpack (`lastIsDefaultRuntimeJar`) with how to name another.
std::optional<std::vector<std::string>> readIncludedFiles(const Project& project,
                                                          bool lastIsDefaultRuntimeJar,
                                                          size_t& includedBytes,
                                                          std::ostream& err) {
  std::vector<std::string> fileData;
  includedBytes = 0;
  for (const IncludedSource& file : project.files) {
    std::string error;
    auto data = readFile(file.source, kMaxExecutableBytes - includedBytes, error);
    if (!data) {
      err << file.origin << ": " << error;
      std::error_code ec;
      if (file.resolvedAgainst && !fs::exists(file.source, ec)) {
        err << " (a relative path is taken against the project file's directory, "
            << displayPath(fs::absolute(*file.resolvedAgainst, ec).lexically_normal()) << ")";
      }
      err << "\n";
      if (lastIsDefaultRuntimeJar && &file == &project.files.back()) {
        err << "zpack: (the launcher's Java side, which every zarvo executable needs, is "
               "zarvo-runtime.jar beside zpack; give its path with runtime_jar = \"...\" in "
               "[launcher], or set runtime_jar = false there when the class path brings it)\n";
      }
      return std::nullopt;
    }
    includedBytes += data->size();
    fileData.push_back(std::move(*data));
  }
  return fileData;
}

// The stub's version resource names the application. A stub without one (an older or another
// build) is packed as it is, unless the project's [product] asked for the texts.
bool writeProductInfo(std::string& stubImage, ProductInfo product, const fs::path& output,
                      std::ostream& err) {
  const bool asked =
      !product.name.empty() || !product.manufacturer.empty() || !product.versionText.empty();
  if (product.name.empty()) {
    std::string error;
    product.name = utf8ToUtf16(displayPath(output.stem()), error).value_or(u"");
    if (product.name.size() >= kVersionTextCapacity) product.name.resize(kVersionTextCapacity - 1);
  }
  std::string error;
  if (writeVersionResource(stubImage, product, error) || !asked) return true;
  err << "zpack: [product]: " << error << "\n";
  return false;
}

// Which product the executable belongs to, so that its /install replaces and its /uninstall
// removes only a service of its own product: the product name (the output's file name without
// .exe when [product] names none) and, with [msi], the package's upgrade code, which stays the
// same when a new version renames the product.
void setProductIdentity(Project& project, const fs::path& output) {
  std::string name = utf16ToUtf8(project.product.name);
  if (name.empty()) name = displayPath(output.stem());
  project.block.records[zarvo::key::kProductIdentity] = name;
  if (project.msi)
    project.block.records[zarvo::key::kProductUpgradeCode] = project.msi->upgradeCode;
}

std::optional<std::string> assemble(const fs::path& stubPath, std::string_view stubImage,
                                    const Project& project,
                                    const std::vector<std::string>& fileData, std::ostream& err) {
  std::string error;
  bool sectionNamesLost = false;
  auto image = assembleExecutable(stubImage, project.block, fileData, error, &sectionNamesLost);
  if (!image) {
    err << "zpack: " << displayPath(stubPath) << ": " << error << "\n";
    return std::nullopt;
  }
  if (sectionNamesLost) {
    err << "zpack: note: " << displayPath(stubPath)
        << ": the stub's COFF symbol table was dropped, and with it the long section names that "
           "point into it; Windows runs the output, but tools such as objdump no longer read it. "
           "Strip the stub (link with -s) to avoid this.\n";
  }
  return image;
}

// Packing over the stub or the project would work (both are read by now) but destroy an input;
// a second run would then fail or pack a packed file.
bool overwritesAnInput(const fs::path& output, std::initializer_list<fs::path> inputs,
                       std::ostream& err) {
  for (const fs::path& input : inputs) {
    std::error_code ec;
    if (fs::equivalent(output, input, ec)) {
      err << "zpack: " << displayPath(output) << ": refusing to overwrite an input of this run\n";
      return true;
    }
  }
  return false;
}

void reportWritten(std::ostream& out, const Project& project, const fs::path& output,
                   size_t imageBytes, size_t includedBytes) {
  out << "zpack: wrote " << displayPath(output) << " (" << imageBytes
      << " bytes: " << project.block.records.size() << " settings, "
      << project.block.messages.size() << " messages, " << project.block.languageTables.size()
      << " language tables, " << project.files.size()
      << (project.files.size() == 1 ? " included file of " : " included files of ") << includedBytes
      << " bytes";
  if (project.runtimeJar.add)
    out << ", the launcher's runtime " << kRuntimeJarName << " among them";
  out << ")\n";
}

}  // namespace

int runPack(const PackRequest& request, std::ostream& out, std::ostream& err) {
  auto project = loadProject(request.project, err);
  if (!project) return 1;
  const fs::path stubPath = stubOf(request, *project);
  auto stubImage = readStub(stubPath, request, *project, err);
  if (!stubImage) return 1;
  const bool defaultRuntimeJar = addRuntimeJar(*project, request.defaultRuntimeJar);
  size_t includedBytes = 0;
  auto fileData = readIncludedFiles(*project, defaultRuntimeJar, includedBytes, err);
  if (!fileData) return 1;

  const fs::path output = outputOf(request, *project);
  if (!writeProductInfo(*stubImage, project->product, output, err)) return 1;
  setProductIdentity(*project, output);
  const bool msi = project->msi && !request.withoutMsi;
  if (msi && !checkMsiInputs(*project, output, request.msiActions, err)) return 1;

  auto image = assemble(stubPath, *stubImage, *project, *fileData, err);
  if (!image || overwritesAnInput(output, {stubPath, request.project}, err)) return 1;
  std::string error;
  if (!writeFileAtomically(output, *image, error)) {
    err << "zpack: " << error << "\n";
    return 1;
  }
  reportWritten(out, *project, output, image->size(), includedBytes);
  if (msi && !writeMsi(*project, output, request.msiActions, out, err)) return 1;
  return 0;
}

int runMsi(const PackRequest& request, std::ostream& out, std::ostream& err) {
  auto project = loadProject(request.project, err);
  if (!project) return 1;
  if (!project->msi) {
    err << "zpack: " << displayPath(request.project)
        << ": the project has no [msi] section (docs/msi.md)\n";
    return 1;
  }
  const fs::path executable = outputOf(request, *project);
  std::error_code ec;
  if (!fs::is_regular_file(executable, ec)) {
    err << "zpack: " << displayPath(executable)
        << ": not found; zpack msi packages an executable packed (and signed) before: run "
           "zpack on the project first, or name the executable with -o\n";
    return 1;
  }
  return writeMsi(*project, executable, request.msiActions, out, err) ? 0 : 1;
}

}  // namespace zpack
