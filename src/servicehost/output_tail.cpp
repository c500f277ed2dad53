/*
 * Keeps a sliding window of the child's latest output bytes and turns it into text on demand;
 * dropped_ remembers any discard, so text() can skip a possibly split first line.
 */
#include "servicehost/output_tail.h"

#include <algorithm>

namespace zarvo {

void OutputTail::append(std::string_view bytes) {
  if (bytes.size() >= capacity_) {
    // A chunk exactly as large as the window drops nothing only when the window was empty.
    dropped_ = dropped_ || bytes.size() > capacity_ || !bytes_.empty();
    bytes_.assign(bytes.substr(bytes.size() - capacity_));
    return;
  }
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

}  // namespace zarvo
