// Where the ConfigBlock sits in a launcher executable: right after the raw data of the last
// section of its PE section table, found by reading the headers from the file.
#pragma once

#include "config/field_reader.h"

namespace zarvo {

// Moves the reader to the first byte of the block: just after the raw data of the last
// section in the PE section table, read from the file (not from the loaded image). Offsets are
// 32-bit, as in the headers, so a damaged header can only point somewhere inside the first
// 4 GiB, where a read fails cleanly.
bool seekToConfigBlock(FieldReader& reader);

// Whether the file holds a ConfigBlock where seekToConfigBlock finds it (its magic number):
// a launcher packed by zpack, of any version.
bool carriesConfigBlock(FieldReader& reader);

}  // namespace zarvo
