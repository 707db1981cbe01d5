// Sources as repositories hold them: in UTF-8, UTF-16 or the code page, in XML containers, as
// exports with their header; each finding placed in the file itself.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "doc_tables.h"
#include "lint_document.h"
#include "pragma/checker.h"
#include "pragma/rules.h"

namespace {

namespace lint = plchook::lint;
namespace codepages = plchook::codepages;

// Puts the BOM first, then each code unit as two bytes in the order asked for: U+00FC becomes FF
// FE FC 00 in little endian and FE FF 00 FC in big endian.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// What one run of Lint gave, the results of all parts joined in their order. The findings, records
// and fingerprints run in parallel: one index names the same finding in all three.
struct Linted {
  std::vector<std::string> findings;  // "LINE:COLUMN:UNICODE-COLUMN rule"
  std::vector<std::string> records;
  std::vector<std::string> errors;
  std::vector<std::uint64_t> fingerprints;
  std::size_t files = 0;
  bool passedOver = false;
};

// Lints bytes as a file of the given name, whose extension picks the reader, with the check, the
// conversion to UTF-8 and the scanner all set to one code page. The page must be one that Find
// knows, as its result is dereferenced at once.
Linted Lint(std::string_view name, std::string_view bytes,
            lint::EncodingChoice encoding = lint::EncodingChoice::Auto, unsigned codePage = 1252,
            std::optional<bool> nested = std::nullopt, bool fingerprints = false) {
  const codepages::CodePage& page = *codepages::Find(codePage);
  const codepages::Encoder encoder(page);
  lint::LintContext context{
      [&page](const char* text, int32_t* count, PragmaMessage* records) {
        return plchook::pragma::CheckPragmaFolded(text, count, records, page.fold);
      },
      [&page](std::string_view text) { return codepages::ToUtf8(page, text); },
      {}};
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (page.fold.row[lead] == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      context.scan.pairs[lead][trail] = codepages::Decode(page, pair, 2).length == 2;
    }
  }
  lint::SourceReading reading;
  reading.encoding = encoding;
  // The callback holds the encoder by reference; both live until LintDocument has returned.
  reading.codePage = {codePage,
                      [&encoder](char32_t c, std::string& out) { return encoder.Append(c, out); }};
  // With no value, an export's own header decides; a value given here wins over the header.
  reading.nestedComments = nested;
  std::vector<lint::LintResult> parts;
  lint::LintScratch scratch;
  lint::LintChoices choices;
  choices.fingerprints = fingerprints;
  Linted linted;
  // Only this outcome is kept by itself; a file that could not be checked shows in the errors.
  linted.passedOver =
      lint::LintDocument(std::string(name), lint::ReaderOf(name), bytes, reading, context, choices,
                         parts, scratch) == lint::DocumentOutcome::PassedOver;
  // A container can give several parts, yet its file count must still come to one, so the counts
  // are added up, not the parts counted.
  for (const lint::LintResult& part : parts) {
    linted.files += part.files;
    for (const lint::Finding& f : part.findings) {
      linted.findings.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + ":" +
                                std::to_string(f.unicodeColumn) + " " +
                                std::string(lint::Rules()[f.rule].id));
      // Converted from the code page, so the tests can look for UTF-8 text whatever page was used.
      linted.records.push_back(context.toUtf8(part.Record(f)));
      linted.fingerprints.push_back(f.fingerprint);
    }
    for (const lint::FileError& e : part.errors) linted.errors.push_back(e.reason);
  }
  return linted;
}

using Findings = std::vector<std::string>;

