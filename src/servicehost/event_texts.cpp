/*
 * Builds the event log texts from plain values and touches no shared state. ChildFailureText and
 * StopTimeoutText each put a headline first, then append whereTheOutputIs, which adds the redirect
 * files and the last output as separate paragraphs. ChildNotStartedText wraps one of the reason
 * strings that ChildLineProblem, PipesNotMadeReason or ProcessNotCreatedReason produce.
 */
#include "servicehost/event_texts.h"

#include "base/format.h"

namespace zarvo {

namespace {

// The files the application's output goes to, then its last output, each when there is one.
std::u16string whereTheOutputIs(std::u16string_view output, const RedirectedOutput& redirected) {
  std::u16string text;
  if (!redirected.errorFile.empty()) {
    text += u"\n\nIts standard error goes to " + redirected.errorFile + u".";
  }
  if (!redirected.outputFile.empty()) {
    // After an error-file line the output-file line follows on the next line; alone, it opens its
    // own paragraph with a blank line before it.
    text += (redirected.errorFile.empty() ? u"\n\n" : u"\n") +
            (u"Its standard output goes to " + redirected.outputFile + u".");
  }
  if (!output.empty()) text += u"\n\nIts last output:\n" + std::u16string(output);
  return text;
}

}  // namespace

std::u16string ChildFailureText(uint32_t exitCode, std::u16string_view output,
                                const RedirectedOutput& redirected) {
  // Codes from 0x80000000 on are shown in hexadecimal, so 3221225477 reads as 0xC0000005 while
  // exit code 1 stays 1.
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
  // Only whole seconds are spelled out: 30000 gives "30 seconds", 1000 gives "1 second", 4500
  // stays "4500 ms", and 0 passes the test and gives "0 seconds".
  if (millis % 1000 != 0) return FormatW("%d ms", millis);
  const uint32_t seconds = millis / 1000;
  return FormatW(seconds == 1 ? "%d second" : "%d seconds", seconds);
}

std::u16string ChildNotStartedText(std::u16string_view reason) {
  std::u16string text = u"The service could not start the application's process: ";
  text += reason;
  // An empty reason leaves the text ending in ": ", so a full stop is added there too.
  if (!text.ends_with(u'.')) text += u'.';  // the system's messages end in one already
  return text;
}

std::u16string ChildLineProblem(const ChildLine& line) {
  switch (line.status) {
    case ChildLineStatus::Ok:
      return {};
    case ChildLineStatus::UnquotablePiece:
      return u"the start argument " + line.culprit +
             u" holds both quote characters, which no command line passes";
    case ChildLineStatus::TooLong:
      return FormatW("its command line would be longer than %d characters",
                     static_cast<int32_t>(kChildCommandLineMaxChars));
  }
  // Reached only for a status value outside the listed cases; it gives the same empty text as Ok.
  return {};
}

std::u16string PipesNotMadeReason(uint32_t error) {
  return FormatW("the pipes to it could not be made (error %d)", static_cast<int32_t>(error));
}

std::u16string ProcessNotCreatedReason(uint32_t error, std::u16string_view systemMessage) {
  return FormatW("error %d, %s", static_cast<int32_t>(error), systemMessage);
}

}  // namespace zarvo
