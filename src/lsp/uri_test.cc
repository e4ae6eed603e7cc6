#include "lsp/uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace chantab::lsp {
namespace {

TEST(UriTest, AFileUriOnThisMachineGivesItsPath) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      // Percent escapes, in either case of hex digit, a UTF-8 name's bytes.
      {"file:///d/a%20b.txt", "/d/a b.txt"},
      {"file:///C:/d/a%C3%A9.txt", "C:/d/a\xC3\xA9.txt"},
      {"file:///d/a%c3%a9%25.txt", "/d/a\xC3\xA9%.txt"},
      // Bad escapes and NUL, which no path can hold.
      {"file:///d/a%00.txt", std::nullopt},
      {"file:///d/a%2", std::nullopt},
      {"file:///d/a%", std::nullopt},
      {"file:///d/a%G1", std::nullopt},
      // Windows drive letters: "/C:/x" is the drive's path; an escaped colon too.
      {"file:///C:/x", "C:/x"},
      {"file:///c%3A/x", "c:/x"},
      {"file:///C:", "C:"},
      {"file:///1:/x", "/1:/x"},
      // Hosts: none, or this machine by name; another machine's file is none of ours.
      {"file://localhost/d/l.txt", "/d/l.txt"},
      {"file://elsewhere/d/l.txt", std::nullopt},
      {"file://localhost", std::nullopt},
      // The scheme in any case; the query and fragment are no part of the path.
      {"FILE:///d/l.txt", "/d/l.txt"},
      {"file:///d/l.txt?x=1", "/d/l.txt"},
      {"file:///d/l.txt#top", "/d/l.txt"},
      // Other schemes.
      {"untitled:Untitled-1", std::nullopt},
      {"http://x/d", std::nullopt},
      {"file:/d/l.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(PathOfUri(c.uri), c.path);
  }
}

}  // namespace
}  // namespace chantab::lsp
