#include "description/line_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace chantab::description {
namespace {

class StringSource final : public ByteSource {
 public:
  StringSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    std::size_t n = std::min({capacity, chunk_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, n, buffer);
    position_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// The lines of one pass: read, then the end test, as the passes do.
std::vector<std::string> Lines(const std::string& bytes, std::size_t chunk,
                               std::size_t block = std::size_t{64} * 1024) {
  StringSource source(bytes, chunk);
  LineReader reader(source, block);
  std::vector<std::string> lines;
  std::uint64_t expected_number = 1;
  do {
    Line line = reader.ReadLine();
    EXPECT_EQ(line.number, expected_number++);
    lines.emplace_back(line.text);
  } while (!reader.AtEnd());
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineReaderTest, EndsLinesAtLfDropsCrAndStopsAtCtrlZ) {
  const ReaderCase cases[] = {
      {"empty file gives one empty line", "", {""}},
      {"LF ends a line", "a\nb\n", {"a", "b"}},
      {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
      {"mixed line ends", "a\nb\r\nc", {"a", "b", "c"}},
      {"last line without line end", "a\nb", {"a", "b"}},
      {"empty lines in between", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"lone CR vanishes", "1\r2\n", {"12"}},
      {"CR CR LF is one line end", "a\r\r\nb", {"a", "b"}},
      {"LF CR then text", "a\n\rb\n", {"a", "b"}},
      {"CR at the very end", "a\r", {"a"}},
      {"Ctrl-Z after the last line end", "a\n\x1a", {"a"}},
      {"Ctrl-Z inside a line ends it and the file",
       "ab\x1a"
       "cd\nef\n",
       {"ab"}},
      {"Ctrl-Z first",
       "\x1a"
       "NAME=x\n",
       {""}},
      {"NUL is line content", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"only a line end", "\n", {""}},
      {"only CR LF", "\r\n", {""}},
  };
  for (const ReaderCase& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(Lines(c.bytes, chunk), c.lines);
    }
  }
}

// Line ends are looked for several bytes at a time: each kind at every place.
TEST(LineReaderTest, FindsEachLineEndWhereverItStands) {
  const std::string next = "0123456789abcdef0123";
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string text(at, 'x');
    // `text`, the line end, then the next line.
    auto bytes = [&](std::string_view line_end) {
      return std::string(text).append(line_end).append(next).append("\n");
    };
    const ReaderCase cases[] = {
        {"LF", bytes("\n"), {text, next}},
        {"CR LF", bytes("\r\n"), {text, next}},
        {"lone CR", bytes("\r"), {text + next}},
        {"Ctrl-Z", bytes("\x1a"), {text}},
    };
    for (const ReaderCase& c : cases) {
      for (std::size_t chunk : {std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(at) + " bytes, chunk " +
                     std::to_string(chunk));
        EXPECT_EQ(Lines(c.bytes, chunk), c.lines);
      }
    }
  }
}

TEST(LineReaderTest, ReadsLinesLongerThanItsBlockWhole) {
  std::string long_line(100000, 'x');
  EXPECT_THAT(Lines(long_line + "\r\n" + long_line + "\n1\n", 4096, 16),
              ::testing::ElementsAre(long_line, long_line, "1"));
}

}  // namespace
}  // namespace chantab::description
