/*
 * Keeps a bounded tail of the child's raw output bytes and builds the event log texts the service
 * host reports. append keeps at most capacity_ bytes and sets dropped_ once anything is discarded.
 * text() then starts after the first line feed and strips NULs. The text builders join the exit
 * code or timeout with the redirected file names and the already decoded last output.
 */
#include "service/output_tail.h"

#include <algorithm>

#include "base/format.h"

namespace zarvo {

void OutputTail::append(std::string_view bytes) {
  // A block at least as large as the capacity replaces everything. It counts as a drop if it is
  // larger or if bytes were kept before. With capacity 8: 8 bytes into an empty tail drops
  // nothing; 10 bytes keep the last 8 and set dropped_.
  if (bytes.size() >= capacity_) {
    dropped_ = dropped_ || bytes.size() > capacity_ || !bytes_.empty();
    bytes_.assign(bytes.substr(bytes.size() - capacity_));
    return;
  }
  // With capacity 8, 6 bytes kept and 4 appended: the excess is 2, so the two oldest bytes are
  // erased and 8 remain.
  const size_t excess =
      bytes_.size() + bytes.size() > capacity_ ? bytes_.size() + bytes.size() - capacity_ : 0;
  if (excess > 0) {
    bytes_.erase(0, excess);
    dropped_ = true;
  }
  bytes_.append(bytes);
}

std::string OutputTail::text() const {
  std::string_view kept = bytes_;
  if (dropped_) {
    const size_t lineFeed = kept.find('\n');
    if (lineFeed != std::string_view::npos) kept.remove_prefix(lineFeed + 1);
  }
  std::string out;
  std::copy_if(kept.begin(), kept.end(), std::back_inserter(out), [](char c) { return c != 0; });
  return out;
}

namespace {

// The files the application's output goes to, then its last output, each when there is one.
std::u16string whereTheOutputIs(std::u16string_view output, const RedirectedOutput& redirected) {
  std::u16string text;
  // The error file comes first. The first file named is set off by a blank line, and a second file
  // follows on the next line.
  if (!redirected.errorFile.empty()) {
    text += u"\n\nIts standard error goes to " + redirected.errorFile + u".";
  }
  if (!redirected.outputFile.empty()) {
    text += (redirected.errorFile.empty() ? u"\n\n" : u"\n") +
            (u"Its standard output goes to " + redirected.outputFile + u".");
  }
  if (!output.empty()) text += u"\n\nIts last output:\n" + std::u16string(output);
  return text;
}

}  // namespace

std::u16string ChildFailureText(uint32_t exitCode, std::u16string_view output,
                                const RedirectedOutput& redirected) {
  // Codes from 0x80000000 up print in hexadecimal, e.g. 0xC0000005; smaller codes print in
  // decimal.
  const std::u16string text =
      exitCode >= 0x80000000u ? FormatW("The application ended with exit code 0x%08X.", exitCode)
                              : FormatW("The application ended with exit code %d.", exitCode);
  return text + whereTheOutputIs(output, redirected);
}

std::u16string StopTimeoutText(uint32_t timeoutMillis, std::u16string_view output,
                               const RedirectedOutput& redirected) {
  const std::u16string text = FormatW(
      "The application did not stop within %s of the stop request. The service ended it, with "
      "every process it started. The stacks of its threads, written to its standard error "
      "shortly before, show where it was held up.",
      DurationText(timeoutMillis));
  return text + whereTheOutputIs(output, redirected);
}

std::u16string DurationText(uint32_t millis) {
  // Only whole seconds are turned into seconds: 30000 gives "30 seconds", 1000 gives "1 second",
  // 4500 stays "4500 ms".
  if (millis % 1000 != 0) return FormatW("%d ms", millis);
  const uint32_t seconds = millis / 1000;
  return FormatW(seconds == 1 ? "%d second" : "%d seconds", seconds);
}

std::u16string ChildNotStartedText(std::u16string_view reason) {
  std::u16string text = u"The service could not start the application's process: ";
  text += reason;
  if (!text.ends_with(u'.')) text += u'.';  // the system's messages end in one already
  return text;
}

}  // namespace zarvo
