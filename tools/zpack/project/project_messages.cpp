// [messages] and [languages]: the launcher's texts, the shipped ones and the project's own, and
// the per-language tables chosen by the user's locale.

#include <toml++/toml.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "config/locale.h"
#include "project/default_messages.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

std::map<int32_t, std::u16string> Loader::messageTable(const toml::table& table,
                                                       const std::string& path) {
  std::map<int32_t, std::u16string> texts;
  for (auto&& [k, v] : table) {
    std::string entryPath = path + "." + std::string(k.str());
    auto id = parseInt32(k.str());
    if (!id) {
      fail(k.source().begin.line, entryPath, "expected a message id (a number such as 1000)");
      continue;
    }
    if (auto text = utf16(v, entryPath)) texts[*id] = std::move(*text);
  }
  return texts;
}

void Loader::loadMessages(const toml::table& root) {
  for (const DefaultMessage& m : defaultMessages()) {
    project_.block.messages.try_emplace(m.id, m.text);  // service.description came first
  }
  std::set<int32_t> ownTexts;  // ids whose base text the project replaces
  if (const toml::table* messages = section(root, "messages")) {
    for (auto& [id, text] : messageTable(*messages, "messages")) {
      project_.block.messages[id] = std::move(text);
      ownTexts.insert(id);
    }
  }

  // Sorted by prefix, so a table whose prefix extends another's ("de_CH" after "de") comes
  // later and wins where both apply.
  std::map<std::string, std::map<int32_t, std::u16string>> tables;
  for (const DefaultLanguageTable& t : defaultLanguageTables()) {
    auto& entries = tables[std::string(t.prefix)];
    // A shipped translation of a text the project replaced would bring the old text back for
    // that language; the project's own text is shown instead.
    for (const DefaultMessage& m : t.messages) {
      if (ownTexts.count(m.id) == 0) entries[m.id] = m.text;
    }
  }
  if (const toml::table* languages = section(root, "languages")) {
    for (auto&& [prefix, node] : *languages) {
      std::string path = "languages." + std::string(prefix.str());
      bool valid = prefix.str().size() <= zarvo::kLocaleNameMaxChars &&
                   std::all_of(prefix.str().begin(), prefix.str().end(), [](char c) {
                     return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
                   });
      if (!valid) {
        fail(prefix.source().begin.line, path,
             "expected a locale prefix such as \"de\" or \"pt_BR\" (the launcher's locale names "
             "have at most " +
                 std::to_string(zarvo::kLocaleNameMaxChars) + " characters: letters and '_')");
        continue;
      }
      const toml::table* table = asTable(node, path);
      if (!table) continue;
      auto& entries = tables[std::string(prefix.str())];
      for (auto& [id, text] : messageTable(*table, path)) entries[id] = std::move(text);
    }
  }
  for (auto& [prefix, entries] : tables) {
    project_.block.languageTables.push_back({prefix, std::move(entries)});
  }
}

}  // namespace zpack
