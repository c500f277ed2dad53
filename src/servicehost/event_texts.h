// The texts the service writes to the event log when its application fails: an end with an
// error, a stop that did not finish in time, a start that could not happen and why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "servicehost/child_command_line.h"

namespace zarvo {

// Where the Java side sends the application's standard error and output; empty when a stream
// is not redirected (it then goes into the child's output, which the host keeps).
struct RedirectedOutput {
  std::u16string errorFile;
  std::u16string outputFile;
};

// The event log text for a child that ended with `exitCode` by itself: the code (in hexadecimal
// from 0x80000000 on, the form of Windows' status codes such as 0xC0000005), the files the
// application's output was redirected to, then the child's last output (already decoded), when
// there is any.
std::u16string ChildFailureText(uint32_t exitCode, std::u16string_view output,
                                const RedirectedOutput& redirected = {});

// The event log text for an application that did not stop within `timeoutMillis` of the stop
// request and was ended, with the same details.
std::u16string StopTimeoutText(uint32_t timeoutMillis, std::u16string_view output,
                               const RedirectedOutput& redirected = {});

// "30 seconds", "1 second", "4500 ms".
std::u16string DurationText(uint32_t millis);

// The event log text for a child that could not be started, and why.
std::u16string ChildNotStartedText(std::u16string_view reason);

// Why the child could not be started, as ChildNotStartedText takes it: a command line that
// could not be built (a piece with both quote characters, or longer than
// kChildCommandLineMaxChars); the pipes to it that could not be made; the process that could
// not be created, with the system's message for the error.
std::u16string ChildLineProblem(const ChildLine& line);
std::u16string PipesNotMadeReason(uint32_t error);
std::u16string ProcessNotCreatedReason(uint32_t error, std::u16string_view systemMessage);

}  // namespace zarvo
