#include "description/line_reader.h"

namespace chantab::description {
namespace {

constexpr char kCtrlZ = '\x1a';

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
    while (run < end_ && block[run] != '\n' && block[run] != '\r' && block[run] != kCtrlZ) {
      ++run;
    }
    line_.append(block + position_, run - position_);
    position_ = run;
    if (run == end_) {
      continue;
    }
    char stop = block[run];
    if (stop == kCtrlZ) {
      finished_ = true;
      position_ = end_;
      break;
    }
    ++position_;  // a CR is dropped wherever it stands; an LF ends the line
    if (stop == '\n') {
      break;
    }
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
