/*
 * Sorts a command line in one pass into valued options, flags and positional arguments, and stops
 * at the first error, leaving in `parsed` what was read before it.
 */
#include "options.h"

#include <algorithm>

#include "message_line.h"

namespace plchook::lint {

std::string ParseOptions(const std::vector<std::string>& args,
                         const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags, Options& parsed) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.rfind("--", 0) != 0) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Without `=`, `eq` is npos and the name is the whole argument. Only the first `=` splits:
    // `--a=b=c` gives `--a` and `b=c`.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
      if (eq != std::string::npos) {
        parsed.values[name] = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, even `--`.
        parsed.values[name] = args[++i];
      } else {
        return name + " needs a value";
      }
      parsed.valuesInOrder.emplace_back(name, parsed.values[name]);
    } else if (eq == std::string::npos &&
               std::find(flags.begin(), flags.end(), name) != flags.end()) {
      parsed.flags.insert(name);
    } else {
      // A known flag given with `=` ends here too.
      return "unknown option '" + ShownValue(arg) + "'";
    }
  }
  return {};
}

}  // namespace plchook::lint
