#include "description/line_reader.h"

#include <algorithm>

#include "description/word_at_a_time.h"

namespace chantab::description {
namespace {

// LF, CR and Ctrl-Z interrupt a line. All three lie below 27, so one
// comparison lets nearly every byte through.
bool Interrupts(char c) {
  return static_cast<unsigned char>(c) <= kCtrlZ && (c == '\n' || c == '\r' || c == kCtrlZ);
}

// The first byte in [from, end) that interrupts a line, or `end`. Eight bytes
// at a time where the machine allows: this scan passes over every byte.
std::size_t FindInterrupt(const char* bytes, std::size_t from, std::size_t end) {
  if constexpr (words::kUsable) {
    while (end - from >= sizeof(std::uint64_t)) {
      std::uint64_t word = words::Load(bytes + from);
      // Marks the bytes below 27 in their high bits: the lowest mark is exact.
      std::uint64_t low = (word - words::kEachByte * (kCtrlZ + 1)) & ~word & words::kHighBits;
      if (low == 0) {
        from += sizeof word;
        continue;
      }
      from += words::FirstMarked(low);
      if (Interrupts(bytes[from])) {
        return from;
      }
      ++from;  // a tab or another control character: line content
    }
  }
  while (from < end && !Interrupts(bytes[from])) {
    ++from;
  }
  return from;
}

}  // namespace

// The block is not zeroed: only bytes the source wrote are ever read, and
// zeroing would touch every page of it on each run.
LineReader::LineReader(ByteSource& source, std::size_t block_size)
    : source_(source), own_block_(new char[block_size]), block_(own_block_.get(), block_size) {}

LineReader::LineReader(ByteSource& source, std::span<char> block)
    : source_(source), block_(block) {}

bool LineReader::Fill() {
  if (finished_) {
    return false;
  }
  std::size_t count = source_.Read(block_.data(), block_.size());
  if (count == 0) {
    finished_ = true;
    return false;
  }
  block_offset_ += end_;
  position_ = 0;
  end_ = count;
  return true;
}

Line LineReader::ReadLine() {
  ++number_;
  offset_ = block_offset_ + position_;
  // Most lines lie whole in the block and end with LF or CR LF.
  const char* block = block_.data();
  std::size_t run = FindInterrupt(block, position_, end_);
  if (run < end_) {
    std::string_view text(block + position_, run - position_);
    if (block[run] == '\r' && run + 1 < end_) {
      ++run;  // past the CR: CR LF ends the line; a lone CR is for the slow way
    }
    if (block[run] == '\n') {
      position_ = run + 1;
      return Line{number_, text, offset_};
    }
  }
  return ReadLineInPieces();
}

Line LineReader::ReadLineInPieces() {
  line_.clear();
  while (position_ < end_ || Fill()) {
    const char* block = block_.data();
    std::size_t run = FindInterrupt(block, position_, end_);
    std::string_view piece(block + position_, run - position_);
    position_ = run;
    if (run == end_) {
      line_.append(piece);
      continue;
    }
    char stop = block[position_++];
    if (stop == '\r' && position_ < end_ && block[position_] == '\n') {
      ++position_;  // CR LF, the usual line end, in one step
      stop = '\n';
    }
    if (stop == '\r') {
      line_.append(piece);  // a CR of its own is dropped
      continue;
    }
    if (stop == kCtrlZ) {
      finished_ = true;
      position_ = end_;
    }
    if (line_.empty()) {
      return Line{number_, piece, offset_};  // the line lies whole in the block: no copy
    }
    line_.append(piece);
    break;
  }
  return Line{number_, line_, offset_};
}

bool LineReader::AtEnd() {
  if (position_ == end_ && !Fill()) {
    return true;
  }
  if (block_[position_] == kCtrlZ) {
    finished_ = true;
    position_ = end_;
    return true;
  }
  return false;
}

std::size_t StoredColumn(std::string_view stored, std::size_t column) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '\r' && ++kept == column) {
      return i + 1;
    }
  }
  return stored.size() + 1 + (column - 1 - std::min(column - 1, kept));
}

}  // namespace chantab::description
