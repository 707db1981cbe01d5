#ifndef PLCHOOK_LINT_LINT_DOCUMENT_H
#define PLCHOOK_LINT_LINT_DOCUMENT_H

#include <string>
#include <string_view>
#include <vector>

#include "lint.h"
#include "source_kinds.h"

namespace plchook::lint {

// How a source was taken.
enum class DocumentOutcome {
  Checked,     // its findings and errors are in the parts
  PassedOver,  // it holds no IEC text of its kind: nothing was appended
};

// Lints the source `bytes` of `file` as its reader reads it: its IEC text converted to what the
// host holds (a character the host's code page cannot hold is a finding there), each piece checked
// as LintSource checks a source, and every finding placed at its line and columns in the file
// itself. A source that cannot be read (XML that is not well-formed) is an error of the parts.
DocumentOutcome LintDocument(const std::string& file, SourceReader reader, std::string_view bytes,
                             const SourceReading& reading, const LintContext& context,
                             const LintChoices& choices, std::vector<LintResult>& parts,
                             LintScratch& scratch);

}  // namespace plchook::lint

#endif
