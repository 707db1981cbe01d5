#ifndef PLCHOOK_LINT_XML_CONTAINER_H
#define PLCHOOK_LINT_XML_CONTAINER_H

#include <string>
#include <string_view>
#include <vector>

#include "source_text.h"

namespace plchook::lint {

// XML files that hold IEC text in some of their elements.
enum class ContainerKind {
  PlcOpenXml,   // PLCopen TC6 XML: the text languages' bodies and the plain-text interface
  CdataObject,  // an object file: its declarations and Structured Text, mostly in CDATA
};

// The IEC text of a container, one piece an element, each as the host holds it with its places
// in the located text (the XML file's characters).
struct ContainerText {
  LocatedText located;
  std::vector<HostPiece> pieces;
  std::vector<UnheldCharacter> unheld;
  std::string error;    // not empty: not well-formed, or an encoding not read; nothing else is set
  bool notIec = false;  // well-formed, but no file of its kind (an .xml that is no PLCopen file)
};

// Reads `bytes` as XML: its encoding from its BOM, else its declaration, else `choice`.
ContainerText ReadContainer(std::string_view bytes, ContainerKind kind, EncodingChoice choice,
                            const HostCodePage& codePage);

}  // namespace plchook::lint

#endif
