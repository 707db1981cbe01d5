// plchook-host conform: reads the options as every command does and runs conform (tools/conform).
#include <cstdio>
#include <string>

#include "commands.h"
#include "conform.h"
#include "host.h"
#include "text.h"

namespace plchook_host {
namespace {

namespace conform = plchook::conform;

// The hidden options are the runner's, for the child it starts.
const std::vector<std::string> kValued = {"--seed",     "--only",      "--skip",  "--timeout-ms",
                                          "--format",   "--output",    "--child", "--result",
                                          "--progress", "--dll-folder"};

// An option that was not given and one given as an empty text both come back empty here, so
// callers that must tell them apart ask values.count first.
std::string Value(const Arguments& args, const char* name) {
  const auto found = args.values.find(name);
  return found == args.values.end() ? std::string() : found->second;
}

// The upper bound is the largest 32-bit value, so the cast to uint32_t drops no bits. Both callers
// test for --seed first, so the parser is not handed the empty text of a missing option.
uint32_t Seed(const Arguments& args) {
  return static_cast<uint32_t>(ParseInteger(Value(args, "--seed"), "--seed", 0, 0xFFFFFFFFLL));
}

void PrintList() {
  Print(
      "usage: plchook-host conform [--dll PATH] [--seed N] [--only CHECK,...] "
      "[--skip CHECK,...]\n"
      "                            [--timeout-ms N] [--format text|json|junit] "
      "[--output FILE] | --list\n"
      "Runs each check against the hook DLL in a child process of its own, which fails when\n"
      "it makes no progress for the time limit (default %lu ms), from a private temporary\n"
      "folder holding copies of the DLL and of the stand-ins. A failure tells how to replay\n"
      "it: the same --seed, --only CHECK.\n\n"
      "checks:\n%s\n"
      "exit status: 0 every check run passed, 1 a check failed or could not run, "
      "2 usage or load error\n",
      conform::kDefaultTimeoutMs, conform::CheckDescriptions().c_str());
}

// Fills the child's options from the hidden ones. Seed and time limit are assigned when given and
// otherwise keep what ChildOptions starts with. The return value becomes the exit status of the
// child process.
int RunAsChild(const Invocation& call, const Arguments& args) {
  conform::ChildOptions child;
  child.check = Value(args, "--child");
  child.dll = call.dll.path();
  child.dllFolder = Value(args, "--dll-folder");
  child.result = Value(args, "--result");
  child.progress = Value(args, "--progress");
  if (args.values.count("--seed")) child.seed = Seed(args);
  if (args.values.count("--timeout-ms")) {
    // The limit runs from 1 ms to one hour (3600000 ms), the same range RunConform accepts, so a
    // value that passes there passes here too.
    child.timeoutMs = static_cast<unsigned long>(
        ParseInteger(Value(args, "--timeout-ms"), "--timeout-ms", 1, 3600000));
  }
  return conform::RunChild(child);
}

}  // namespace

int RunConform(Invocation& call) {
  const Arguments args = ParseArguments(call, kValued, {"--list"});
  // Answered before the positional arguments are looked at, so --list with a stray argument still
  // prints the list and succeeds.
  if (args.Has("--list")) {
    PrintList();
    return kExitOk;
  }
  if (!args.positional.empty()) Usage(call, "unknown argument '" + args.positional[0] + "'");
  // The child branch leaves before --only, --skip, --format and --output are read; given together
  // with --child they have no effect.
  if (args.values.count("--child")) return RunAsChild(call, args);

  conform::RunOptions options;
  options.dll = call.dll.path();
  if (args.values.count("--seed")) {
    options.seed = Seed(args);
    // Kept apart from the value, so that an explicit --seed 0 still counts as given.
    options.seedGiven = true;
  }
  if (args.values.count("--only")) options.only = conform::ChecksNamed(Value(args, "--only"));
  if (args.values.count("--skip")) options.skip = conform::ChecksNamed(Value(args, "--skip"));
  if (args.values.count("--timeout-ms")) {
    options.timeoutMs = static_cast<unsigned long>(
        ParseInteger(Value(args, "--timeout-ms"), "--timeout-ms", 1, 3600000));
  }
  if (args.values.count("--format")) options.format = Value(args, "--format");
  // The format is examined before Run, so an unsupported one need not cost a whole run first.
  conform::RequireFormat(options.format);

  const conform::RunResult result = conform::Run(options);
  WriteOutput(result.report, Value(args, "--output"));
  // A check that could not run has not passed: only leaving it out makes the run succeed.
  if (!result.notChecked.empty()) {
    std::string names;
    // Joins the names with commas and no spaces, the form --skip takes: two checks a and b become
    // "a,b", ready to paste.
    for (const std::string& name : result.notChecked) names += (names.empty() ? "" : ",") + name;
    // The report may still sit in the stdout buffer; flushing it first keeps it ahead of the
    // message when both streams go to one place.
    std::fflush(stdout);
    PrintError("plchook-host: conform: not checked: %s (leave out with --skip %s)\n", names.c_str(),
               names.c_str());
  }
  return result.failed > 0 || !result.notChecked.empty() ? kExitFindings : kExitOk;
}

}  // namespace plchook_host
