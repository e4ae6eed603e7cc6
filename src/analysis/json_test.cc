#include "analysis/json.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::analysis {
namespace {

// The text writer and the library must agree: the page's module writes
// check's problems with one and the rest of its answer with the other.
TEST(JsonTest, AppendedStringsAreTheLibrarysText) {
  const std::string cases[] = {
      "",
      "plain ASCII, with \"quotes\" and a \\ backslash",
      std::string("a zero \0 byte, a tab\t, CR\r LF\n, Ctrl-Z \x1a and DEL \x7f", 51),
      "a backspace \b and a form feed \f",
      "UTF-8: caf\xc3\xa9, \xe2\x82\xac, \xf0\x9f\x93\xba",
      "stray bytes: \xe9 alone, \xc3 cut short, \xed\xa0\x80 a surrogate, \xf4\x90\x80\x80 too "
      "high",
      "ends in a lead byte \xe2\x82",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    std::string appended = "x";
    AppendJsonString(appended, text);
    EXPECT_EQ(appended, "x" + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

}  // namespace
}  // namespace chantab::analysis
