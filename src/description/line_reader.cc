#include "description/line_reader.h"

namespace chantab::description {
namespace {

constexpr char kCtrlZ = '\x1a';

// LF, CR and Ctrl-Z interrupt a line. All three lie below 27, so one
// comparison lets nearly every byte through: this loop runs over every byte.
bool Interrupts(char c) {
  return static_cast<unsigned char>(c) <= kCtrlZ && (c == '\n' || c == '\r' || c == kCtrlZ);
}

}  // namespace

LineReader::LineReader(ByteSource& source, std::size_t block_size)
    : source_(source), block_(block_size) {}

bool LineReader::Fill() {
  if (finished_) {
    return false;
  }
  std::size_t count = source_.Read(block_.data(), block_.size());
  if (count == 0) {
    finished_ = true;
    return false;
  }
  position_ = 0;
  end_ = count;
  return true;
}

Line LineReader::ReadLine() {
  line_.clear();
  ++number_;
  while (position_ < end_ || Fill()) {
    const char* block = block_.data();
    std::size_t run = position_;
    while (run < end_ && !Interrupts(block[run])) {
      ++run;
    }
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
      return Line{number_, piece};  // the line lies whole in the block: no copy
    }
    line_.append(piece);
    break;
  }
  return Line{number_, line_};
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

}  // namespace chantab::description
