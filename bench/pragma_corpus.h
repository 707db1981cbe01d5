// Pragmas as parameter-list declarations carry them, in three sizes.
#ifndef PLCHOOK_BENCH_PRAGMA_CORPUS_H
#define PLCHOOK_BENCH_PRAGMA_CORPUS_H

#include <string>

namespace pragma_corpus {

// About 80 bytes: an array-template instance with its range.
inline const char kShort[] =
    "instance list=Axes template=ARRAY basesubindex=1 MIN=0 MAX=4000 value=100";

// About 300 bytes: a parameter-list entry with both ranges, an initial value and a SelectText list.
inline const char kTypical[] =
    "parameter list=DriveParameters index=16#2100 subindex=0 name=\"SpeedMode\" "
    "accesslevel=low accessright=readwrite MinIntern=0 MaxIntern=3 MIN=0 MAX=3 value=1 "
    "SelectText=\"0:Stopped;\r\n1:Slow;\r\n2:Normal speed;\r\n3:Fast\" "
    "member=Mode description=\"Operating mode of the drive, set at start-up\"";

// `bytes` long (about): a parameter list whose SelectText list names every entry, the range keys
// after it, so every key search crosses the whole text.
inline std::string Long(std::size_t bytes) {
  std::string text = "parameter list=Recipes subindex=0 SelectText=\"";
  for (int i = 0; text.size() + 64 < bytes; ++i) {
    text += std::to_string(i) + ":Recipe step " + std::to_string(i) + ";\r\n";
  }
  text += "\" MinIntern=0 MaxIntern=9999 MIN=0 MAX=9999 value=1";
  return text;
}

}  // namespace pragma_corpus

#endif
