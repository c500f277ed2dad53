#include "jvmlaunch/app_logs_win.h"

#include <array>
#include <memory>
#include <string>

#include "applog/log_settings.h"
#include "applog/rolling_log_win.h"
#include "base/text.h"
#include "diag/log.h"
#include "jvmlaunch/launch_win.h"
#include "jvmlaunch/log_natives.h"
#include "state/launcher_state.h"
#include "win/console_win.h"

namespace zarvo {
namespace {

class AppLogs final : public LogSink {
 public:
  void open() {
    const RollPolicy policy = ConfiguredRollPolicy();
    const std::u16string errorPath = RedirectedLogFile(true);
    const std::u16string outputPath = RedirectedLogFile(false);
    openStream(kLogStreamErr, errorPath, policy);
    // Both streams into one file: one writer for both, so that neither splits the other's lines.
    if (target(kLogStreamErr) == kLogStreamErr && equalIgnoringAsciiCase(outputPath, errorPath)) {
      targets_[kLogStreamOut] = kLogStreamErr;
    } else {
      openStream(kLogStreamOut, outputPath, policy);
    }
  }

  int target(int stream) override {
    return stream == kLogStreamErr || stream == kLogStreamOut
               ? targets_[static_cast<size_t>(stream)]
               : -1;
  }

  bool write(int stream, std::string_view bytes) override {
    const int file = target(stream);
    return file >= 0 && files_[static_cast<size_t>(file)]->write(bytes);
  }

 private:
  void openStream(int stream, const std::u16string& path, const RollPolicy& policy) {
    if (path.empty()) return;
    const auto index = static_cast<size_t>(stream);
    std::u16string why = u"its path holds a variable that has no value";
    if (!path.starts_with(u'$') && (files_[index] = RollingLog::Open(path, policy, why))) {
      targets_[index] = stream;
      DebugLog("log file %s opened for stream %d", path, stream);
      return;
    }
    const std::u16string note = u"zarvo: System." +
                                std::u16string(stream == kLogStreamErr ? u"err" : u"out") +
                                u" is not redirected to " + path + u": " + why +
                                u". Its output stays on the process's own stream.\n";
    DebugLogError("%s", note);
    writeStderr(note);
  }

  std::array<std::unique_ptr<RollingLog>, 2> files_;
  std::array<int, 2> targets_ = {-1, -1};
};

}  // namespace

void SetUpApplicationLogs(JNIEnv* env) {
  // "/run" leaves the output on the console: the runtime gets no paths, and no natives either.
  if (NoRedirectFlag()) return;
  // Never destroyed: the application's threads write through it until the process ends.
  static AppLogs* logs = new AppLogs();
  if (RegisterLogNatives(env, logs)) logs->open();
}

}  // namespace zarvo