// Each encoding's places: lines and columns of the file's own characters, the BOM no column;
// columns in bytes of the file (of its UTF-8 for UTF-16), and in UTF-16 code units.
TEST(SourceDocument, EncodingsPlaceFindingsInTheFile) {
  const auto auto_ = lint::EncodingChoice::Auto;
  struct Case {
    const char* what;
    std::string bytes;
    lint::EncodingChoice encoding;
    unsigned codePage;
    Findings findings;
  };
  // In the first case '{' is the 12th byte and the 12th character. In UTF-8 the u-umlaut takes two
  // bytes, which moves the byte column to 13 and leaves the other at 12. The character past the
  // BMP takes four bytes but two units: it starts at 4, and the '{' four places after its end is
  // at byte 12 and unit 10. For UTF-16 the byte column is that of the same text in UTF-8, so a '{'
  // after one u-umlaut is at 3, not at its offset in the file.
  const Case cases[] = {
      {"code page 1252",
       "(* Gr\xFCn *) {MIN=5 MAX=1}",
       auto_,
       1252,
       {"1:12:12 external-range-empty"}},
      {"UTF-8 without a BOM: two bytes, one unit",
       "(* Gr\xC3\xBCn *) {MIN=5 MAX=1}",
       auto_,
       1252,
       {"1:13:12 external-range-empty"}},
      {"UTF-8 with a BOM: the BOM is no column",
       "\xEF\xBB\xBF{MIN=5 MAX=1}\n {value=x}",
       auto_,
       1252,
       {"1:1:1 external-range-empty", "2:2:2 value-syntax"}},
      {"UTF-8 read as the code page when told",
       "(* Gr\xC3\xBCn *) {MIN=5 MAX=1}",
       lint::EncodingChoice::Ansi,
       1252,
       {"1:13:13 external-range-empty"}},
      {"code-page bytes told UTF-8: the byte is no character",
       "(* Gr\xFCn *) {MIN=5 MAX=1}",
       lint::EncodingChoice::Utf8,
       1252,
       {"1:6:6 unheld-character", "1:12:12 external-range-empty"}},
      {"a character 1252 lacks, at that character",
       "x \xCE\xA9 {MIN=5 MAX=1} \xCE\xA9",
       auto_,
       1252,
       {"1:3:3 unheld-character", "1:6:5 external-range-empty", "1:20:19 unheld-character"}},
      {"932 holds it, in two bytes",
       "x \xE6\x97\xA5 {MIN=5 MAX=1}",
       auto_,
       932,
       {"1:7:5 external-range-empty"}},
      {"past the BMP: two units",
       "(* \xF0\x9F\x98\x80 *) {MIN=5 MAX=1}",
       auto_,
       1252,
       {"1:4:4 unheld-character", "1:12:10 external-range-empty"}},
      {"UTF-16 LE, lines and columns as UTF-8",
       Utf16(u"x\r\n(* Gr\u00FCn *) {MIN=5 MAX=1}", false),
       auto_,
       1252,
       {"2:13:12 external-range-empty"}},
      {"UTF-16 BE", Utf16(u"\u00FC{value=x}", true), auto_, 1252, {"1:3:2 value-syntax"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lint("a.st", c.bytes, c.encoding, c.codePage).findings, c.findings) << c.what;
  }
}

// The check is given what the host holds: the code page's bytes, '?' for what it lacks.
TEST(SourceDocument, CheckGetsTheHostsText) {
  // Code page 1252 has the u-umlaut, so it comes back unharmed from the way into the page and out
  // again.
  const Linted held = Lint("a.st", "{MIN=5 MAX=1 SelectText='0:Gr\xC3\xBCn;'}");
  ASSERT_EQ(held.records.size(), 1u);
  EXPECT_NE(held.records[0].find("Gr\xC3\xBCn"), std::string::npos) << held.records[0];
  const Linted unheld = Lint("a.st", "{MIN=5 MAX=1 SelectText='0:\xCE\xA9;'}");
  ASSERT_EQ(unheld.findings, (Findings{"1:1:1 external-range-empty", "1:28:28 unheld-character"}));
  EXPECT_NE(unheld.records[0].find("0:?;"), std::string::npos) << unheld.records[0];
}

constexpr std::string_view kPlcOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<project xmlns=\"http://www.plcopen.org/xml/tc6_0200\">\n"
    " <types><pous><pou name=\"P\" pouType=\"program\">\n"
    "  <interface><addData><data name=\"i\"><InterfaceAsPlainText>"
    "<xhtml xmlns=\"http://www.w3.org/1999/xhtml\">PROGRAM P\n"
    "VAR m : INT; {SelectText=\"0:Off;1:A &amp; B;2:C\"}\n"
    "  g : INT; (* Gr\xC3\xBC"
    "n *) &lt; {MIN=5 MAX=1}\n"
    "END_VAR</xhtml></InterfaceAsPlainText></data></addData></interface>\n"
    "  <body><ST><xhtml xmlns=\"http://www.w3.org/1999/xhtml\">m := 1; (* /* *) {value=x}"
    "</xhtml></ST></body>\n"
    "  <addData><data name=\"n\"><v n=\"ModelJson\">{\"value= comes from the HMI\"}</v></data>"
    "</addData>\n"
    "  <documentation><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">Don't (* "
    "{value=x}</xhtml:p></documentation>\n"
    " </pou></pous></types>\n"
    "</project>\n";

// The comment left open in the ST element must not run on into the method's declaration, or the
// value-syntax finding there would be lost. Columns count the markup before the text: in the
// Method line, 4 spaces, 17 and 13 characters of tags and 9 of "<![CDATA[" put '{' at 44.
constexpr std::string_view kObject =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<TcPlcObject Version=\"1.1.0.1\">\n"
    "  <POU Name=\"P\">\n"
    "    <Declaration><![CDATA[PROGRAM P\n"
    "VAR a : INT; {MIN=5 MAX=1} END_VAR]]></Declaration>\n"
    "    <Implementation>\n"
    "      <ST><![CDATA[a := 1; (* unclosed]]></ST>\n"
    "    </Implementation>\n"
    "    <Method Name=\"M\"><Declaration><![CDATA[{value=x}]]></Declaration></Method>\n"
    "    <LineIds Name=\"P\"><LineId Id=\"3\" Count=\"0\" /></LineIds>\n"
    "  </POU>\n"
    "</TcPlcObject>\n";

// Only the elements of IEC text are read, entities and CDATA decoded, each finding at its place
// in the XML file; an element's comment left open ends with it.
TEST(SourceDocument, ContainersReadTheirIecText) {
  struct Case {
    const char* what;
    std::string name, bytes;
    Findings findings;
  };
  const Case cases[] = {
      {"PLCopen XML: entities decoded, JSON and documentation left alone",
       "p.xml",
       std::string(kPlcOpen),
       {"6:29:28 external-range-empty", "8:74:74 value-syntax"}},
      {"an object file: CDATA, the BOM no column",
       "o.TcPOU",
       std::string(kObject),
       {"5:14:14 external-range-empty", "7:28:28 unclosed-comment", "9:44:44 value-syntax"}},
      {"an entity standing for a brace is placed at its '&'",
       "g.TcGVL",
       "<GVL><Declaration>x &#123;value=y}</Declaration></GVL>",
       {"1:21:21 value-syntax"}},
      {"UTF-16 with a BOM",
       "d.TcDUT",
       Utf16(u"<DUT><Declaration>\u00FC{value=x}</Declaration></DUT>", false),
       {"1:21:20 value-syntax"}},
      {"an XML file in the code page, as it declares",
       "c.TcPOU",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><ST>\xFC{value=x}</ST></a>",
       {"1:52:52 value-syntax"}},
      {"a character reference in it, held or not",
       "c.TcPOU",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><ST>&#252;&#937;{value=x}</ST></a>",
       {"1:57:57 unheld-character", "1:63:63 value-syntax"}},
  };
  for (const Case& c : cases) {
    const Linted linted = Lint(c.name, c.bytes);
    EXPECT_EQ(linted.findings, c.findings) << c.what;
    // The message is built only when the expectation fails, so errors[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(linted.errors.empty()) << c.what << ": " << linted.errors[0];
    EXPECT_EQ(linted.files, 1u) << c.what << ": a file in pieces is one file";
  }
}

// A pragma's fingerprint is which occurrence of its text in the file it is: a container's
// elements count on from those before them, as the same text in one plain source does.
TEST(SourceDocument, ContainerFingerprintsCountInTheFile) {
  const auto auto_ = lint::EncodingChoice::Auto;
  const Linted plain = Lint("a.st", "{MIN=x}\n{MIN=x}\n{MIN=x}", auto_, 1252, std::nullopt, true);
  const Linted object = Lint("a.TcPOU",
                             "<POU><Declaration>{MIN=x}</Declaration><ST>{MIN=x}</ST>"
                             "<Method><Declaration>{MIN=x}</Declaration></Method></POU>",
                             auto_, 1252, std::nullopt, true);
  // Stops the test here if a finding is missing, as the next line indexes the list.
  ASSERT_EQ(plain.fingerprints.size(), 3u);
  EXPECT_NE(plain.fingerprints[0], plain.fingerprints[1]);
  // Compares all three in order. If the count began again in each element, the second and third
  // would repeat the first.
  EXPECT_EQ(object.fingerprints, plain.fingerprints);
}

// What is not read says why on one line; an .xml of another kind is passed over.
TEST(SourceDocument, ContainersNotRead) {
  struct Case {
    const char* what;
    std::string name, bytes, error;
  };
  // Nested `levels` deep, with what looks like tags but is none.
  const auto nested = [](std::size_t levels) {
    // Each round opens one level only. The "/>" is inside an attribute's value, the "<b>" inside a
    // comment, and "<c/>" closes itself, so a count that took any of them for a tag that opens or
    // closes would come out wrong.
    std::string xml;
    for (std::size_t i = 0; i < levels; ++i) xml += "<a x='/>'><!-- <b> --><c/>";
    for (std::size_t i = 0; i < levels; ++i) xml += "</a>";
    return xml;
  };
  // The whole message is compared, with its line number: the wrong closing tag is on the third
  // line. The line end and the non-ASCII byte in an encoding's name are shown as '?', which keeps
  // the message on one line. 513 levels is the first depth refused.
  const Case cases[] = {
      {"closing tag of another element", "a.xml", "<project>\n<a>\n</b></project>",
       "cannot check a.xml: not well-formed XML: line 3: invalid closing tag name"},
      {"cut short", "a.TcPOU", "<POU><ST><![CDATA[x",
       "cannot check a.TcPOU: not well-formed XML: line 1: unexpected end of data"},
      {"an encoding not read", "a.TcPOU", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>",
       "cannot check a.TcPOU: its encoding 'KOI8-R' is not read (UTF-8, UTF-16 with a BOM, or "
       "the ANSI code page 1252)"},
      {"an encoding named with a line end", "a.TcPOU",
       "<?xml version=\"1.0\" encoding=\"x\ny\xE9\"?><a/>",
       "cannot check a.TcPOU: its encoding 'x?y?' is not read (UTF-8, UTF-16 with a BOM, or the "
       "ANSI code page 1252)"},
      {"nested so deep the parser would use up its thread's stack", "a.TcPOU", nested(513),
       "cannot check a.TcPOU: its elements nest deeper than 512 levels"},
  };
  // A container that fails gives exactly one error and no findings, even where text had been
  // opened before the failure.
  for (const Case& c : cases) {
    const Linted linted = Lint(c.name, c.bytes);
    EXPECT_EQ(linted.errors, std::vector<std::string>{c.error}) << c.what;
    EXPECT_TRUE(linted.findings.empty()) << c.what;
  }
  for (const char* other : {"<?xml version=\"1.0\"?><config><a>{value=x}</a></config>",
                            "<project xmlns=\"urn:elsewhere\"><ST>{value=x}</ST></project>"}) {
    const Linted linted = Lint("a.xml", other);
    EXPECT_TRUE(linted.passedOver) << other;
    EXPECT_TRUE(linted.findings.empty() && linted.errors.empty() && linted.files == 0) << other;
  }
  // The deepest nesting still taken, one level less than the case above. The innermost "<c/>" lies
  // within 512 open elements and must not count as a level more.
  EXPECT_TRUE(Lint("a.TcPOU", nested(512)).errors.empty()) << "as deep as may be";
  // The namespace decides, not the prefix, and it may end in another number than the one in
  // kPlcOpen.
  EXPECT_FALSE(
      Lint("a.xml", "<ppx:project xmlns:ppx=\"http://www.plcopen.org/xml/tc6_0201\"/>").passedOver)
      << "a prefixed root";
}

// An export's header says whether its comments nest, object by object; the command line says
// more than the header.
TEST(SourceDocument, ExportHeaderDecidesNesting) {
  const std::string nests =
      "(* @NESTEDCOMMENTS := 'Yes' *)\n"
      "VAR (* (* *) {value=x} *) END_VAR\n";
  const std::string flat =
      "(* @NESTEDCOMMENTS := 'No' *)\n"
      "VAR (* (* *) {value=x} *) END_VAR\n";
  EXPECT_EQ(Lint("a.exp", nests).findings, Findings{}) << "nested: the pragma is in a comment";
  EXPECT_EQ(Lint("a.exp", flat).findings, Findings{"2:14:14 value-syntax"});
  EXPECT_EQ(Lint("a.st", nests).findings, Findings{"2:14:14 value-syntax"})
      << "only an export has a header";
  EXPECT_EQ(Lint("a.exp", nests, lint::EncodingChoice::Auto, 1252, false).findings,
            Findings{"2:14:14 value-syntax"})
      << "the command line over the header";
  EXPECT_EQ(Lint("a.EXP", flat + nests).findings, (Findings{"2:14:14 value-syntax"}))
      << "each object by its own header";
  EXPECT_EQ(Lint("a.exp", nests + flat).findings, (Findings{"4:14:14 value-syntax"}));
}

#ifdef PLCHOOK_DOCS
// docs/lint.md says the kinds of the table: the default of --extensions, and a row of its table
// of readers for each extension, none for another.
TEST(SourceKinds, DocsListTheKindsOfTheTable) {
  // The string has the name of the namespace alias. Before "::" only namespaces, types and
  // templates are looked up, so lint::DefaultExtensionList() below still means the namespace.
  const std::string lint = lint::docs::ReadDoc(PLCHOOK_DOCS, "lint.md");
  ASSERT_FALSE(lint.empty());
  EXPECT_NE(lint.find("default `" + lint::DefaultExtensionList() + "`"), std::string::npos)
      << lint::DefaultExtensionList();
  bool found = false;
  const std::set<std::string> documented =
      lint::docs::FirstColumnNames(lint, "| Extensions | Read as |", found);
  // Tells a table that was not found from one without rows, before the sets are compared.
  ASSERT_TRUE(found);
  const std::vector<std::string> extensions = lint::DefaultExtensions();
  // Compared as sets: the order of the rows is free, but an extension missing on either side
  // fails.
  EXPECT_EQ(documented, std::set<std::string>(extensions.begin(), extensions.end()));
}
#endif

}  // namespace
