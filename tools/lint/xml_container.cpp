#include "xml_container.h"

#include <algorithm>
#include <memory>
#include <rapidxml.hpp>

#include "ascii_case.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

using Node = rapidxml::xml_node<char>;

std::string_view Name(const Node& node) { return {node.name(), node.name_size()}; }

// The name without its namespace prefix.
std::string_view LocalName(const Node& node) {
  const std::string_view name = Name(node);
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view Attribute(const Node& node, std::string_view name) {
  for (const auto* a = node.first_attribute(); a != nullptr; a = a->next_attribute()) {
    if (std::string_view(a->name(), a->name_size()) == name) {
      return {a->value(), a->value_size()};
    }
  }
  return {};
}

// The elements whose text is IEC source, by local name.
constexpr std::string_view kPlcOpenText[] = {"ST", "IL", "InterfaceAsPlainText"};
constexpr std::string_view kObjectText[] = {"Declaration", "ST"};
// Text inside an element of PLCopen XML is wrapped in an XHTML element.
constexpr std::string_view kTextWrapper = "xhtml";
constexpr std::string_view kPlcOpenNamespace = "http://www.plcopen.org/xml/tc6";

// How many bytes of raw XML text at `at` one character of the parsed text came from: an entity
// the parser replaced, or 0 for a byte as it stands.
std::size_t EntityLength(std::string_view raw, std::size_t at) {
  if (raw[at] != '&') return 0;
  const std::string_view rest = raw.substr(at);
  for (const std::string_view named : {"&amp;", "&apos;", "&quot;", "&lt;", "&gt;"}) {
    if (rest.substr(0, named.size()) == named) return named.size();
  }
  if (rest.substr(0, 2) != "&#") return 0;
  const std::size_t semicolon = rest.find(';');
  return semicolon == std::string_view::npos ? 0 : semicolon + 1;
}

class Reader {
 public:
  Reader(ContainerText& out, const char* buffer, const FromUnicode& fromUnicode)
      : out_(out), buffer_(buffer), fromUnicode_(fromUnicode) {}

  void Walk(const Node& node, const std::string_view* names, std::size_t count) {
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling()) {
      if (child->type() != rapidxml::node_element) continue;
      if (std::find(names, names + count, LocalName(*child)) != names + count) {
        HostPiece piece;
        Collect(*child, piece);
        if (!piece.owned.empty()) out_.pieces.push_back(std::move(piece));
      } else {
        Walk(*child, names, count);
      }
    }
  }

 private:
  // An element's text: its text and CDATA, and that of its XHTML wrapper.
  void Collect(const Node& element, HostPiece& piece) {
    for (const Node* child = element.first_node(); child != nullptr;
         child = child->next_sibling()) {
      if (child->type() == rapidxml::node_cdata) {
        Append(Offset(*child), std::string_view(child->value(), child->value_size()), piece);
      } else if (child->type() == rapidxml::node_data) {
        Data(*child, piece);
      } else if (child->type() == rapidxml::node_element && LocalName(*child) == kTextWrapper) {
        Collect(*child, piece);
      }
    }
  }

  // Text with its entities replaced: in runs between them, each placed where it stands.
  void Data(const Node& data, HostPiece& piece) {
    const std::string_view parsed(data.value(), data.value_size());
    const std::string_view raw = out_.located.text;
    std::size_t r = Offset(data), runFrom = 0, runAt = r;
    for (std::size_t d = 0; d < parsed.size();) {
      const std::size_t entity = r < raw.size() ? EntityLength(raw, r) : 0;
      if (entity == 0) {
        ++d, ++r;
        continue;
      }
      Append(runAt, parsed.substr(runFrom, d - runFrom), piece);
      // The parser writes a character reference as UTF-8, whatever the file's encoding.
      const auto lead = static_cast<unsigned char>(parsed[d]);
      const std::size_t length = std::min<std::size_t>(lead >= 0xF0   ? 4
                                                       : lead >= 0xE0 ? 3
                                                       : lead >= 0xC0 ? 2
                                                                      : 1,
                                                       parsed.size() - d);
      if (out_.located.ansi && length > 1) {
        std::size_t i = d;
        const char32_t c = DecodeUtf8(parsed, i);
        piece.map.Anchor(piece.owned.size(), r);
        if (!fromUnicode_ || !fromUnicode_(c, piece.owned)) {
          piece.owned += '?';
          out_.unheld.push_back({r, c, false});
        }
      } else {
        Append(r, parsed.substr(d, length), piece);
      }
      d += length;
      r += entity;
      runFrom = d;
      runAt = r;
    }
    Append(runAt, parsed.substr(runFrom), piece);
  }

  void Append(std::size_t at, std::string_view text, HostPiece& piece) {
    if (!text.empty()) AppendHostText(out_.located, at, text, fromUnicode_, piece, out_.unheld);
  }

  // Where a node's text begins: the parser replaces entities in place, so what it gives starts
  // where the raw text does.
  std::size_t Offset(const Node& node) const {
    return static_cast<std::size_t>(node.value() - buffer_);
  }

  ContainerText& out_;
  const char* buffer_;
  const FromUnicode& fromUnicode_;
};

// The parser, and the reading of its tree, go down an element a call: a file nested deeper than
// any container is refused before it could use up a thread's stack (1 MiB on Windows).
constexpr std::size_t kDeepest = 512;

