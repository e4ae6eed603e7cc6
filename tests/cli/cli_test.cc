// The real program in a temporary directory: exact bytes of Tavro.dat,
// standard output and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "child_process.h"

namespace chantab::cli {
namespace {

// Runs the built program in a temporary directory and compares its exit status, its output and the
// bytes of Tavro.dat with expected values. The CliTest fixture owns that directory and starts each
// child in it, and googletest builds a new fixture per test, so no table or description carries
// over. CommandTest builds on it with a table of command lines: it plants an older table first, so
// that a row can tell a rewritten table from one left alone.
std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(CHANTAB_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Bytes from a list of (offset, byte) pairs over a zero-filled file.
std::string Bytes(std::size_t size, std::initializer_list<std::pair<std::size_t, int>> set) {
  std::string bytes(size, '\0');
  for (auto [offset, value] : set) {
    // Offsets must lie below `size`, since nothing checks them. Values are ints so that bytes such
    // as 0xF1 can be listed without a narrowing error.
    bytes[offset] = static_cast<char>(value);
  }
  return bytes;
}

class CliTest : public ::testing::Test {
 protected:
  ChildResult Run(std::vector<std::string> arguments) {
    // The child works in dir_, so a plain "d.txt" is found there and Tavro.dat is written there.
    return RunChild({.arguments = std::move(arguments), .directory = dir_.path()});
  }
  TempDir dir_;
};

TEST_F(CliTest, WritesTheTableByteForByte) {
  // The 0x1A byte ends the text: 999999 after it gives no record, so the table is 252 + 36 = 288
  // bytes. The literal is split there because a hex escape would swallow the digits that follow.
  // Numbers are stored low byte first: 474000 is 0x073B90, hence 90 3B 07, and 6900 is 0x1AF4,
  // hence F4 1A.
  dir_.Write("d.txt",
             "NAME = A\r\n474000, 6900\r\n\x1a"
             "999999\r\n");
  ChildResult result = Run({"d.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // Header block A, header block B with the name "A", one record.
  std::string expected = Bytes(288, {{0, 0x01},
                                     {100, 0x40},
                                     {128 + 8, 0xF1},
                                     {128 + 9, 'A'},
                                     {128 + 76, 0x08},
                                     {128 + 77, 0x01},
                                     {128 + 96, 0x40},
                                     {128 + 116, 0x07},
                                     {252 + 8, 0x90},
                                     {252 + 9, 0x3B},
                                     {252 + 10, 0x07},
                                     {252 + 16, 0x40},
                                     {252 + 24, 0xF4},
                                     {252 + 25, 0x1A},
                                     {252 + 28, 0x04},
                                     {252 + 29, 0x01}});
  EXPECT_EQ(dir_.Read("Tavro.dat"), expected);
}

TEST_F(CliTest, BundledExampleListsWhatTheReadmeShows) {
  const std::string example = std::string(CHANTAB_EXAMPLES) + "/lineup.txt";
  ChildResult plain = Run({example});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "");
  std::optional<std::string> unlisted = dir_.Read("Tavro.dat");
  ASSERT_TRUE(unlisted.has_value());
  EXPECT_EQ(unlisted->size(), 252u + 15u * 36u);

  ChildResult listed = Run({example, "list"});
  ASSERT_EQ(listed.status, 0);
  // The first table was read into memory before this run replaced it, so equality shows that
  // listing does not alter the table.
  EXPECT_EQ(dir_.Read("Tavro.dat"), unlisted);

  // The README shows the listing with plain line ends.
  std::string readme = ReadSourceFile("README.md");
  std::size_t first = readme.find("Record: 0000");
  // Must stop the test here, because substr would throw on npos.
  ASSERT_NE(first, std::string::npos);
  std::string shown;
  std::istringstream lines(readme.substr(first));
  // Takes the unbroken block of listing lines and ends at the first other line.
  for (std::string line; std::getline(lines, line) && line.starts_with("Record: ");) {
    shown += line + "\r\n";
  }
  EXPECT_EQ(listed.out, shown);
}

struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string description;
  std::string out;
  int status;
  std::optional<std::size_t> table_size;  // nullopt: the old table stays as it was
};

// googletest finds this by argument-dependent lookup and shows the row's name in messages instead
// of its raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandTest : public CliTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, EndsWithItsOutputStatusAndTable) {
  const CommandCase& c = GetParam();
  // Over 400 bytes, while the largest table here has 360, so a run that overwrote without
  // truncating would show in the size.
  const std::string old_table =
      "an older, longer table than any of these runs writes " + std::string(400, '#');
  dir_.Write("Tavro.dat", old_table);
  dir_.Write("my channels.txt", c.description);
  ChildResult result = Run(c.arguments);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, "");
  std::optional<std::string> table = dir_.Read("Tavro.dat");
  ASSERT_TRUE(table.has_value());
  if (c.table_size) {
    EXPECT_EQ(table->size(), *c.table_size);
  } else {
    EXPECT_EQ(*table, old_table);
  }
}

// Three records: 252 + 3 * 36 = 360 bytes.
const std::string kThree = "NAME = Three\n474000\n482000\n490000\n";

// Statuses 1 to 3 come before the table is touched. Status 4 comes after: an error on the third
// number line leaves 252 + 2 * 36 = 324 bytes, one on the first leaves the 252-byte header.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"no_argument", {}, kThree, "Missing filename\r\n", 1, std::nullopt},
        CommandCase{"empty_argument", {""}, kThree, "Missing filename\r\n", 1, std::nullopt},
        CommandCase{"name_with_blanks", {"my channels.txt"}, kThree, "", 0, 360},
        CommandCase{"empty_then_name", {"", "my channels.txt"}, kThree, "", 0, 360},
        CommandCase{"name_then_empty", {"my channels.txt", ""}, kThree, "", 0, 360},
        CommandCase{"listing",
                    {"my channels.txt", "x", "y", "z"},
                    kThree,
                    "Record: 0000, 474000, 06875, 64\r\nRecord: 0001, 482000, 06875, 64\r\n"
                    "Record: 0002, 490000, 06875, 64\r\n",
                    0,
                    360},
        CommandCase{"missing_name",
                    {"my channels.txt"},
                    "474000\nNAME =\n1,,2\n",
                    "Missing \"Name = ...\"\r\n",
                    2,
                    std::nullopt},
        CommandCase{"name_too_long",
                    {"my channels.txt"},
                    "NAME = " + std::string(65, 'x') + "\n474000\n",
                    "name is too long\"\r\n",
                    3,
                    std::nullopt},
        CommandCase{"conversion_error_on_third_line",
                    {"my channels.txt", "x"},
                    "NAME = T\n474000\n482000\n490000,1e3\n",
                    "Record: 0000, 474000, 06875, 64\r\nRecord: 0001, 482000, 06875, 64\r\n"
                    "Conversion error\r\n",
                    4,
                    324},
        CommandCase{"too_many_numbers",
                    {"my channels.txt"},
                    "NAME = T\n1,2,3,4,5\n",
                    "Too many numbers on a line\r\n",
                    4,
                    252}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace chantab::cli
