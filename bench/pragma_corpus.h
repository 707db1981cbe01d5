// Pragmas as parameter-list declarations carry them: three fixed sizes and a generated corpus.
#ifndef PLCHOOK_BENCH_PRAGMA_CORPUS_H
#define PLCHOOK_BENCH_PRAGMA_CORPUS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// `count` declarations of 80 to 400 bytes as a project's variable lists carry them: parameter-list
// entries with ranges, initial values, SelectText lists and descriptions, array-template instances,
// string values; keys mostly as written by hand, some in other cases, about one in ten with a
// finding. The same every run.
inline std::vector<std::string> Declarations(std::size_t count) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  const char* const lists[] = {"DriveParameters", "Recipes",  "Axes",   "Valves",
                               "Heating",         "Conveyor", "Alarms", "Dosing"};
  const char* const names[] = {"SpeedSetpoint", "RampTime", "TorqueLimit", "Mode",  "Temperature",
                               "Pressure",      "FlowRate", "Timeout",     "Enable"};
  const char* const texts[] = {"Off",  "On",     "Slow",      "Normal speed",
                               "Fast", "Manual", "Automatic", "Service"};
  const char* const notes[] = {"Set at start-up", "Operating mode of the drive, set at start-up",
                               "Limit in 0.1 %", "Read by the HMI every cycle",
                               "Only changed by service staff"};
  std::vector<std::string> result;
  result.reserve(count);
  while (result.size() < count) {
    std::string d;
    const uint32_t kind = next(10);
    const bool wrong = next(10) == 0;
    const int low = static_cast<int>(next(100));
    const int high = low + 1 + static_cast<int>(next(5000));
    if (kind < 6) {
      d = kind == 0 ? "PARAMETER LIST=" : "parameter list=";
      d += lists[next(8)];
      d += " index=16#2" + std::to_string(100 + next(800)) + " subindex=" + (wrong ? "3" : "0");
      d += " name=\"" + std::string(names[next(9)]) + "\"";
      if (next(2) == 0) d += " accesslevel=low accessright=readwrite";
      if (next(3) != 0) {
        d += " MinIntern=" + std::to_string(low) + " MaxIntern=" + std::to_string(high);
      }
      d += " MIN=" + std::to_string(wrong ? high : low) + " MAX=" + std::to_string(high);
      d += " value=" +
           std::to_string(low + static_cast<int>(next(static_cast<uint32_t>(high - low))));
      if (next(3) == 0) {
        d += " SelectText=\"";
        const uint32_t entries = 2 + next(4);
        for (uint32_t i = 0; i < entries; ++i) {
          d += std::to_string(i) + ":" + texts[next(8)] + (i + 1 < entries ? ";\r\n" : "");
        }
        d += "\"";
      }
      if (next(2) == 0) d += " description=\"" + std::string(notes[next(5)]) + "\"";
    } else if (kind < 8) {
      d = "instance list=";
      d += lists[next(8)];
      d += kind == 6 ? " template=ARRAY" : " Template=Array";
      d += std::string(" basesubindex=") + (wrong ? "0" : "1");
      d += " MIN=0 MAX=" + std::to_string(high) + " value=" + (next(2) == 0 ? "TRUE" : "100");
    } else if (kind == 8) {
      d = "parameter list=Texts subindex=0 name=\"" + std::string(names[next(9)]) + "\" value='" +
          texts[next(8)] + "' MIN=10 MAX=5";
      if (next(2) == 0) d += " description=\"" + std::string(notes[next(5)]) + "\"";
    } else {
      d = "parameter list=" + std::string(lists[next(8)]) + " subindex=0 Name=\"" + names[next(9)] +
          "\" minintern=" + std::to_string(low) + " maxintern=" + std::to_string(high) +
          " min=" + std::to_string(low) + " max=" + std::to_string(high) +
          (wrong ? " value= 5" : " value=" + std::to_string(low));
    }
    if (d.size() < 80 || d.size() > 400) continue;
    result.push_back(std::move(d));
  }
  return result;
}

}  // namespace pragma_corpus

#endif
