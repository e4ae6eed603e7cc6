#include "inspect/text.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::inspect {
namespace {

TEST(TextTest, EscapesForJsonAndXml) {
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

}  // namespace
}  // namespace chantab::inspect
