#include "config/file_source_win.h"

#include <algorithm>
#include <cstring>

namespace zarvo {
namespace {
// The buffer's size, and the size from which a read goes straight to the caller.
constexpr size_t kBufferBytes = 64 * 1024;
// The first fill: the headers of an executable fit, and its configuration block mostly does.
constexpr size_t kFirstFillBytes = 4 * 1024;
}  // namespace

FileSource::FileSource(HANDLE file) : file_(file), nextFill_(kFirstFillBytes) {
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file_, &size)) size_ = static_cast<uint64_t>(size.QuadPart);
}

// Loads the buffer from the current position; false when nothing could be read there.
bool FileSource::fill() {
  buffered_ = 0;
  bufferStart_ = position_;
  if (position_ >= size_) return false;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position_);
  if (!::SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) {
    lastError_ = ::GetLastError();
    return false;
  }
  if (!buffer_) buffer_.reset(new unsigned char[kBufferBytes]);
  const size_t want = nextFill_;
  nextFill_ = std::min(nextFill_ * 2, kBufferBytes);
  DWORD got = 0;
  if (!::ReadFile(file_, buffer_.get(), static_cast<DWORD>(want), &got, nullptr)) {
    lastError_ = ::GetLastError();
    got = 0;
  }
  buffered_ = got;
  return got > 0;
}

size_t FileSource::readDirect(unsigned char* destination, size_t count) {
  if (position_ >= size_) return 0;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position_);
  if (!::SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) {
    lastError_ = ::GetLastError();
    return 0;
  }
  const auto chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(file_, destination, chunk, &got, nullptr)) {
    lastError_ = ::GetLastError();
    return 0;
  }
  position_ += got;
  return got;
}

size_t FileSource::read(void* destination, size_t count) {
  auto* out = static_cast<unsigned char*>(destination);
  size_t done = 0;
  while (done < count) {
    const bool inBuffer = position_ >= bufferStart_ && position_ < bufferStart_ + buffered_;
    if (!inBuffer && count - done >= kBufferBytes) {
      // Large reads (included files) go straight to the caller: no second copy.
      const size_t got = readDirect(out + done, count - done);
      done += got;
      if (got == 0) break;
      continue;
    }
    if (!inBuffer && !fill()) break;
    const auto offset = static_cast<size_t>(position_ - bufferStart_);
    const size_t n = std::min(count - done, buffered_ - offset);
    std::memcpy(out + done, buffer_.get() + offset, n);
    done += n;
    position_ += n;
  }
  return done;
}

}  // namespace zarvo
