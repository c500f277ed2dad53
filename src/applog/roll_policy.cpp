#include "applog/roll_policy.h"

#include "base/format.h"

namespace zarvo {
namespace {

// Up to and with the first line end, or everything when there is none.
size_t toFirstLineEnd(std::string_view bytes) {
  const size_t end = bytes.find('\n');
  return end == std::string_view::npos ? bytes.size() : end + 1;
}

}  // namespace

std::u16string RolledName(std::u16string_view path, uint32_t number) {
  return std::u16string(path) + FormatW(".%d", number);
}

std::vector<RollStep> RollSteps(std::u16string_view path, uint32_t keep) {
  if (keep == 0) return {{std::u16string(path), {}}};
  std::vector<RollStep> steps{{RolledName(path, keep), {}}};
  for (uint32_t n = keep - 1; n >= 1; --n) {
    steps.push_back({RolledName(path, n), RolledName(path, n + 1)});
  }
  steps.push_back({std::u16string(path), RolledName(path, 1)});
  return steps;
}

WritePlan PlanWrite(std::string_view bytes, uint64_t size, bool atLineStart, bool newDay,
                    const RollPolicy& policy) {
  if (bytes.empty()) return {};
  const bool overLimit = policy.maxBytes != 0 && size + bytes.size() > policy.maxBytes;
  // An empty file is never rolled: there is nothing to keep.
  const bool dayRoll = policy.daily && newDay && size > 0;
  if (atLineStart && size > 0 && (overLimit || dayRoll)) return {true, 0};
  // The line under way ends in this file; the roll comes after it.
  if (dayRoll) return {false, toFirstLineEnd(bytes)};
  if (!overLimit) return {false, bytes.size()};
  // The whole lines that still fit, or else at least the line under way: a line longer than the
  // limit goes whole into one file.
  const uint64_t room = size < policy.maxBytes ? policy.maxBytes - size : 0;
  if (room > 0) {
    const size_t lastEnd = bytes.substr(0, static_cast<size_t>(room)).rfind('\n');
    if (lastEnd != std::string_view::npos) return {false, lastEnd + 1};
  }
  return {false, toFirstLineEnd(bytes)};
}

}  // namespace zarvo
