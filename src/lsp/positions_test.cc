#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::lsp {
namespace {

TEST(PositionsTest, ByteOffsetsBecomeTheClientsPositionsAndBack) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t offset;
    Position utf8;
    Position utf16;
  };
  const Case cases[] = {
      {"ASCII", "NAME = A\n474000, 16\n", 17, {1, 8}, {1, 8}},
      {"two-byte character", "NAME = Z\xC3\xBCri\n474000\n", 10, {0, 10}, {0, 9}},
      {"four-byte character: two UTF-16 units", "\xF0\x9F\x93\xBA x", 5, {0, 5}, {0, 3}},
      {"CR LF ends a line", "a\r\nb", 3, {1, 0}, {1, 0}},
      {"a lone CR ends the client's line", "a\rbc", 3, {1, 1}, {1, 1}},
      {"a byte that is no UTF-8 counts as one unit", "\xFF\xFEz", 2, {0, 2}, {0, 2}},
      {"end of the document", "ab\n", 3, {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineIndex index(c.text);
    EXPECT_EQ(index.ToClient(c.offset, Encoding::kUtf8), c.utf8);
    EXPECT_EQ(index.ToClient(c.offset, Encoding::kUtf16), c.utf16);
    EXPECT_EQ(index.ToOffset(c.utf8, Encoding::kUtf8), c.offset);
    EXPECT_EQ(index.ToOffset(c.utf16, Encoding::kUtf16), c.offset);
  }
}

TEST(PositionsTest, ClientPositionsOutsideTheTextAreKeptInside) {
  LineIndex index("ab\r\n\xC3\xA9z\r\n");
  EXPECT_EQ(index.ToOffset({0, 99}, Encoding::kUtf16), 2u);  // in front of CR LF
  EXPECT_EQ(index.ToOffset({1, 1}, Encoding::kUtf16), 6u);   // after the two-byte character
  EXPECT_EQ(index.ToOffset({7, 0}, Encoding::kUtf8), 9u);    // past the last line
  EXPECT_EQ(index.ToClient(99, Encoding::kUtf8), (Position{2, 0}));
  // An offset inside a character's bytes gives the character's position.
  EXPECT_EQ(index.ToClient(5, Encoding::kUtf16), (Position{1, 0}));
}

TEST(PositionsTest, ChantabCountsLinesByLfAlone) {
  // A lone CR joins the text around it for chantab: one line, where the client sees two.
  LineIndex index("NAME = A\n4740\r00\nx");
  EXPECT_EQ(index.chantab_lines(), 3u);
  EXPECT_EQ(index.ChantabLine(2), "4740\r00");
  EXPECT_EQ(index.ChantabLine(3), "x");
  EXPECT_EQ(index.ChantabLine(4), "");
  EXPECT_EQ(index.OffsetOf(2, 6), 14u);
  EXPECT_EQ(index.ChantabLineAt(14), 2u);
  EXPECT_EQ(index.ToClient(14, Encoding::kUtf8), (Position{2, 0}));
  EXPECT_EQ(index.ChantabLineAt(17), 3u);
}

TEST(PositionsTest, AFilesFormFromItsBytesInAnyPieces) {
  struct Case {
    const char* name;
    std::string bytes;
    FileForm form;
  };
  const Case cases[] = {
      {"UTF-8", "NAME = Z\xC3\xBCrich \xF0\x9F\x93\xBA\n", {false, false}},
      {"a byte-order mark", "\xEF\xBB\xBFNAME = A\n", {true, false}},
      {"Latin-1", "NAME = Z\xFCrich\n", {false, true}},
      {"a mark, then no UTF-8", "\xEF\xBB\xBF\xE9", {true, true}},
      {"a character cut at the end", "NAME = \xC3", {false, true}},
      {"a surrogate's bytes are no UTF-8", "\xED\xA0\xBD", {false, true}},
      {"an overlong form is no UTF-8", "\xC0\xAF", {false, true}},
      {"empty", "", {false, false}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      FormScan scan;
      for (std::size_t i = 0; i < c.bytes.size(); i += piece) {
        scan.Add(std::string_view(c.bytes).substr(i, piece));
      }
      EXPECT_EQ(scan.form(), c.form);
    }
  }
}

TEST(PositionsTest, TheSavedBytesMeetTheEditorsText) {
  // "é" (C3 A9) is one Latin-1 byte; "€" (E2 82 AC) has none and stays.
  std::string text =
      "a\xC3\xA9\xC3\xA9"
      "b\xE2\x82\xAC"
      "c";
  SavedText latin1(text, {false, true});
  EXPECT_EQ(latin1.bytes(),
            "a\xE9\xE9"
            "b\xE2\x82\xAC"
            "c");
  // saved offset -> editor offset, for every saved byte and the end.
  const std::size_t to_editor[] = {0, 1, 3, 5, 6, 7, 8, 9, 10};
  for (std::size_t saved = 0; saved < std::size(to_editor); ++saved) {
    EXPECT_EQ(latin1.ToEditor(saved), to_editor[saved]) << saved;
    EXPECT_EQ(latin1.ToSaved(to_editor[saved]), saved) << saved;
  }
  EXPECT_EQ(latin1.ToSaved(2), 1u);  // inside "é": the character's start

  SavedText marked(text, {true, false});
  EXPECT_EQ(marked.bytes(), "\xEF\xBB\xBF" + text);
  EXPECT_EQ(marked.ToEditor(0), 0u);
  EXPECT_EQ(marked.ToEditor(3), 0u);
  EXPECT_EQ(marked.ToEditor(4), 1u);
  EXPECT_EQ(marked.ToSaved(0), 3u);
  // The editor kept the mark: it is not doubled.
  std::string kept = "\xEF\xBB\xBFx";
  EXPECT_EQ(SavedText(kept, {true, false}).bytes(), kept);

  SavedText both(text, {true, true});
  EXPECT_EQ(both.bytes(),
            "\xEF\xBB\xBF"
            "a\xE9\xE9"
            "b\xE2\x82\xAC"
            "c");
  EXPECT_EQ(both.ToEditor(6), 5u);
  EXPECT_EQ(both.ToSaved(5), 6u);

  SavedText same(text, {});
  EXPECT_EQ(same.bytes().data(), text.data());  // a view, no copy
}

}  // namespace
}  // namespace chantab::lsp
