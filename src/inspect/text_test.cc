#include "inspect/text.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::inspect {
namespace {

TEST(TextTest, ReadsAsUtf8AndEscapesForXml) {
  struct Case {
    const char* name;
    std::string text;
    std::string utf8;
    std::string xml;
  };
  const Case cases[] = {
      {"plain", "Kabel 1", "Kabel 1", "Kabel 1"},
      {"quotes and markup", "a\"b\\c<&>", "a\"b\\c<&>", "a&quot;b\\c&lt;&amp;&gt;"},
      {"control bytes", std::string("a\tb\0", 4), std::string("a\tb\0", 4),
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
    EXPECT_EQ(AsUtf8(c.text), c.utf8);
    EXPECT_EQ(EscapeXml(c.text), c.xml);
  }
}

TEST(TextTest, OneEscapingRuleForEveryMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", "Kabel 1; a=b", "Kabel 1; a=b"},
      {"control bytes", std::string("a\tb\0\x7f", 5), "a\\x09b\\x00\\x7f"},
      {"valid UTF-8 stays", "Z\xC3\xBCrich \xE2\x82\xAC", "Z\xC3\xBCrich \xE2\x82\xAC"},
      {"bytes of no UTF-8", "Z\xFCrich\xC3", "Z\\xfcrich\\xc3"},
      {"byte-order mark and C1 control", "\xEF\xBB\xBFNAME\xC2\x85",
       "\\xef\\xbb\\xbfNAME\\xc2\\x85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
}

TEST(TextTest, CommentLinesStayInsideTheCommentReach) {
  EXPECT_EQ(CommentLine("a\tb", ": 2 channels"), "; a\\x09b: 2 channels\n");
  // Each escape or UTF-8 character is kept whole or dropped whole.
  for (const std::string& quoted :
       {std::string(300, '\t'), std::string(200, 'x') + std::string(40, '\x01'),
        std::string(150, '\xC3') + "\xA9", std::string(126, 'x') + std::string(64, '\t')}) {
    std::string line = CommentLine(quoted, " rest");
    SCOPED_TRACE(line);
    EXPECT_LE(line.size() - 1, 255u);
    EXPECT_TRUE(line.ends_with("... rest\n"));
    std::string shown = line.substr(2, line.size() - 2 - 9);
    EXPECT_EQ(Printable(quoted).substr(0, shown.size()), shown);
  }
}

}  // namespace
}  // namespace chantab::inspect
