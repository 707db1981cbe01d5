/*
 * Keeps the text of each open document in step with the client's edits. Each new text gets a new
 * line index, since positions are resolved through the index and would land elsewhere with a stale
 * one.
 */
#include "document_store.h"

#include <algorithm>
#include <utility>

namespace plchook::lint_server {

void DocumentStore::Open(const std::string& uri, std::string text, std::int64_t version) {
  Document& document = documents_[uri];
  document.text = std::move(text);
  document.text.shrink_to_fit();
  document.version = version;
  document.lines = LineIndex(document.text);
}

bool DocumentStore::Change(const std::string& uri, std::int64_t version,
                           std::vector<TextChange>& changes, PositionEncoding encoding) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return false;
  Document& document = found->second;
  for (TextChange& change : changes) {
    if (!change.from || !change.to) {
      document.text = std::move(change.text);
    } else {
      std::size_t from = OffsetOf(document.text, document.lines, *change.from, encoding);
      std::size_t to = OffsetOf(document.text, document.lines, *change.to, encoding);
      // A range may come reversed; swapped, the unsigned length to - from cannot wrap.
      if (to < from) std::swap(from, to);
      document.text.replace(from, to - from, change.text);
    }
    // Inside the loop, as the next change counts its lines in the text this one made.
    document.lines = LineIndex(document.text);
  }
  document.version = version;
  return true;
}

const Document* DocumentStore::Find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

}  // namespace plchook::lint_server
