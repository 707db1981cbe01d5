#ifndef PLCHOOK_TESTS_LINT_DOC_TABLES_H
#define PLCHOOK_TESTS_LINT_DOC_TABLES_H

// The docs as the tests read them that hold the docs' lists to the code's tables.

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace plchook::lint::docs {

// docs/NAME whole; empty when it cannot be read.
inline std::string ReadDoc(const std::string& docsFolder, const std::string& name) {
  std::ifstream file(docsFolder + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The names in backquotes in the first column of the Markdown table whose header row begins with
// `header` (a cell may hold several: "`select`, `ignore`"); `found` says whether there is one.
inline std::set<std::string> FirstColumnNames(const std::string& doc, std::string_view header,
                                              bool& found) {
  std::set<std::string> names;
  const std::size_t table = doc.find("\n" + std::string(header));
  found = table != std::string::npos;
  if (!found) return names;
  const std::size_t end = doc.find("\n\n", table);
  for (std::size_t row = doc.find("\n| `", table); row < end; row = doc.find("\n| `", row + 1)) {
    const std::string cell = doc.substr(row + 2, doc.find(" |", row + 2) - row - 2);
    for (std::size_t at = cell.find('`'); at != std::string::npos;
         at = cell.find('`', cell.find('`', at + 1) + 1)) {
      names.insert(cell.substr(at + 1, cell.find('`', at + 1) - at - 1));
    }
  }
  return names;
}

}  // namespace plchook::lint::docs

#endif
