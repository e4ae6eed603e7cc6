#include "inspect/common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace chantab::inspect {
namespace {

TEST(CommonTest, EscapesForJsonAndXml) {
  struct Case {
    const char* name;
    std::string text;
    std::string json;
    std::string xml;
  };
  const Case cases[] = {
      {"plain", "Kabel 1", "Kabel 1", "Kabel 1"},
      {"quotes and markup", "a\"b\\c<&>", "a\\\"b\\\\c<&>", "a&quot;b\\c&lt;&amp;&gt;"},
      {"control bytes", std::string("a\tb\0", 4), "a\\u0009b\\u0000",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"UTF-8 stays",
       "\xC4\x8C"
       "esk\xC3\xA1",
       "\xC4\x8C"
       "esk\xC3\xA1",
       "\xC4\x8C"
       "esk\xC3\xA1"},
      {"Latin-1 becomes UTF-8", "Z\xFCrich", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
      {"overlong form is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\xC3\x80\xC2\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeJson(c.text), c.json);
    EXPECT_EQ(EscapeXml(c.text), c.xml);
  }
}

TEST(CommonTest, TellsWhichNamesNoNameLineCanGive) {
  struct Case {
    std::string name;
    std::optional<NameFault::Kind> kind;
    std::size_t position;
  };
  const Case cases[] = {
      {"Kabel = 1, 2", std::nullopt, 0},
      {std::string(64, 'n'), std::nullopt, 0},
      {"", NameFault::Kind::kEmpty, 0},
      {std::string(65, 'n'), NameFault::Kind::kTooLong, 64},
      {"a;b", NameFault::Kind::kByte, 1},
      {"ab\r", NameFault::Kind::kByte, 2},
      {"a\x1a", NameFault::Kind::kByte, 1},
      {" a", NameFault::Kind::kLeadingBlank, 0},
      {"a\t", NameFault::Kind::kTrailingBlank, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    std::optional<NameFault> fault = NameLineFault(c.name);
    ASSERT_EQ(fault.has_value(), c.kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->kind, *c.kind);
      EXPECT_EQ(fault->position, c.position);
    }
  }
}

TEST(CommonTest, ReadsWholeFilesAndSaysWhyNot) {
  std::filesystem::path directory =
      std::filesystem::temp_directory_path() / "chantab_inspect_common_test";
  std::filesystem::create_directories(directory);
  std::string bytes("a\r\n\0\x1a z", 7);
  std::ofstream((directory / "file").string(), std::ios::binary) << bytes;
  std::ofstream((directory / "empty").string(), std::ios::binary).close();

  std::string why;
  EXPECT_EQ(ReadWholeFile((directory / "file").string(), &why), bytes);
  EXPECT_EQ(ReadWholeFile((directory / "empty").string(), &why), "");
  EXPECT_EQ(ReadWholeFile((directory / "missing").string(), &why), std::nullopt);
  EXPECT_EQ(why, "no such file");
  EXPECT_EQ(ReadWholeFile(directory.string(), &why), std::nullopt);
  EXPECT_EQ(why, "is a directory");
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace chantab::inspect
