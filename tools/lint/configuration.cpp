/*
 * Finds the run's TOML configuration and applies its keys as if they were options of the command
 * line. ReadConfiguration looks through the raw arguments for a named file or a refusal of any,
 * and otherwise climbs from the current folder to the nearest file of the configuration's name.
 * Reader then parses that file, matches each top-level key with a LintOption and passes the value
 * to the option's own `set`, which fills the parsed arguments. Each step returns an empty string
 * to go on or a message that ends the reading.
 */
#include "configuration.h"

#include <algorithm>
#include <cstdint>

#include "baseline.h"
#include "message_line.h"
#include "report_escapes.h"
#include "source_files.h"
#include "toml_reader.h"

namespace plchook::lint {
namespace {

// The file's name and the line, as every message about it begins.
std::string At(const std::string& file, const toml::source_region& where) {
  return DisplayName(file) + ":" + std::to_string(where.begin.line);
}

// Drops the leading "--", which every option's name must therefore have; Take puts it back to look
// a key up.
std::string KeyOf(const LintOption& option) { return std::string(option.name.substr(2)); }

std::string Keys(const std::vector<LintOption>& options) {
  std::vector<std::string> keys;
  for (const LintOption& option : options) {
    if (option.configured != Configured::No) keys.push_back(KeyOf(option));
  }
  std::sort(keys.begin(), keys.end());
  std::string list;
  for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + key;
  return list;
}

// What a key's value is expected to be, for a message.
std::string_view Expected(Configured kind) {
  switch (kind) {
    case Configured::Text:
      return "a string";
    case Configured::List:
      return "an array of strings";
    case Configured::Each:
      return "an array of strings";
    case Configured::Path:
      return "a path, as a string";
    case Configured::Flag:
      return "true or false";
    case Configured::No:
      break;
  }
  return "no value";
}

// The strings of an array of strings, or none when it is something else or empty.
bool Strings(const toml::node& value, std::vector<std::string>& out) {
  const toml::array* array = value.as_array();
  if (array == nullptr || array->empty()) return false;
  for (const toml::node& item : *array) {
    const std::optional<std::string_view> text = item.value<std::string_view>();
    // Strings added before the bad item stay in `out`; the callers give up on false, so they are
    // not used.
    if (!text) return false;
    out.emplace_back(*text);
  }
  return true;
}

class Reader {
 public:
  Reader(const std::vector<LintOption>& options, SourceFiles& files, LintArguments& parsed,
         bool writesAlone)
      : options_(options), files_(files), parsed_(parsed), writesAlone_(writesAlone) {}

  // Reads the file at `path` (as it is named in messages), whose paths are relative to the folder
  // whose place is `folder`, seen from the current folder's place `current`.
  std::string Read(const std::string& path, const std::string& folder, const std::string& current) {
    folder_ = folder;
    current_ = current;
    SourceText text;
    std::string reason;
    if (!files_.Read(path, text, reason)) {
      return "cannot read the configuration " + DisplayName(path) + ": " + reason;
    }
    // Copied because the parse comes after Release, and Release must come first: its result tells
    // whether the text was read whole.
    const std::string bytes(text.View());
    if (!text.Release()) {
      return "cannot read the configuration " + DisplayName(path) +
             ": it was cut short while it was read";
    }
    const toml::parse_result result = toml::parse(bytes, path);
    // The failure is in the result and not thrown, so it has to be tested before table() is asked
    // for.
    if (!result) {
      const toml::parse_error& error = result.error();
      return At(path, error.source()) + ": not TOML: " + MessageLine(error.description());
    }
    // Stops at the first key that is wrong; what earlier keys have set stays in the parsed
    // arguments.
    for (const auto& [key, value] : result.table()) {
      if (std::string wrong = Take(path, key, value); !wrong.empty()) return wrong;
    }
    return {};
  }

