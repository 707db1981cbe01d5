#ifndef PLCHOOK_LINT_REPORT_ESCAPES_H
#define PLCHOOK_LINT_REPORT_ESCAPES_H

#include <string>
#include <string_view>

namespace plchook::lint {

// How reports and messages spell file names and texts: each rule once, for every format.

// A file name as every report and message writes it: its UTF-8 text with `%XX` (two upper-case
// hex digits) for each byte that is not UTF-8 and for each control character, and `%25` for a
// `%` that would read as such an escape; one name, one spelling, on one line.
std::string DisplayName(std::string_view file);

// A file name as a URI reference: relative names stay relative, `/` separated, without empty or
// `.` segments; a drive, a share or a leading `/` make a `file:` URI. Every byte but the
// unreserved ones is percent-encoded.
std::string ArtifactUri(std::string_view utf8File);

// A file name as a repository's paths read: its DisplayName, `/`-separated, without empty or `.`
// segments (`.\\src//a.st` is `src/a.st`); an absolute name stays absolute.
std::string RepositoryPath(std::string_view file);

// `utf8` as the text of an XML element or attribute value: `&`, `<`, `>`, `"` and `'` as
// entities, tab, LF and CR as character references (an attribute keeps them so), and what XML
// 1.0 has no character for (other control characters, U+FFFE, U+FFFF, malformed UTF-8) as
// U+FFFD.
std::string XmlEscaped(std::string_view utf8);
// ` name="VALUE"` after `out`, the value XmlEscaped.
void AppendXmlAttribute(std::string& out, std::string_view name, std::string_view utf8);

// `text` on one line of a text report: line ends and tabs as `\n`, `\r`, `\t`, other control
// characters as `\xNN` (lower-case hex); every other byte as it is.
std::string EscapeControls(std::string_view text);

// The workflow-command escapes of a message (`%`, CR, LF) and of a property value (also `:` and
// `,`), as the runner reads them back.
std::string EscapeCommandData(std::string_view text);
std::string EscapeCommandProperty(std::string_view text);

}  // namespace plchook::lint

#endif
