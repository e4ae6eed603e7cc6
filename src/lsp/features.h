// What the language server shows, as plain functions of one document's
// analysis: no protocol and no JSON here. Places are chantab's: lines from 1
// counted by LF, byte columns from 1 in the line as stored.
#ifndef CHANTAB_LSP_FEATURES_H_
#define CHANTAB_LSP_FEATURES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check.h"
#include "analysis/explain.h"
#include "analysis/format.h"
#include "lsp/positions.h"

namespace chantab::lsp {

// Bytes [column, column + length) of a line; length is at least 1 where the
// line has a byte there.
struct Span {
  std::uint64_t line = 0;
  std::size_t column = 0;
  std::size_t length = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// One number of a number line.
struct Token {
  Span span;
  std::int32_t value;
  bool hexadecimal;
};

// Everything the features read, made once per version of a document. The
// document is what the editor holds, UTF-8 as the protocol sends it; chantab
// reads it as the file saved in its form (with a byte-order mark, Latin-1),
// so a name's length counts the bytes of that form. Offsets below are in
// chantab's bytes.
struct Analysis {
  // `editor_text` must outlive the analysis. `options` give the channel
  // plan for a document that names none.
  Analysis(std::string_view editor_text, FileForm form, const analysis::CheckOptions& options = {});
  // Of a document that the analysis keeps, read as it is.
  explicit Analysis(std::string document, const analysis::CheckOptions& options = {});
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  // The client's position of chantab's byte `offset`, and back.
  Position ToClient(std::size_t offset, Encoding encoding) const;
  std::size_t ToOffset(Position position, Encoding encoding) const;
  // The editor's text between chantab's bytes `from` and `to`, neither
  // inside a character.
  std::string_view EditorText(std::size_t from, std::size_t to) const;

 private:
  void Finish();  // the client's index, where it differs

  std::string own_;  // the document when the analysis keeps it
  std::string_view editor_text_;
  SavedText saved_;
  std::optional<LineIndex> editor_index_;  // where chantab's bytes differ from the editor's

 public:
  std::string_view text;  // chantab's bytes
  LineIndex index;
  analysis::CheckResult check;
  // chantab's line k at [k - 1], and the numbers of each line.
  const std::vector<analysis::ExplainedLine>& lines() const {
    Explain();
    return lines_;
  }
  const std::vector<std::vector<Token>>& tokens() const {
    Explain();
    return tokens_;
  }

 private:
  void Explain() const;

  mutable bool explained_ = false;
  mutable std::vector<analysis::ExplainedLine> lines_;
  mutable std::vector<std::vector<Token>> tokens_;
};

// Another place a problem is about, with what it is there.
struct Related {
  Span span;
  std::string message;
};

struct Problem {
  Span span;
  analysis::Diagnostic::Severity severity;
  std::string code;  // what kind of problem, stable for scripts and quick fixes
  std::string message;
  std::optional<Related> related;
  std::size_t diagnostic = 0;  // its diagnostic in the analysis's check
};
std::vector<Problem> Problems(const Analysis& analysis);
// The problem of diagnostic `k` of the analysis's check, and its span alone.
Problem ProblemOf(const Analysis& analysis, std::size_t k);
Span ProblemSpan(const Analysis& analysis, std::size_t k);

// A hint at the end of a line.
struct Hint {
  std::uint64_t line;
  // The label in parts: for a record, its four fields (index, frequency
  // with the plan's channel, symbol rate, constellation), each with a "*"
  // where the line sets it; else the one text.
  std::vector<std::string> parts;
  std::array<bool, 4> set{};  // for a record: the fields the line sets
  bool record = false;
  std::string Label() const;  // the parts joined
};
// The hints of lines first to last.
std::vector<Hint> Hints(const Analysis& analysis, std::uint64_t first, std::uint64_t last);

struct HoverText {
  Span span;
  std::string text;
};
std::optional<HoverText> HoverAt(const Analysis& analysis, std::uint64_t line, std::size_t column);

// An edit of the document: `span` (length 0: a place to insert at) becomes
// `replacement`; a span over a whole line and its line end removes the line.
struct Edit {
  Span span;
  std::string replacement;
  friend bool operator==(const Edit&, const Edit&) = default;
};
// A quick fix, as check gives it, for the problem it fixes.
struct Fix {
  std::string title;
  std::vector<Edit> edits;
  Problem problem;
};
// The fixes of `problems` (some of Problems(analysis)) that have one, in
// their order; each title names the token it changes.
std::vector<Fix> Fixes(const Analysis& analysis, const std::vector<Problem>& problems);

// The edits that give lines first to last (from 1) format's layout, each as
// short as it can be, in order, each replacement plain ASCII (the same text
// in every form of the file); none outside those lines, none where the
// lines have the layout already. *refused is set, with no edit, when format
// leaves the document as it is (its guard found that chantab would compile
// the new layout differently). `layout` is format's, but in tests.
std::vector<Edit> FormatEdits(const Analysis& analysis, std::uint64_t first, std::uint64_t last,
                              bool* refused, analysis::Layout layout = analysis::FormatLayout);

// `edits` of FormatEdits made fewer, for editors that do work for each edit
// (Neovim 0.7 sends each back to the server as a change): edits a few lines
// apart become one, whose replacement holds the editor's text between them;
// where many are left, one edit from the first to the last. The result has
// the same effect on the document.
std::vector<Edit> JoinEdits(const Analysis& analysis, const std::vector<Edit>& edits);

struct Symbol {
  enum class Kind { kName, kRecord };
  Kind kind;
  std::string name;
  std::string detail;
  Span line;       // the whole line
  Span selection;  // the name's value, or the line's first number
};
std::vector<Symbol> Symbols(const Analysis& analysis);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_FEATURES_H_
