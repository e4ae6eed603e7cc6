// Splits the bytes of a description file into lines.
#ifndef CHANTAB_DESCRIPTION_LINE_READER_H_
#define CHANTAB_DESCRIPTION_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace chantab::description {

// Where a reader's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer` and returns how many; 0 means
  // the end. A failure propagates as the source's own exception.
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

// The first Ctrl-Z ends a description file.
inline constexpr char kCtrlZ = '\x1a';
// A UTF-8 byte-order mark gets no special treatment: it is text of the first
// line.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
  std::uint64_t number;   // counted from 1
  std::string_view text;  // without its line end
  std::uint64_t offset;   // of the line's first byte in the file
};

// LF ends a line, CR LF too; every other CR is dropped. The first Ctrl-Z ends
// the file. Memory stays bounded by the longest line, not the file.
// The column (from 1) in the line as stored of `column` in the line as read:
// every CR that ends no line is dropped on reading. Columns past the line's
// end stay past the stored line's end by as much.
std::size_t StoredColumn(std::string_view stored, std::size_t column);

class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

  // `source` must outlive the reader, which reads through a block of its own.
  explicit LineReader(ByteSource& source, std::size_t block_size = kBlockSize);
  // Reads through `block`, which must outlive the reader; what it held before
  // does not matter, so one block can serve reader after reader.
  LineReader(ByteSource& source, std::span<char> block);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line; at the end of the file, an empty one. Its text stays valid
  // until the next call.
  Line ReadLine();
  // True when nothing is left before the end of the file or a Ctrl-Z.
  bool AtEnd();

 private:
  bool Fill();
  // ReadLine for a line that meets a lone CR, a Ctrl-Z or the end of the block.
  Line ReadLineInPieces();

  ByteSource& source_;
  std::unique_ptr<char[]> own_block_;
  std::span<char> block_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::uint64_t block_offset_ = 0;  // of the block's first byte in the file
  std::uint64_t offset_ = 0;        // of the line being read
  bool finished_ = false;           // the source is exhausted or a Ctrl-Z was met
  std::string line_;
  std::uint64_t number_ = 0;
};

}  // namespace chantab::description

#endif  // CHANTAB_DESCRIPTION_LINE_READER_H_
