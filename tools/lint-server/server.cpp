/*
 * Serves an editor over JSON-RPC: RunServer passes blocks of input to Server::Feed, which takes
 * whole messages from the reader, parses them and gives each to State::Handle. An edit only
 * changes the stored text and marks its URI dirty; the lint runs before the next message that is
 * no edit, or at the end of the block. Configure merges the workspace's file and the client's
 * settings into the linter, at initialize and whenever either is said to have changed. Before
 * initialize only exit is acted on, and the encoding agreed there is used for every position
 * afterwards.
 */
#include "server.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "baseline.h"
#include "configuration.h"
#include "document_lint.h"
#include "document_store.h"
#include "file_uri.h"
#include "lint_options.h"
#include "message_reader.h"
#include "source_files.h"
#include "text_positions.h"

namespace plchook::lint_server {
namespace {

using nlohmann::json;

// JSON-RPC's and the protocol's error codes.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
};

constexpr std::string_view kSource = "plchook-lint";
constexpr const char* kRulesAnchor = "#rules-suppressions-and-baselines";
constexpr const char* kSettingsSection = "plchook-lint";

// A member of an object, or null when it is absent or `j` is no object.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  // A member that is JSON null counts as absent too. The pointer goes into `j`, so it lasts only
  // while `j` is neither changed nor replaced.
  const auto found = j.find(key);
  return found == j.end() || found->is_null() ? nullptr : &*found;
}

// The options an editor's settings take, by the command line's names without "--"; the others of
// the table (a report's format, a walk's extensions) mean nothing for a document and are passed
// over, so that one set of settings serves the command line's table and the editor.
constexpr std::string_view kEditorOptions[] = {
    "--codepage", "--nested-comments", "--no-nested-comments",
    "--select",   "--ignore",          "--baseline"};

// The client's settings: their own section, or all of them as one.
const json& SettingsSection(const json& given) {
  const json* section = Member(given, kSettingsSection);
  return section != nullptr ? *section : given;
}

// Sets `args` from settings named as the lint's options (`"nested-comments": true`, `"ignore":
// ["a", "b"]` or `"a,b"`, `"codepage": 932`), each through its row of the options' table; returns
// what is wrong, one line, empty when nothing is.
std::string ApplySettings(const json& settings, const std::vector<lint::LintOption>& options,
                          lint::LintArguments& args) {
  if (!settings.is_object())
    return settings.is_null() ? std::string() : "the settings are no object";
  // nlohmann::json keeps an object's keys sorted, so the settings are applied in that order and
  // not as the client wrote them.
  for (const auto& [key, value] : settings.items()) {
    // Configure reads "documentation" itself, as it is no option of the table.
    if (key == "documentation" || value.is_null()) continue;
    const std::string name = "--" + key;
    const lint::LintOption* option = lint::FindLintOption(options, name);
    if (option == nullptr) return "no setting '" + key + "'";
    if (std::find(std::begin(kEditorOptions), std::end(kEditorOptions), name) ==
        std::end(kEditorOptions)) {
      // Known to the table but not meant for an editor: passed over without a look at its value,
      // while a name the table lacks is an error.
      continue;
    }
    std::string text, why;
    if (option->value.empty()) {
      if (!value.is_boolean()) return "'" + key + "' is true or false";
      // False is applied through the option's contrary, so that "nested-comments": false can undo
      // what the workspace's file turned on. Without a contrary, false changes nothing.
      const lint::LintOption* contrary = lint::FindLintOption(options, option->contrary);
      if (value.get<bool>()) {
        why = option->set("", args);
      } else if (contrary != nullptr) {
        why = contrary->set("", args);
      }
    } else {
      if (value.is_string()) {
        text = value.get<std::string>();
      } else if (value.is_number_unsigned()) {
        text = std::to_string(value.get<std::uint64_t>());
      } else if (value.is_array()) {
        for (const json& item : value) {
          if (!item.is_string()) return "'" + key + "' is a list of texts";
          // ["a", "b"] becomes "a,b", the form the command line takes.
          text += (text.empty() ? "" : ",") + item.get<std::string>();
        }
      } else {
        return "'" + key + "' is a text";
      }
      // An empty list or text is the option not given, as an editor's default writes it.
      if (text.empty()) continue;
      why = option->set(text, args);
    }
    // Stops at the first error with `args` partly set, so the caller must not use them then.
    if (!why.empty()) return why;
  }
  return lint::FinishLintArguments(args);
}

}  // namespace

