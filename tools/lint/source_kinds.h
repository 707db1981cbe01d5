#ifndef PLCHOOK_LINT_SOURCE_KINDS_H
#define PLCHOOK_LINT_SOURCE_KINDS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source_text.h"

namespace plchook::lint {

// How a kind of source file is read.
enum class SourceReader {
  Plain,        // IEC text
  Export,       // IEC text as the host exports it, whose header may say that comments nest
  PlcOpenXml,   // PLCopen TC6 XML; another .xml holds no IEC text and is passed over in a walk
  CdataObject,  // an object file with its IEC text in XML elements
};

// The source kinds by extension: a folder is searched for these unless --extensions says
// otherwise, and each is read by its reader.
struct SourceKind {
  std::string_view extension;  // as files spell it; matched in any ASCII case
  SourceReader reader;
};
inline constexpr SourceKind kSourceKinds[] = {
    {"st", SourceReader::Plain},          {"il", SourceReader::Plain},
    {"exp", SourceReader::Export},        {"iec", SourceReader::Plain},
    {"xml", SourceReader::PlcOpenXml},    {"TcPOU", SourceReader::CdataObject},
    {"TcGVL", SourceReader::CdataObject}, {"TcDUT", SourceReader::CdataObject},
};

// The extensions of every kind, comma-separated.
std::string DefaultExtensionList();
std::vector<std::string> DefaultExtensions();
// The reader of a file by its extension; an extension of no kind (given with --extensions) is
// read as plain IEC text.
SourceReader ReaderOf(std::string_view path);

// What the lint is told about reading sources.
struct SourceReading {
  EncodingChoice encoding = EncodingChoice::Auto;
  HostCodePage codePage;
  // Whether comments nest, when the command line says so; else an export's header says.
  std::optional<bool> nestedComments;
};

// A source's IEC text as the host holds it, in pieces, each placed in the located text.
struct SourceDocument {
  LocatedText located;
  std::vector<HostPiece> pieces;
  std::vector<UnheldCharacter> unheld;
  std::string error;        // not empty: not checked, for this reason
  bool passedOver = false;  // holds no IEC text of its kind (an .xml that is no PLCopen file)
  // One piece, the located text itself from its start: the scanner's positions are the
  // reports'.
  bool asIs = false;
};

SourceDocument ReadSource(SourceReader reader, std::string_view bytes,
                          const SourceReading& reading);

}  // namespace plchook::lint

#endif