 private:
  std::string Take(const std::string& path, const toml::key& key, const toml::node& value) {
    const std::string name = "--" + std::string(key.str());
    const LintOption* option = FindLintOption(options_, name);
    if (option == nullptr || option->configured == Configured::No) {
      // Read by the program that has it.
      for (const LintOption& other : {CodePageOption(), JobsOption()}) {
        // The key is accepted here without a look at its value.
        if (other.name == name && other.configured != Configured::No) return {};
      }
      return At(path, key.source()) + ": '" + ShownValue(key.str()) + "' is no key of " +
             std::string(kConfigurationName) + " (" + Keys(options_) + ")";
    }
    const std::string where = At(path, value.source());
    const std::string wrongKind =
        where + ": " + std::string(key.str()) + " is " + std::string(Expected(option->configured));
    // One call of `set` is made for each element: a text, a list and a flag give one, an array of
    // kind Each gives one for each string.
    std::vector<std::string> values;
    switch (option->configured) {
      case Configured::Text:
        // value_exact does not convert, so true or 1.5 is refused as a text, while the integer 3
        // is passed on as "3".
        if (const auto text = value.value_exact<std::string_view>()) {
          values.emplace_back(*text);
        } else if (const auto number = value.value_exact<std::int64_t>()) {
          values.push_back(std::to_string(*number));
        } else {
          return wrongKind;
        }
        break;
      case Configured::List: {
        std::vector<std::string> items;
        // A lone string will do in place of an array; ["a", "b"] is passed on as the single value
        // "a,b".
        if (const auto text = value.value_exact<std::string_view>()) {
          items.emplace_back(*text);
        } else if (!Strings(value, items)) {
          return wrongKind;
        }
        std::string joined;
        for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
        values.push_back(joined);
        break;
      }
      case Configured::Each:
        if (!Strings(value, values)) return wrongKind;
        break;
      // With the current folder /w/app and the file in /w, "base.json" is the place /w/base.json
      // and is passed on as "../base.json". The text is escaped first because places are kept
      // escaped, and PathOfPlace takes that back at the end. An empty string is refused, since
      // joined it would name the folder itself.
      case Configured::Path: {
        const auto text = value.value_exact<std::string_view>();
        if (!text || text->empty()) return wrongKind;
        // Relative to the file's folder, named from the current folder as the run names paths.
        values.push_back(
            PathOfPlace(RelativePlace(current_, JoinedPlace(folder_, DisplayName(*text)))));
        break;
      }
      case Configured::Flag: {
        const auto on = value.value_exact<bool>();
        if (!on) return wrongKind;
        // False means the contrary option, which replaces `option` for the call below; where there
        // is none, false asks for nothing.
        if (!*on) {
          option = option->contrary.empty() ? nullptr : FindLintOption(options_, option->contrary);
          if (option == nullptr) return {};
        }
        // A flag has no text, but one empty element is needed for the loop below to call `set` at
        // all.
        values.emplace_back();
        break;
      }
      case Configured::No:
        break;
    }
    // A baseline written without one named to read records the run's findings, as it does
    // without a configuration.
    if (name == "--baseline" && writesAlone_) return {};
    for (const std::string& text : values) {
      if (std::string wrong = option->set(text, parsed_); !wrong.empty()) {
        return where + ": " + MessageLine(wrong);
      }
    }
    return {};
  }

  const std::vector<LintOption>& options_;
  SourceFiles& files_;
  LintArguments& parsed_;
  const bool writesAlone_;
  std::string folder_, current_;
};

}  // namespace

// `used` may be null; otherwise it gets the path of the file chosen, even if reading it then
// fails, and is cleared when none is used.
std::string ReadConfiguration(const std::vector<std::string>& args,
                              const std::vector<LintOption>& options, SourceFiles& files,
                              LintArguments& parsed, std::string* used) {
  std::string named;
  bool none = false, given = false, baseline = false, written = false;
  // Ends at "--", after which nothing is an option. rfind with position 0 tests for a prefix, and
  // the '=' in it keeps longer option names from matching.
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    baseline = baseline || args[i] == "--baseline" || args[i].rfind("--baseline=", 0) == 0;
    written =
        written || args[i] == "--write-baseline" || args[i].rfind("--write-baseline=", 0) == 0;
    if (args[i] == "--no-config") {
      none = true;
    } else if (args[i].rfind("--config=", 0) == 0) {
      named = args[i].substr(9);
      given = true;
    } else if (args[i] == "--config" && i + 1 < args.size()) {
      // Steps over the value, so that it is not taken for an option itself. Of several --config
      // the last one counts.
      named = args[++i];
      given = true;
    }
  }
  if (none && given) return "--config and --no-config say the opposite";
  if (used != nullptr) used->clear();
  if (none) return {};
  const std::string current = BaselinePlace(files.Absolute("."));
  std::string path, folder;
  if (given) {
    if (named.empty()) return "--config names no file";
    path = named;
    folder = FolderOfPlace(BaselinePlace(files.Absolute(named)));
  } else {
    for (std::string at = current;; at = FolderOfPlace(at)) {
      const std::string candidate = JoinedPlace(at, kConfigurationName);
      const std::string candidatePath = PathOfPlace(candidate);
      // A folder that happens to have the configuration's name is passed over and the climb goes
      // on.
      if (!files.Identity(candidatePath).empty() && !files.IsDirectory(candidatePath)) {
        path = PathOfPlace(RelativePlace(current, candidate));
        folder = at;
        break;
      }
      // A repository's settings are its own: none from above its root.
      if (FolderOfPlace(at) == at ||
          !files.Identity(PathOfPlace(JoinedPlace(at, ".git"))).empty()) {
        return {};
      }
    }
  }
  if (used != nullptr) *used = path;
  // The last argument is true when the command line writes a baseline but names none to read.
  return Reader(options, files, parsed, written && !baseline).Read(path, folder, current);
}

}  // namespace plchook::lint
