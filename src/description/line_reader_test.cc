/*
 * Checks LineReader against a source in memory that hands out its bytes in chunks of a chosen
 * size, so that line ends also fall at the borders of reads and blocks. ReadAll drives one pass: a
 * ReadLine first, then AtEnd, and so on until the end. Lines and Offsets each keep one half of
 * such a pass, the texts or the start offsets, and the tests hold them against tables of expected
 * results.
 */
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
  // `chunk` must be above 0: a Read that returns 0 means the end, so the source would look empty.
  StringSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    // The least of the room, the chunk and what is left. `position_` never passes the size, so the
    // difference cannot wrap; five bytes in chunks of three come as 3, 2 and then 0, the end.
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
std::vector<Line> ReadAll(const std::string& bytes, std::size_t chunk, std::size_t block,
                          std::vector<std::string>& texts) {
  StringSource source(bytes, chunk);
  LineReader reader(source, block);
  std::vector<Line> lines;
  std::uint64_t expected_number = 1;
  // The end test comes last because an empty file still has to give one empty line.
  do {
    Line line = reader.ReadLine();
    EXPECT_EQ(line.number, expected_number++);
    texts.emplace_back(line.text);  // the view lasts only until the next line
    // Only the number and offset of these lines may be used later; their text views are stale by
    // then, which is why `texts` holds copies.
    lines.push_back(line);
  } while (!reader.AtEnd());
  return lines;
}

std::vector<std::string> Lines(const std::string& bytes, std::size_t chunk,
                               std::size_t block = std::size_t{64} * 1024) {
  std::vector<std::string> texts;
  ReadAll(bytes, chunk, block, texts);
  return texts;
}

// Where each line starts in the file.
std::vector<std::uint64_t> Offsets(const std::string& bytes, std::size_t chunk,
                                   std::size_t block = std::size_t{64} * 1024) {
  std::vector<std::string> texts;
  std::vector<std::uint64_t> offsets;
  for (const Line& line : ReadAll(bytes, chunk, block, texts)) {
    offsets.push_back(line.offset);
  }
  return offsets;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineReaderTest, EndsLinesAtLfDropsCrAndStopsAtCtrlZ) {
  // The Ctrl-Z literals are split because a hex escape takes in every hex digit that follows, as
  // the "cd" here. The NUL case gives its length, since a string made from the bare literal would
  // end at the NUL.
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
    // Chunk 1 parts each CR from its LF; 4096 delivers every one of these files in one read.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(Lines(c.bytes, chunk), c.lines);
    }
  }
}

// Line ends are looked for several bytes at a time: each kind at every place,
// behind each kind of byte that the word-wide test must let through as text:
// other control bytes, the first byte above Ctrl-Z, and line-end bytes with
// their high bit set.
TEST(LineReaderTest, FindsEachLineEndWhereverItStands) {
  const std::string next = "0123456789abcdef0123";
  struct Content {
    const char* name;
    char byte;
  };
  const Content contents[] = {
      {"plain text", 'x'}, {"tab", '\t'},    {"NUL", '\0'},    {"0x19", '\x19'},
      {"0x1b", '\x1b'},    {"0x8a", '\x8a'}, {"0x8d", '\x8d'}, {"0x9a", '\x9a'},
  };
  for (const Content& content : contents) {
    // Lengths 0 to 19 put the line end at every position of an eight-byte word at least twice.
    for (std::size_t at = 0; at < 20; ++at) {
      // The byte at each place of the line in turn; for plain text, once.
      for (std::size_t place = 0; place < std::max<std::size_t>(at, 1); ++place) {
        std::string text(at, 'x');
        if (at > 0) {
          text[place] = content.byte;
        }
        // `text`, the line end, then the next line.
        auto bytes = [&](std::string_view line_end) {
          // Appends to a copy, since `text` itself is still needed for the expected lines.
          return std::string(text).append(line_end).append(next).append("\n");
        };
        struct EndCase {
          const char* name;
          std::string bytes;
          std::vector<std::string> lines;
          std::vector<std::uint64_t> offsets;
        };
        // With `at` 3 the next line starts at 4 after LF and at 5 after CR LF. A lone CR joins
        // both texts into one line, and Ctrl-Z hides the second.
        const EndCase cases[] = {
            {"LF", bytes("\n"), {text, next}, {0, at + 1}},
            {"CR LF", bytes("\r\n"), {text, next}, {0, at + 2}},
            {"lone CR", bytes("\r"), {text + next}, {0}},
            {"Ctrl-Z", bytes("\x1a"), {text}, {0}},
        };
        for (const EndCase& c : cases) {
          // Chunk 7 is out of step with eight-byte words, so reads end at changing places within
          // them.
          for (std::size_t chunk : {std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(std::string(content.name) + " at " + std::to_string(place) + " of " +
                         std::to_string(at) + " bytes, then " + c.name + ", chunk " +
                         std::to_string(chunk));
            EXPECT_EQ(Lines(c.bytes, chunk), c.lines);
            EXPECT_EQ(Offsets(c.bytes, chunk), c.offsets);
          }
        }
        // Putting an 'x' among 'x' changes nothing, so further places would only repeat the same
        // files.
        if (content.byte == 'x') {
          break;
        }
      }
    }
  }
}

TEST(LineReaderTest, GivesEachLineItsOffsetInTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::uint64_t> offsets;
  };
  // Dropped bytes still count. In the first case "ab\n" takes bytes 0 to 2, "\r\n" 3 and 4,
  // "cd\r\n" 5 to 8, so "ef" starts at 9.
  const Case cases[] = {
      {"LF and CR LF", "ab\n\r\ncd\r\nef", {0, 3, 5, 9}},
      {"a lone CR stays inside its line", "a\rb\nc\n", {0, 4}},
      {"a CR in front of a line is its first byte", "a\n\rb\n", {0, 2}},
      {"empty lines", "\n\n\n", {0, 1, 2}},
      {"a line longer than the block",
       std::string(40, 'x') + "\n" + std::string(9, 'y') + "\nz",
       {0, 41, 51}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      // Blocks of 4 and 16 cannot hold the line of 40 bytes, whose offset must stay that of its
      // first byte across refills.
      for (std::size_t block : {std::size_t{4}, std::size_t{16}, std::size_t{4096}}) {
        SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk) + ", block " +
                     std::to_string(block));
        EXPECT_EQ(Offsets(c.bytes, chunk, block), c.offsets);
      }
    }
  }
}

TEST(LineReaderTest, ReadsLinesLongerThanItsBlockWhole) {
  // Each long line spans at least 6250 blocks of 16 bytes. The second one and the short "1" show
  // that nothing of an earlier line is left over.
  std::string long_line(100000, 'x');
  EXPECT_THAT(Lines(long_line + "\r\n" + long_line + "\n1\n", 4096, 16),
              ::testing::ElementsAre(long_line, long_line, "1"));
}

}  // namespace
}  // namespace chantab::description
