#include "servicehost/child_output_win.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "diag/failed_call_log_win.h"
#include "diag/log.h"
#include "servicehost/output_tail.h"
#include "win/exclusive_lock.h"

namespace zarvo {
namespace {

constexpr DWORD kOutputBlockBytes = 6000;

// The consumer thread appends, the service main reads when the child has ended.
struct ChildOutput {
  SRWLOCK lock = SRWLOCK_INIT;
  std::optional<OutputTail> tail;
  std::unique_ptr<RollingLog> log;  // written by the consumer thread only
};
ChildOutput g_childOutput;

void keepOutput(std::string_view bytes) {
  ExclusiveLock guard(g_childOutput.lock);
  if (g_childOutput.tail) g_childOutput.tail->append(bytes);
}

}  // namespace

void KeepOutput(bool keepTail, std::unique_ptr<RollingLog> serviceLog) {
  if (keepTail) {
    ExclusiveLock guard(g_childOutput.lock);
    g_childOutput.tail.emplace();
  }
  g_childOutput.log = std::move(serviceLog);
}

DWORD WINAPI OutputConsumer(LPVOID readEnd) {
  UniqueHandle pipe(static_cast<HANDLE>(readEnd));
  DebugLog("consuming output");
  std::string block(kOutputBlockBytes, '\0');
  DWORD readBytes = 0;
  while (::ReadFile(pipe.get(), block.data(), kOutputBlockBytes, &readBytes, nullptr) &&
         readBytes != 0) {
    const std::string_view bytes(block.data(), readBytes);
    keepOutput(bytes);
    if (g_childOutput.log) g_childOutput.log->write(bytes);
  }
  DebugLog("consuming output done");
  return 0;
}

UniqueHandle StartOutputConsumer(UniqueHandle readEnd) {
  UniqueHandle consumer(::CreateThread(nullptr, 0, OutputConsumer, readEnd.get(), 0, nullptr));
  if (LogIfFailed(consumer.valid(), "CreateThread error (%d)")) {
    readEnd.release();  // the consumer owns it now
  }
  return consumer;
}

std::u16string LastOutput() {
  std::string bytes;
  {
    ExclusiveLock guard(g_childOutput.lock);
    if (g_childOutput.tail) bytes = g_childOutput.tail->text();
  }
  return DecodeChildOutput(bytes);
}

std::u16string DecodeChildOutput(const std::string& bytes) {
  // Java 18 and later write UTF-8 whatever the code page; text in the ANSI code page with any
  // letter outside ASCII is almost never valid UTF-8.
  if (isValidUtf8(bytes)) return fromUtf8(bytes);
  const int size = static_cast<int>(bytes.size());
  const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::u16string text(static_cast<size_t>(units), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wbuf(text), units);
  return text;
}

}  // namespace zarvo