// Whether elements nest deeper than `limit` in `text`: each start tag one level down, each end
// tag or empty element's end one up; comments, CDATA, declarations and quoted attribute values
// are passed over. It counts no fewer levels than the parser goes down.
bool NestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  const auto past = [&](std::size_t from, std::string_view end) {
    const std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
  };
  for (std::size_t i = text.find('<'); i < text.size(); i = text.find('<', i)) {
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 4) == "<!--") {
      i = past(i + 4, "-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      i = past(i + 9, "]]>");
    } else if (rest.substr(0, 2) == "<?") {
      i = past(i + 2, "?>");
    } else if (rest.substr(0, 2) == "<!") {
      i = past(i + 2, ">");
    } else if (rest.substr(0, 2) == "</") {
      depth -= depth > 0 ? 1 : 0;
      i = past(i + 2, ">");
    } else {
      // A start tag: to its '>', past quoted values; "/>" ends it at once.
      char quote = 0;
      std::size_t k = i + 1;
      for (; k < text.size() && (quote != 0 || text[k] != '>'); ++k) {
        if (quote == 0 && (text[k] == '"' || text[k] == '\'')) {
          quote = text[k];
        } else if (text[k] == quote) {
          quote = 0;
        }
      }
      if (k >= text.size() || text[k - 1] != '/') {
        if (++depth > limit) return true;
      }
      i = k;
    }
  }
  return false;
}

// The code page's own names of itself, as XML declarations give them.
bool NamesCodePage(std::string_view name, unsigned codePage) {
  if (codePage == 1252) {
    for (const std::string_view n :
         {"windows-1252", "cp1252", "iso-8859-1", "latin1", "us-ascii"}) {
      if (SameLetters(name, n)) return true;
    }
  }
  if (codePage == 932) {
    for (const std::string_view n : {"shift_jis", "windows-31j", "cp932", "us-ascii"}) {
      if (SameLetters(name, n)) return true;
    }
  }
  return false;
}

}  // namespace

ContainerText ReadContainer(std::string_view bytes, ContainerKind kind, EncodingChoice choice,
                            const HostCodePage& codePage) {
  ContainerText out;
  const auto [bomEncoding, bom] = ReadBom(bytes);
  out.located = Locate(bytes, bomEncoding, bom);
  const std::string_view text = out.located.text;
  if (NestsDeeperThan(text, kDeepest)) {
    out.error = "its elements nest deeper than " + std::to_string(kDeepest) + " levels";
    return out;
  }
  // The parser writes into its text: a copy, with the NUL it ends at.
  const std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
  std::copy(text.begin(), text.end(), buffer.get());
  buffer[text.size()] = '\0';
  rapidxml::xml_document<char> document;
  try {
    document.parse<rapidxml::parse_validate_closing_tags | rapidxml::parse_declaration_node>(
        buffer.get());
  } catch (const rapidxml::parse_error& error) {
    const std::size_t at =
        std::min(static_cast<std::size_t>(error.where<char>() - buffer.get()), text.size());
    const std::vector<std::size_t> starts = LineStarts(text.substr(0, at));
    out.error = "not well-formed XML: line " + std::to_string(starts.size()) + ": " + error.what();
    return out;
  }
  // A NUL ends the parser's text early: what follows it was never read.
  if (text.find('\0') != std::string_view::npos) {
    out.error = "not well-formed XML: a NUL byte on line " +
                std::to_string(LineStarts(text.substr(0, text.find('\0'))).size());
    return out;
  }
  if (bom == 0) {
    const Node* first = document.first_node();
    const std::string_view declared =
        first != nullptr && first->type() == rapidxml::node_declaration
            ? Attribute(*first, "encoding")
            : std::string_view();
    if (declared.empty()) {
      out.located.encoding = ChosenEncoding(text, choice);
    } else if (SameLetters(declared, "utf-8")) {
      out.located.encoding = SourceEncoding::Utf8;
    } else if (NamesCodePage(declared, codePage.number)) {
      out.located.encoding = SourceEncoding::Ansi;
    } else {
      // The name as the file spells it, if it is printable ASCII: the error stays one line.
      std::string name(declared.substr(0, 40));
      for (char& c : name) {
        if (c < ' ' || c > '~') c = '?';
      }
      out.error = "its encoding '" + name +
                  "' is not read (UTF-8, UTF-16 with a BOM, or the ANSI code page " +
                  std::to_string(codePage.number) + ")";
      return out;
    }
    out.located.ansi = out.located.encoding == SourceEncoding::Ansi;
  }
  const Node* root = document.first_node();
  while (root != nullptr && root->type() != rapidxml::node_element) root = root->next_sibling();
  Reader reader(out, buffer.get(), codePage.fromUnicode);
  if (kind == ContainerKind::PlcOpenXml) {
    // Its namespace, the default one or that of the root's prefix.
    std::string xmlns = "xmlns";
    if (root != nullptr && LocalName(*root).size() < Name(*root).size()) {
      xmlns += ":" + std::string(Name(*root).substr(0, Name(*root).find(':')));
    }
    if (root == nullptr || LocalName(*root) != "project" ||
        Attribute(*root, xmlns).substr(0, kPlcOpenNamespace.size()) != kPlcOpenNamespace) {
      out.notIec = true;
      return out;
    }
    reader.Walk(document, kPlcOpenText, std::size(kPlcOpenText));
  } else {
    reader.Walk(document, kObjectText, std::size(kObjectText));
  }
  return out;
}

}  // namespace plchook::lint
