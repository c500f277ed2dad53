// A ByteSource over an open file handle, read through a buffer: the ConfigBlock is read as
// thousands of small fields, and one ReadFile per field would cost a system call each. The reads
// start small and grow: the first ones serve the executable's headers and its few kilobytes of
// configuration, and a page of the buffer costs more to touch the first time than to read into,
// so a start reads no more than it uses.
#pragma once

#include <memory>

#include "config/byte_source.h"
#include "win/windows.h"

namespace zarvo {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE file);
  void seek(uint64_t offset) override { position_ = offset; }
  uint64_t position() const override { return position_; }
  uint64_t remaining() const override { return position_ < size_ ? size_ - position_ : 0; }
  size_t read(void* destination, size_t count) override;
  uint32_t lastError() const override { return lastError_; }

 private:
  bool fill();
  size_t readDirect(unsigned char* destination, size_t count);

  HANDLE file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;  // allocated at the first fill, never initialised
  size_t buffered_ = 0;                      // bytes of buffer_ that hold the file's
  size_t nextFill_;                          // bytes the next fill asks for
  uint64_t bufferStart_ = 0;                 // file offset of buffer_[0]
  uint32_t lastError_ = 0;
};

}  // namespace zarvo
