/*
 * Joins and splits the '|'-separated installed-version record for narrow and wide text, with one
 * template for each direction, so writer and parser agree on the field order. write puts the three
 * names and the start flag first, then the files; parse splits at every separator, checks the
 * first four fields, makes installDir end in a backslash and drops empty file fields. The four
 * public overloads only choose the character type.
 */
#include "installed_version_record.h"

namespace zarvo::msi {

namespace {

// The fields in their order: the three names, the start flag, then the files.
template <class Char>
std::basic_string<Char> write(const InstalledVersionRecord<Char>& record) {
  using Text = std::basic_string<Char>;
  // The start flag is written as one character, '1' or '0', which parse reads back by comparing
  // with "1".
  std::vector<Text> fields = {record.installDir, record.serviceName, record.executable,
                              Text(1, static_cast<Char>(record.startService ? '1' : '0'))};
  fields.insert(fields.end(), record.files.begin(), record.files.end());
  // fields always holds at least the four fixed entries, so front() is never taken from an empty
  // vector. Example: {"C:\App", "Svc", "app.exe", true, {"a.dll"}} gives
  // "C:\App|Svc|app.exe|1|a.dll".
  Text text = fields.front();
  for (size_t i = 1; i < fields.size(); ++i) {
    text += static_cast<Char>(kInstalledVersionSeparator);
    text += fields[i];
  }
  return text;
}

template <class Char>
std::vector<std::basic_string<Char>> splitFields(std::basic_string_view<Char> text) {
  const Char separator = static_cast<Char>(kInstalledVersionSeparator);
  std::vector<std::basic_string<Char>> fields;
  size_t start = 0;
  // Each field runs from start to the next separator; at the last one the npos count takes the
  // rest. "a||b" gives "a", "", "b", a trailing '|' gives a trailing empty field, and empty text
  // gives one empty field.
  for (size_t bar = text.find(separator);; bar = text.find(separator, start)) {
    fields.emplace_back(text.substr(start, bar == text.npos ? bar : bar - start));
    if (bar == text.npos) break;
    start = bar + 1;
  }
  return fields;
}

template <class Char>
bool parse(std::basic_string_view<Char> text, InstalledVersionRecord<Char>& out) {
  using Text = std::basic_string<Char>;
  std::vector<Text> fields = splitFields(text);
  // "C:\App|Svc|app.exe" has three fields and is refused.
  if (fields.size() < 4 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
    return false;
  }
  out.installDir = fields[0];
  // The trailing backslash lets callers join installDir and a relative file name directly.
  if (out.installDir.back() != static_cast<Char>('\\')) out.installDir += static_cast<Char>('\\');
  out.serviceName = fields[1];
  out.executable = fields[2];
  // Any value other than exactly "1", "0" included, reads as false.
  out.startService = fields[3] == Text(1, static_cast<Char>('1'));
  out.files.assign(fields.begin() + 4, fields.end());
  // Drops empty file fields, such as the one a trailing separator leaves.
  std::erase(out.files, Text());
  return true;
}

}  // namespace

std::string WriteInstalledVersion(const InstalledVersionRecord<char>& record) {
  return write(record);
}

std::wstring WriteInstalledVersion(const InstalledVersionRecord<wchar_t>& record) {
  return write(record);
}

bool ParseInstalledVersion(std::string_view text, InstalledVersionRecord<char>& out) {
  return parse(text, out);
}

bool ParseInstalledVersion(std::wstring_view text, InstalledVersionRecord<wchar_t>& out) {
  return parse(text, out);
}

}  // namespace zarvo::msi
