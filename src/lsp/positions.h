// The one place where byte places in a document meet the client's positions.
//
// chantab counts lines by LF alone (a CR without an LF joins the text around
// it) and columns in bytes; a client counts lines by LF, CR LF and a lone CR,
// and characters in UTF-8 bytes or UTF-16 code units, whichever was agreed.
// Both meet at byte offsets into the document.
#ifndef CHANTAB_LSP_POSITIONS_H_
#define CHANTAB_LSP_POSITIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chantab::lsp {

enum class Encoding { kUtf8, kUtf16 };

// A position as the client counts it, both from 0.
struct Position {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

class LineIndex {
 public:
  // `text` must outlive the index.
  explicit LineIndex(std::string_view text);

  // The client's position of the byte at `offset` (the end for an offset
  // past it). In UTF-16 a byte that is no part of valid UTF-8 counts as one
  // unit; a position inside a character's bytes is that character's.
  Position ToClient(std::size_t offset, Encoding encoding) const;
  // The byte offset of a client position; a character past its line's end
  // gives the line's end, a line past the last gives the document's end.
  std::size_t ToOffset(Position position, Encoding encoding) const;

  // The offset of chantab's `column` (from 1) on its line `line` (from 1),
  // kept inside the document.
  std::size_t OffsetOf(std::uint64_t line, std::size_t column) const;
  // chantab's line holding `offset` (from 1).
  std::uint64_t ChantabLineAt(std::size_t offset) const;
  // chantab's line `line` (from 1) as stored, without its LF; empty past the end.
  std::string_view ChantabLine(std::uint64_t line) const;
  std::uint64_t chantab_lines() const { return lf_starts_.size(); }

 private:
  std::string_view text_;
  std::vector<std::size_t> client_starts_;  // where each of the client's lines starts
  std::vector<std::size_t> lf_starts_;      // where each of chantab's lines starts
};

// How a file on disk holds the editor's text: editors drop a UTF-8
// byte-order mark before sending, and send a Latin-1 file as UTF-8.
struct FileForm {
  bool byte_order_mark = false;  // the file starts with EF BB BF
  bool latin1 = false;           // U+0080 to U+00FF are one byte each
  friend bool operator==(const FileForm&, const FileForm&) = default;
};

// The form of a file from its bytes, fed piece by piece, as an editor reads
// it: Latin-1 when the bytes are no UTF-8.
class FormScan {
 public:
  void Add(std::string_view bytes);
  FileForm form() const;

 private:
  std::string head_;     // the first bytes, up to 3
  bool valid_ = true;    // UTF-8 so far
  std::string pending_;  // the start of a character cut at a piece's end
};

// The editor's text as chantab reads it from the file saved in a form, and
// how offsets in one meet offsets in the other.
class SavedText {
 public:
  // `text` must outlive this.
  SavedText(std::string_view text, FileForm form);
  SavedText(const SavedText&) = delete;
  SavedText& operator=(const SavedText&) = delete;

  // The bytes chantab reads: a view of the text itself where they are the same.
  std::string_view bytes() const { return bytes_; }
  // The editor's offset of a saved byte; inside a character, the character's.
  std::size_t ToEditor(std::size_t offset) const;
  // The saved offset of an editor's offset; inside a character, the character's.
  std::size_t ToSaved(std::size_t offset) const;

 private:
  // Where the two differ: `saved_length` bytes saved for `editor_length` in
  // the editor; the same bytes between pieces.
  struct Piece {
    std::size_t saved, editor, saved_length, editor_length;
  };
  std::string own_;  // the saved bytes where they differ from the text
  std::string_view bytes_;
  std::vector<Piece> pieces_;
};

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_POSITIONS_H_
