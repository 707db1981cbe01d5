#ifndef PLCHOOK_LINT_SERVER_DOCUMENT_STORE_H
#define PLCHOOK_LINT_SERVER_DOCUMENT_STORE_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_positions.h"

namespace plchook::lint_server {

// An open document as the client sent it: its text in UTF-8 and where its lines begin.
struct Document {
  std::string text;
  std::int64_t version = 0;
  LineIndex lines{std::string_view()};
};

// A change of textDocument/didChange: a range replaced, or the whole text without one.
struct TextChange {
  std::optional<Position> from, to;
  std::string text;
};

// The open documents, by the URI string the client sent, byte for byte.
class DocumentStore {
 public:
  void Open(const std::string& uri, std::string text, std::int64_t version);
  // Applies the changes in order, each to the text the one before made. False when the document
  // is not open.
  bool Change(const std::string& uri, std::int64_t version, std::vector<TextChange>& changes,
              PositionEncoding encoding);
  void Close(const std::string& uri) { documents_.erase(uri); }
  const Document* Find(const std::string& uri) const;
  const std::map<std::string, Document>& All() const { return documents_; }

 private:
  std::map<std::string, Document> documents_;
};

}  // namespace plchook::lint_server

#endif
