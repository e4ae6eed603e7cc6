#include "lsp/transport.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace chantab::lsp {
namespace {

constexpr std::size_t kMaxHeaderBytes = 8192;
constexpr std::size_t kReadSize = std::size_t{64} * 1024;

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Digits only, at most kMaxContentLength.
std::optional<std::size_t> ParseLength(std::string_view text) {
  if (text.empty() || text.size() > 12) {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value <= kMaxContentLength ? std::optional<std::size_t>(value) : std::nullopt;
}

// Shown in a fault message: printable ASCII as it is, other bytes as \xNN.
std::string Shown(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  for (char c : text.substr(0, 80)) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0xF];
    }
  }
  return text.size() > 80 ? shown + "..." : shown;
}

// The end of the headers that start at `from`: the offset just past the
// blank line, or nullopt while it has not arrived.
std::optional<std::size_t> HeadersEnd(std::string_view buffer, std::size_t from) {
  for (std::size_t line = from; line < buffer.size();) {
    std::size_t end = buffer.find('\n', line);
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    std::string_view text = buffer.substr(line, end - line);
    if (text.empty() || text == "\r") {
      return end + 1;
    }
    line = end + 1;
  }
  return std::nullopt;
}

}  // namespace

bool MessageReader::Fill() {
  if (position_ > 0 && position_ * 2 >= buffer_.size()) {
    buffer_.erase(0, position_);
    position_ = 0;
  }
  std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadSize);
  std::size_t count = source_.Read(buffer_.data() + old_size, kReadSize);
  buffer_.resize(old_size + count);
  return count > 0;
}

MessageReader::Result MessageReader::Next() {
  std::optional<std::size_t> headers_end;
  while (!(headers_end = HeadersEnd(buffer_, position_))) {
    if (buffer_.size() - position_ > kMaxHeaderBytes) {
      return {Status::kFault, {}, "a message header is longer than 8192 bytes"};
    }
    if (!Fill()) {
      if (buffer_.size() == position_) {
        return {Status::kEnd, {}, {}};
      }
      return {Status::kFault, {}, "the input ends inside a message header"};
    }
  }
  std::size_t length = 0;
  if (Result fault = ParseHeaders(*headers_end, &length); fault.status == Status::kFault) {
    return fault;
  }
  while (buffer_.size() - *headers_end < length) {
    std::size_t offset = *headers_end - position_;
    bool more = Fill();
    headers_end = position_ + offset;  // Fill may have moved the buffer's start
    if (!more) {
      return {Status::kFault,
              {},
              "the input ends inside a message: " + std::to_string(length) + " bytes announced, " +
                  std::to_string(buffer_.size() - *headers_end) + " arrived"};
    }
  }
  std::string body = buffer_.substr(*headers_end, length);
  position_ = *headers_end + length;
  return {Status::kMessage, std::move(body), {}};
}

bool MessageReader::HasMessage() const {
  std::optional<std::size_t> headers_end = HeadersEnd(buffer_, position_);
  if (!headers_end) {
    return buffer_.size() - position_ > kMaxHeaderBytes;
  }
  std::size_t length = 0;
  return ParseHeaders(*headers_end, &length).status == Status::kFault ||
         buffer_.size() - *headers_end >= length;
}

MessageReader::Result MessageReader::ParseHeaders(std::size_t headers_end,
                                                  std::size_t* length) const {
  std::optional<std::size_t> announced;
  std::string_view headers(buffer_.data() + position_, headers_end - position_);
  while (!headers.empty()) {
    std::size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      break;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return {Status::kFault, {}, "a message header line without ':': \"" + Shown(line) + "\""};
    }
    std::string_view name = TrimBlanks(line.substr(0, colon));
    std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (SameWord(name, "Content-Length")) {
      announced = ParseLength(value);
      if (!announced) {
        return {Status::kFault,
                {},
                "Content-Length \"" + Shown(value) + "\" is no byte count from 0 to " +
                    std::to_string(kMaxContentLength)};
      }
    }
  }
  if (!announced) {
    return {Status::kFault, {}, "a message header without Content-Length"};
  }
  *length = *announced;
  return {Status::kMessage, {}, {}};
}

std::string Frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace chantab::lsp
