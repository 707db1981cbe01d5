// The reports: text for people, JSON for programs (written as the lint writes its strings), JUnit
// for CI servers. Every format, its name and writer, is a row of kFormats.
#include "report.h"

#include <cstdio>
#include <string>

#include "report_writers.h"

namespace plchook::conform {
namespace {

// Turns the outcomes of a finished run into one string in the format asked for. WriteReport finds
// the writer by name in kFormats and calls it with the options, the outcomes in run order and the
// tally. The writers take the passed, failed and skipped counts from the tally without recounting,
// so it must agree with the outcomes. The same table supplies the names for the error message, and
// Replay gives each writer the command it prints for a failure.
std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Gives each check one line, whatever its status, then a closing line of totals.
std::string WriteText(const RunOptions& options, const std::vector<Outcome>& outcomes,
                      const Tally& tally) {
  std::string out = "conform " + options.dll + " (seed " + std::to_string(options.seed) + ")\n";
  for (const Outcome& o : outcomes) {
    char head[64];
    // The widths are minimums that line up the columns. The reason is appended with no separator,
    // so the padding must supply the gap: "projectfiles" has 12 characters and leaves one space of
    // the 13, while a longer name would touch its reason.
    std::snprintf(head, sizeof head, "%-5s %-13s", o.status.c_str(), o.check->name);
    std::string line = head;
    if (o.status != "pass") line += o.reason;
    // Slow but never stalled: what took so long is worth a look, yet it is no hang.
    if (!o.timedOut && o.seconds * 1000 > options.timeoutMs) {
      // The time limit bounds the gap between two steps, not the total, so a check can pass it
      // without hanging: 75.0 s is 75000 ms, over a limit of 60000, and gets this remark.
      line += " [" + Number("%.1f", o.seconds) + " s in all, progressing within every " +
              std::to_string(options.timeoutMs) + " ms]";
    }
    if (o.status == "fail") line += "; replay: " + Replay(options, o.check->name);
    // Notes are added for a pass too, since they report things that do not decide the verdict.
    for (const std::string& note : o.notes) line += " [" + note + "]";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out + std::to_string(tally.passed) + " passed, " + std::to_string(tally.failed) +
         " failed, " + std::to_string(tally.skipped) + " skipped\n";
}

// Builds one object with the checks as an array. JsonString supplies the quotes as well as the
// escaping, so none are written around its results.
std::string WriteJson(const RunOptions& options, const std::vector<Outcome>& outcomes,
                      const Tally& tally) {
  using plchook::lint::JsonString;
  std::string out = "{\"dll\": " + JsonString(options.dll) +
                    ", \"seed\": " + std::to_string(options.seed) + ", \"checks\": [";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    // The comma goes before every element but the first, so none trails at the end and an empty
    // run still yields a valid array.
    out += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + JsonString(o.check->name) +
           ", \"status\": " + JsonString(o.status) + ", \"reason\": " + JsonString(o.reason) +
           ", \"notes\": [";
    for (std::size_t n = 0; n < o.notes.size(); ++n) {
      out += (n ? ", " : "") + JsonString(o.notes[n]);
    }
    out += "], \"seconds\": " + Number("%.3f", o.seconds);
    // The key is absent, not empty, unless the check failed, so readers must treat it as optional.
    if (o.status == "fail") out += ", \"replay\": " + JsonString(Replay(options, o.check->name));
    out += "}";
  }
  return out + "\n], \"passed\": " + std::to_string(tally.passed) +
         ", \"failed\": " + std::to_string(tally.failed) +
         ", \"skipped\": " + std::to_string(tally.skipped) + "}\n";
}

// Escapes the double quote along with the markup characters because the result is used inside
// quoted attributes as well as in element text. Apply it once: a second pass would escape the
// ampersands written by the first.
std::string XmlText(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          out += "&#" + std::to_string(c) + ";";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string WriteJunit(const RunOptions& options, const std::vector<Outcome>& outcomes,
                       const Tally& tally) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The test count includes skipped checks, as it is the number of outcomes.
  out += "<testsuites><testsuite name=\"conform\" tests=\"" + std::to_string(outcomes.size()) +
         "\" failures=\"" + std::to_string(tally.failed) + "\" skipped=\"" +
         std::to_string(tally.skipped) + "\">\n";
  out += "  <properties><property name=\"dll\" value=\"" + XmlText(options.dll) +
         "\"/><property name=\"seed\" value=\"" + std::to_string(options.seed) +
         "\"/></properties>\n";
  for (const Outcome& o : outcomes) {
    // The name is written without XmlText, so names in the table must hold no markup characters or
    // quotes.
    out += "  <testcase classname=\"conform\" name=\"" + std::string(o.check->name) + "\" time=\"" +
           Number("%.3f", o.seconds) + "\">";
    // A pass adds no child element here; the lack of both failure and skipped is what marks it as
    // passed.
    if (o.status == "fail") {
      out += "<failure message=\"" + XmlText(o.reason) +
             "\">replay: " + XmlText(Replay(options, o.check->name)) + "</failure>";
    } else if (o.status == "skip") {
      out += "<skipped message=\"" + XmlText(o.reason) + "\"/>";
    }
    if (!o.notes.empty()) {
      out += "<system-out>";
      for (const std::string& note : o.notes) out += XmlText(note) + "\n";
      out += "</system-out>";
    }
    out += "</testcase>\n";
  }
  return out + "</testsuite></testsuites>\n";
}

struct Format {
  const char* name;
  std::string (*write)(const RunOptions&, const std::vector<Outcome>&, const Tally&);
};

// The first is the default.
const Format kFormats[] = {{"text", WriteText}, {"json", WriteJson}, {"junit", WriteJunit}};

// Compares the exact name, case included, and returns nullptr when no row matches.
const Format* FindFormat(const std::string& name) {
  for (const Format& format : kFormats) {
    if (name == format.name) return &format;
  }
  return nullptr;
}

}  // namespace

// Quotes the path because it may hold spaces. The seed must be the one the run settled on, chosen
// or given, for the check to see the same input again.
std::string Replay(const RunOptions& options, const char* check) {
  return "plchook-host conform --dll \"" + options.dll + "\" --seed " +
         std::to_string(options.seed) + " --only " + check;
}

std::string FormatNames(bool markDefault) {
  std::string names;
  const std::size_t count = sizeof kFormats / sizeof kFormats[0];
  for (std::size_t i = 0; i < count; ++i) {
    // The first name gets no separator, the last " or " and those between a comma, which with the
    // default marked gives "text (default), json or junit".
    names += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + kFormats[i].name;
    if (i == 0 && markDefault) names += " (default)";
  }
  return names;
}

// Run calls this before it starts any child, so a mistyped format fails at once and not after all
// the checks have run.
void RequireFormat(const std::string& format) {
  if (FindFormat(format) == nullptr) {
    throw Error("--format must be " + FormatNames() + ", not '" + format + "'");
  }
}

std::string WriteReport(const RunOptions& options, const std::vector<Outcome>& outcomes,
                        const Tally& tally) {
  // Throws for an unknown name, which is why the lookup below can be dereferenced without a null
  // test.
  RequireFormat(options.format);
  return FindFormat(options.format)->write(options, outcomes, tally);
}

}  // namespace plchook::conform