struct Server::State {
  ServerHost host;
  MessageReader reader;
  DocumentStore documents;
  DocumentLinter linter;
  PositionEncoding encoding = PositionEncoding::kUtf16;
  // initialized opens the other methods; shutdown refuses further requests and makes the exit
  // status 0; ended stops the reading.
  bool initialized = false, shutdown = false, ended = false;
  bool push = true;              // diagnostics pushed, else pulled
  std::string root;              // the workspace's folder, '/'-separated
  json client = json::object();  // the client's settings as it sent them
  std::string documentation;
  // URIs of open documents whose text changed since their findings were last pushed.
  std::set<std::string> dirty;
  std::map<std::string, std::size_t> published;  // by URI: a hash of the diagnostics last pushed

  // Copies from host and not from `given`, which has been moved from by then; this relies on host
  // being declared before documentation.
  explicit State(ServerHost given) : host(std::move(given)), documentation(host.documentation) {}

  void SendBody(const std::string& body) {
    // Content-Length counts bytes, as size() does, not characters.
    host.write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  void Send(const json& message) {
    // By default dump throws on invalid UTF-8. Messages may quote raw bytes of the stream or of a
    // file, so bad ones are written as U+FFFD instead.
    SendBody(message.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  void Reply(const json& id, json result) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }
  void Fail(const json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }
  void Notify(const char* method, json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  void ShowError(const std::string& message) {
    Notify("window/showMessage", {{"type", 1}, {"message", "plchook-lint: " + message}});
  }

  // The settings of the workspace's file, then the client's over them; the linter keeps what
  // it had when they cannot be used, and the client is told why.
  void Configure() {
    std::vector<lint::LintOption> options = lint::LintOptions();
    options.push_back(lint::CodePageOption());  // plchook-lint's own, as its command line
    options.push_back(lint::JobsOption());
    lint::LintArguments args;
    // The workspace's file first, as the command line reads it there; its paths are absolute.
    std::string configured;
    if (host.files != nullptr && !root.empty()) {
      const std::string file = ResolvedPath(root, std::string(lint::kConfigurationName));
      // Without an identity no file is read and nothing is shown, as a workspace need not have
      // one.
      if (!host.files->Identity(file).empty()) {
        if (const std::string wrong =
                lint::ReadConfiguration({"--config", file}, options, *host.files, args);
            !wrong.empty()) {
          ShowError(wrong);
          // The failed read may have set some arguments already; the client's settings then start
          // from the defaults.
          args = lint::LintArguments();
        }
        if (!args.baseline.empty()) args.baseline = host.files->Absolute(args.baseline);
        // Remembered to tell, further down, whether the client named a baseline of its own.
        configured = args.baseline;
      }
    }
    if (const std::string wrong = ApplySettings(client, options, args); !wrong.empty()) {
      ShowError(wrong);
      // Leaves before anything is assigned: the linter and the documentation's address stay as
      // they were.
      return;
    }
    const json* named = Member(client, "documentation");
    documentation =
        named != nullptr && named->is_string() ? named->get<std::string>() : host.documentation;
    LintSettings settings;
    settings.codePage = args.codePageNumber;
    // Left unset otherwise, so that an export's header can still decide.
    if (args.nestingGiven) settings.nestedComments = args.nestedComments;
    settings.ignored = args.ignored;
    if (!args.baseline.empty()) {
      // The client's is relative to the workspace's folder.
      const std::string path =
          args.baseline == configured ? args.baseline : ResolvedPath(root, args.baseline);
      std::string bytes, why;
      if (!host.readFile(path, bytes, why)) {
        // The other settings are still applied, only without a baseline.
        ShowError("cannot read the baseline " + path + ": " + why);
      } else if (long version = 0; !ReadBaselineOf(path, bytes, version, settings)) {
        // Drops entries that were read before the baseline was refused, as one of an older version
        // may have been read in full.
        settings.baseline.clear();
      }
    }
    if (const std::string wrong = linter.Configure(settings); !wrong.empty()) ShowError(wrong);
  }

  // The baseline's entries; false, told to the client, when it is none or of the first form,
  // whose names are relative to a folder a run was given, which no editor knows.
  bool ReadBaselineOf(const std::string& path, const std::string& bytes, long& version,
                      LintSettings& settings) {
    if (const std::string wrong = lint::ReadBaseline(bytes, settings.baseline, version);
        !wrong.empty()) {
      ShowError(path + " is no baseline: " + wrong);
      return false;
    }
    if (version < lint::kBaselineVersion) {
      ShowError(path + " is a baseline of version " + std::to_string(version) +
                ": write it again with this plchook-lint to use it here");
      return false;
    }
    settings.baselineFolder = lint::FolderOfPlace(lint::BaselinePlace(path));
    return true;
  }

  // Turns UTF-8 offsets of the text into the protocol's lines and characters, counted in the
  // agreed encoding. `d.lines` must belong to `d.text`, which the store sees to.
  json Range(const Document& d, std::size_t begin, std::size_t end) const {
    const Position from = PositionOf(d.text, d.lines, begin, encoding);
    const Position to = PositionOf(d.text, d.lines, end, encoding);
    return {{"start", {{"line", from.line}, {"character", from.character}}},
            {"end", {{"line", to.line}, {"character", to.character}}}};
  }

  std::size_t Offset(const Document& d, const json& position) const {
    // A missing or mistyped member throws a json::exception here, which Handle answers as invalid
    // parameters.
    return OffsetOf(
        d.text, d.lines,
        {position.at("line").get<std::size_t>(), position.at("character").get<std::size_t>()},
        encoding);
  }

  json Diagnostics(const std::string& uri, const Document& d) const {
    json items = json::array();
    // Lints the text anew at each call, for pushed and pulled diagnostics alike; nothing is
    // cached.
    for (const TextFinding& f : linter.Lint(PathOfUri(uri), d.text)) {
      json item = {{"range", Range(d, f.begin, f.end)},
                   {"severity", 1},
                   {"source", kSource},
                   {"message", f.message}};
      // A finding about the text's encoding has no rule and so gets no code, and CodeActions
      // offers nothing for it.
      if (!f.rule.empty()) {
        item["code"] = f.rule;
        if (!documentation.empty())
          item["codeDescription"] = {{"href", documentation + kRulesAnchor}};
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  // The diagnostics written once, into the message as they are: a document's may be many.
  void Publish(const std::string& uri, const Document* d, bool always) {
    if (!push) return;
    // Without a document the list is empty, which clears what the client still shows for a closed
    // one.
    const json items = d != nullptr ? Diagnostics(uri, *d) : json::array();
    const std::string shown = items.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::size_t hash = std::hash<std::string>{}(shown);
    const auto last = published.find(uri);
    // After a change of settings, only documents whose diagnostics differ are sent again. An edit
    // passes `always`, because the version sent along is new even when the findings are the same.
    if (!always && last != published.end() && last->second == hash) return;
    if (d != nullptr) {
      published[uri] = hash;
    } else {
      published.erase(uri);
    }
    std::string body =
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)" +
        json(uri).dump(-1, ' ', false, json::error_handler_t::replace);
    if (d != nullptr) body += R"(,"version":)" + std::to_string(d->version);
    // The two braces close params and the message, both opened in the text above.
    body.append(R"(,"diagnostics":)").append(shown).append("}}");
    SendBody(body);
  }

  void PublishChanged() {
    // Find gives a document for each of these, since only open ones are marked and didClose takes
    // its URI out. A null here would clear the client's list instead.
    for (const std::string& uri : dirty) Publish(uri, documents.Find(uri), true);
    dirty.clear();
  }

  void Handle(const json& message);
  json Initialize(const json& params);
  json CodeActions(const json& params) const;
  json Hover(const json& params) const;
  json Completion(const json& params) const;
};

json Server::State::Initialize(const json& params) {
  const json* capabilities = Member(params, "capabilities");
  // Named, so that `caps` can refer to it for the whole method when the client sent no
  // capabilities.
  const json empty = json::object();
  const json& caps = capabilities != nullptr ? *capabilities : empty;
  if (const json* general = Member(caps, "general")) {
    if (const json* encodings = Member(*general, "positionEncodings");
        encodings && encodings->is_array()) {
      for (const json& e : *encodings) {
        // Taken wherever it stands in the client's list; without it the protocol's default,
        // UTF-16, stays.
        if (e == "utf-8") encoding = PositionEncoding::kUtf8;
      }
    }
  }
  const json* textDocument = Member(caps, "textDocument");
  const bool canPull = textDocument != nullptr && Member(*textDocument, "diagnostic") != nullptr;
  // Pull is used only by a client that names "diagnostic" and not "publishDiagnostics". One that
  // names both, or neither, is pushed to.
  const bool canPush =
      textDocument == nullptr || Member(*textDocument, "publishDiagnostics") != nullptr || !canPull;
  push = canPush;
  // Only the first folder counts. rootUri, and after it rootPath, are looked at only when there is
  // no list of folders or an empty one.
  if (const json* folders = Member(params, "workspaceFolders");
      folders && folders->is_array() && !folders->empty()) {
    if (const json* uri = Member(folders->front(), "uri"); uri && uri->is_string())
      root = PathOfUri(uri->get<std::string>());
  } else if (const json* uri = Member(params, "rootUri"); uri && uri->is_string()) {
    root = PathOfUri(uri->get<std::string>());
  } else if (const json* path = Member(params, "rootPath"); path && path->is_string()) {
    root = path->get<std::string>();
  }
  if (const json* options = Member(params, "initializationOptions"))
    client = SettingsSection(*options);
  // Needs root and client, so it comes after both. Its errors go out as window/showMessage, which
  // the protocol allows before the reply to initialize.
  Configure();
  // Sync kind 2 is incremental: the client sends ranges to replace, which DocumentStore::Change
  // applies in order.
  json result = {{"capabilities",
                  {{"positionEncoding", encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
                   {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                   {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                   {"hoverProvider", true},
                   {"completionProvider", {{"triggerCharacters", {"{", " "}}}}}},
                 {"serverInfo", {{"name", kSource}, {"version", host.version}}}};
  // Announced only when nothing is pushed, so that a client does not get the same findings both
  // ways.
  if (!push) {
    result["capabilities"]["diagnosticProvider"] = {{"interFileDependencies", false},
                                                    {"workspaceDiagnostics", false}};
  }
  return result;
}

json Server::State::CodeActions(const json& params) const {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  json actions = json::array();
  const Document* d = documents.Find(uri);
  if (d == nullptr) return actions;
  // The diagnostics the client names; without any of ours, the findings on the range's lines.
  std::vector<std::pair<std::size_t, std::string>> wanted;
  const json* context = Member(params, "context");
  const json* given = context != nullptr ? Member(*context, "diagnostics") : nullptr;
  // Each is taken as the finding of its rule on its line: a client may send back a range it
  // counted in other units than it was given.
  const std::vector<TextFinding> findings = linter.Lint(PathOfUri(uri), d->text);
  const auto lineOf = [&](const TextFinding& f) { return d->lines.LineOf(f.begin); };
  if (given != nullptr && given->is_array()) {
    for (const json& diagnostic : *given) {
      const json* source = Member(diagnostic, "source");
      const json* code = Member(diagnostic, "code");
      // A diagnostic without a source is accepted by its code alone; one that names another tool
      // is not ours to fix.
      if ((source != nullptr && *source != kSource) || code == nullptr || !code->is_string()) {
        continue;
      }
      const std::size_t line = diagnostic.at("range").at("start").at("line").get<std::size_t>();
      for (const TextFinding& f : findings) {
        // Two findings of one rule on the same line are both taken, as the line alone cannot tell
        // them apart.
        if (f.rule == *code && lineOf(f) == line) wanted.emplace_back(f.begin, f.rule);
      }
    }
  }
  // Also reached when the named diagnostics match no finding any more, for example after an edit.
  // Both end lines of the range are included.
  if (wanted.empty()) {
    const std::size_t line = params.at("range").at("start").at("line").get<std::size_t>();
    const std::size_t lastLine = params.at("range").at("end").at("line").get<std::size_t>();
    for (const TextFinding& f : findings) {
      if (!f.rule.empty() && lineOf(f) >= line && lineOf(f) <= lastLine) {
        wanted.emplace_back(f.begin, f.rule);
      }
    }
  }
  // unique drops only neighbours, so the sort must come first. Two diagnostics of one rule on one
  // line, with two findings there, give four entries, of which two remain.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  const std::string path = PathOfUri(uri);
  for (const auto& [begin, rule] : wanted) {
    for (const DocumentLinter::Fix& fix : linter.SuppressionFixes(path, d->text, begin, rule)) {
      json edit = {{"range", Range(*d, fix.edit.begin, fix.edit.end)}, {"newText", fix.edit.text}};
      json action = {{"title", fix.title},
                     {"kind", "quickfix"},
                     {"edit", {{"changes", {{uri, json::array({std::move(edit)})}}}}}};
      // Names the client's own diagnostics of this rule in the action, so that the editor can tie
      // the fix to them.
      if (given != nullptr && given->is_array()) {
        json named = json::array();
        for (const json& diagnostic : *given) {
          const json* code = Member(diagnostic, "code");
          if (code != nullptr && *code == rule) named.push_back(diagnostic);
        }
        if (!named.empty()) action["diagnostics"] = std::move(named);
      }
      // One action in the whole answer is marked, the first, so that an editor applying the
      // preferred fix has a single choice.
      if (actions.empty()) action["isPreferred"] = true;
      actions.push_back(std::move(action));
    }
  }
  return actions;
}

json Server::State::Hover(const json& params) const {
  const Document* d = documents.Find(params.at("textDocument").at("uri").get<std::string>());
  // A null result is the protocol's way to say there is nothing to show; it is no error.
  if (d == nullptr) return nullptr;
  const std::optional<KeyAt> key = linter.KeyUnder(d->text, Offset(*d, params.at("position")));
  if (!key) return nullptr;
  return {{"contents",
           {{"kind", "markdown"},
            {"value", "`" + std::string(key->key) + "` " + std::string(key->meaning) + "\n\n" +
                          std::string(key->asks)}}},
          {"range", Range(*d, key->begin, key->end)}};
}

json Server::State::Completion(const json& params) const {
  json items = json::array();
  const Document* d = documents.Find(params.at("textDocument").at("uri").get<std::string>());
  if (d == nullptr || !linter.InPragma(d->text, Offset(*d, params.at("position")))) return items;
  // Offers the whole table whatever has been typed; narrowing it down is left to the client.
  for (const KeyAt& key : PragmaKeys()) {
    items.push_back({{"label", std::string(key.key)},
                     {"kind", 10},  // a property
                     {"detail", std::string(key.meaning)},
                     {"documentation", std::string(key.asks)}});
  }
  return items;
}

void Server::State::Handle(const json& message) {
  const json* method = Member(message, "method");
  const json* idMember = Member(message, "id");
  // An id that is neither a text nor a whole number cannot be echoed, so the answer carries null.
  const json id = idMember != nullptr && (idMember->is_string() || idMember->is_number_integer())
                      ? *idMember
                      : json(nullptr);
  const json* version = Member(message, "jsonrpc");
  if (version == nullptr || *version != "2.0" || (method == nullptr && idMember == nullptr) ||
      (method != nullptr && !method->is_string())) {
    Fail(id, kInvalidRequest, "not a JSON-RPC 2.0 message");
    return;
  }
  if (method == nullptr) return;  // an answer to nothing we asked
  const std::string name = method->get<std::string>();
  // A message with an id is a request. From here on errors are answered only for requests, as a
  // notification expects no answer.
  const bool request = idMember != nullptr;
  const json noParams = json::object();
  const json* paramsMember = Member(message, "params");
  const json& params = paramsMember != nullptr ? *paramsMember : noParams;
  // Taken before the checks below, so that a client can end the server in any state, even before
  // initialize.
  if (name == "exit") {
    ended = true;
    return;
  }
  if (!initialized && name != "initialize") {
    if (request) Fail(id, kServerNotInitialized, "the server is not initialized yet");
    return;
  }
  // Notifications still go through after shutdown; only requests are refused.
  if (shutdown && request) {
    Fail(id, kInvalidRequest, "the server is shut down");
    return;
  }
  try {
    if (name == "initialize") {
      if (!request) return;
      if (initialized) {
        Fail(id, kInvalidRequest, "initialize was sent before");
        return;
      }
      json result = Initialize(params);
      // Set only once Initialize has returned: if its parameters make it throw, the client can
      // send initialize again.
      initialized = true;
      Reply(id, std::move(result));
    } else if (name == "shutdown") {
      shutdown = true;
      Reply(id, nullptr);
    } else if (name == "textDocument/didOpen") {
      const json& item = params.at("textDocument");
      const std::string uri = item.at("uri").get<std::string>();
      documents.Open(uri, item.at("text").get<std::string>(),
                     item.value("version", std::int64_t{0}));
      dirty.insert(uri);
    } else if (name == "textDocument/didChange") {
      const std::string uri = params.at("textDocument").at("uri").get<std::string>();
      std::vector<TextChange> changes;
      // All changes are read before the store is touched, so a malformed one throws while the
      // document still has its old text and version.
      for (const json& change : params.at("contentChanges")) {
        TextChange c;
        c.text = change.at("text").get<std::string>();
        if (const json* range = Member(change, "range")) {
          c.from = Position{range->at("start").at("line").get<std::size_t>(),
                            range->at("start").at("character").get<std::size_t>()};
          c.to = Position{range->at("end").at("line").get<std::size_t>(),
                          range->at("end").at("character").get<std::size_t>()};
        }
        changes.push_back(std::move(c));
      }
      const std::int64_t v = params.at("textDocument").value("version", std::int64_t{0});
      // Only marked here; Feed lints it later, once for all changes that came together. A change
      // to a document that is not open is dropped.
      if (documents.Change(uri, v, changes, encoding)) dirty.insert(uri);
    } else if (name == "textDocument/didClose") {
      const std::string uri = params.at("textDocument").at("uri").get<std::string>();
      documents.Close(uri);
      dirty.erase(uri);
      // Sent always, to take the closed document's findings off the client's list.
      Publish(uri, nullptr, true);
    } else if (name == "textDocument/diagnostic") {
      const std::string uri = params.at("textDocument").at("uri").get<std::string>();
      const Document* d = documents.Find(uri);
      json result = {{"kind", "full"},
                     {"items", d != nullptr ? Diagnostics(uri, *d) : json::array()}};
      if (d != nullptr) result["resultId"] = std::to_string(d->version);
      Reply(id, std::move(result));
    } else if (name == "textDocument/codeAction") {
      Reply(id, CodeActions(params));
    } else if (name == "textDocument/hover") {
      Reply(id, Hover(params));
    } else if (name == "textDocument/completion") {
      Reply(id, Completion(params));
    } else if (name == "workspace/didChangeConfiguration") {
      if (const json* settings = Member(params, "settings")) {
        // A client sends its section as it stands; where the rules are documented it said once.
        const json* documented = Member(client, "documentation");
        // A copy, completed before `client` is replaced, because `documented` points into the old
        // one.
        json next = SettingsSection(*settings);
        if (documented != nullptr && next.is_object() && !next.contains("documentation")) {
          next["documentation"] = *documented;
        }
        client = std::move(next);
      }
      // Runs even when the message brings no settings, which reads the workspace's file and the
      // baseline again.
      Configure();
      for (const auto& [uri, d] : documents.All()) {
        // Dirty documents are left to PublishChanged, which lints them with the new settings
        // anyway.
        if (dirty.count(uri) == 0) Publish(uri, &d, false);
      }
    } else if (name == "workspace/didChangeWatchedFiles") {
      // plchook-lint.toml or the baseline changed: read again, what changed shown.
      Configure();
      for (const auto& [uri, d] : documents.All()) {
        if (dirty.count(uri) == 0) Publish(uri, &d, false);
      }
    } else if (request) {
      // An unknown notification is passed over in silence; only a request has someone waiting for
      // the answer.
      Fail(id, kMethodNotFound, "no method " + name);
    }
  } catch (const json::exception& e) {
    // A message with missing or mistyped parameters ends here and the server goes on with the next
    // one.
    if (request) Fail(id, kInvalidParams, name + ": " + e.what());
  }
}

Server::Server(ServerHost host) : state_(std::make_unique<State>(std::move(host))) {}
Server::~Server() = default;

void Server::Feed(std::string_view bytes) {
  State& s = *state_;
  std::vector<Frame> frames;
  s.reader.Feed(bytes, frames);
  for (const Frame& frame : frames) {
    // Messages after exit in the same block are not handled.
    if (s.ended) break;
    if (frame.kind == Frame::Kind::kBadFrame) {
      // The id is null, since it could not be read from a broken frame.
      s.Fail(nullptr, kParseError, frame.text);
      continue;
    }
    // With exceptions off, broken JSON comes back as a discarded value instead of a throw, which
    // nothing here would catch.
    json message = json::parse(frame.text, nullptr, false);
    if (message.is_discarded()) {
      s.Fail(nullptr, kParseError, "a message is not JSON");
      continue;
    }
    if (message.is_array()) {
      s.Fail(nullptr, kInvalidRequest, "batches of messages are not taken");
      continue;
    }
    // Changes that come together are linted once, before anything that may read their findings.
    const json* method = Member(message, "method");
    if (method == nullptr ||
        (*method != "textDocument/didChange" && *method != "textDocument/didOpen")) {
      // Two didChange and a hover in one block give one lint of the final text, pushed before the
      // hover is answered.
      s.PublishChanged();
    }
    s.Handle(message);
  }
  // Edits at the end of a block are pushed now, as the next input may be long in coming.
  if (!s.ended) s.PublishChanged();
}

bool Server::Ended() const { return state_->ended; }

// The protocol asks for 0 when shutdown came before exit, else 1.
int Server::ExitStatus() const { return state_->shutdown ? 0 : 1; }

int Server::InputClosed(const std::function<void(const std::string&)>& complain) {
  // Closing between messages without an exit is no error in itself; the status then depends on
  // shutdown alone.
  if (state_->reader.InFrame()) {
    complain("the input closed inside a message");
    return 1;
  }
  return ExitStatus();
}

int RunServer(const std::function<long(char*, std::size_t)>& read, ServerHost host,
              const std::function<void(const std::string&)>& complain) {
  Server server(std::move(host));
  // The block's size need not fit any message, as the reader keeps what is incomplete for the next
  // round.
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    // `read` gives the number of bytes, 0 at the end of the input and a negative number on
    // failure.
    const long got = read(buffer.data(), buffer.size());
    if (got < 0) {
      complain("cannot read the input");
      return 1;
    }
    if (got == 0) return server.InputClosed(complain);
    server.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    // Returns without another read, which could block for as long as the client keeps the stream
    // open after exit.
    if (server.Ended()) return server.ExitStatus();
  }
}

}  // namespace plchook::lint_server
