#include "lsp/documents.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/fake_host.h"

namespace chantab::lsp {
namespace {

const std::string kUri = "file:///d/l.txt";

// Each change of a didChange applies to the text the one before left, and
// the analysis asked afterwards is of the new text, never the one before.
TEST(DocumentsTest, ChangesApplyInOrderAndTheAnalysisFollows) {
  using Range = std::pair<Position, Position>;
  struct Case {
    const char* name;
    std::string text;
    std::vector<TextChange> changes;
    Encoding encoding;
    std::string changed;
  };
  const Case cases[] = {
      {"each range read in the text the change before left",
       "474000\n482000\n",
       {{Range{{0, 0}, {0, 6}}, "113000, 6900"}, {Range{{0, 8}, {0, 12}}, "6875"}},
       Encoding::kUtf16,
       "113000, 6875\n482000\n"},
      {"the whole text, then a part of it",
       "NAME = A\n",
       {{std::nullopt, "NAME = B\n474000\n"}, {Range{{1, 6}, {1, 6}}, "x"}},
       Encoding::kUtf16,
       "NAME = B\n474000x\n"},
      {"an end before the start inserts",
       "474000\n",
       {{Range{{0, 3}, {0, 1}}, "-"}},
       Encoding::kUtf16,
       "474-000\n"},
      {"after a character of two UTF-16 units",
       "NAME = \xF0\x9F\x93\xBA 1\n",
       {{Range{{0, 10}, {0, 11}}, "2"}},
       Encoding::kUtf16,
       "NAME = \xF0\x9F\x93\xBA 2\n"},
      {"after a character of four UTF-8 bytes",
       "NAME = \xF0\x9F\x93\xBA 1\n",
       {{Range{{0, 12}, {0, 13}}, "2"}},
       Encoding::kUtf8,
       "NAME = \xF0\x9F\x93\xBA 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Documents documents(nullptr);
    documents.Open(kUri, 1, c.text);
    Document* document = documents.Find(kUri);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(documents.AnalysisOf(*document).text, c.text);
    documents.TakeChanged();
    documents.Change(*document, 2, c.changes, c.encoding);
    EXPECT_EQ(document->text, c.changed);
    EXPECT_EQ(document->version, 2);
    EXPECT_EQ(documents.AnalysisOf(*document).text, c.changed);
    EXPECT_EQ(documents.TakeChanged().size(), 1u);
  }
}

// The file is read at the open and at each save; a save whose file cannot be
// read keeps the form known, and one in another form is analysed in it.
TEST(DocumentsTest, ASaveReadsTheFileAgainOrKeepsTheFormKnown) {
  testing::FakeHost host;
  host.files["/d/l.txt"] = "\xEF\xBB\xBFNAME = A\n";
  Documents documents(&host.Files());
  documents.Open(kUri, 1, "NAME = A\n");
  Document* document = documents.Find(kUri);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(documents.AnalysisOf(*document).text, "\xEF\xBB\xBFNAME = A\n");

  host.open_faults.push_back(
      {"/d/l.txt", 2, {13, platform::ErrorMeaning::kAccessDenied, "Permission denied"}});
  documents.TakeChanged();
  documents.Save(kUri);
  EXPECT_EQ(document->form, (FileForm{true, false}));
  EXPECT_EQ(documents.TakeChanged().size(), 1u);  // published again all the same

  host.files["/d/l.txt"] = "NAME = A\n";
  documents.Save(kUri);
  EXPECT_EQ(document->form, (FileForm{false, false}));
  EXPECT_EQ(documents.AnalysisOf(*document).text, "NAME = A\n");

  documents.Save("file:///d/none.txt");  // not open: nothing to do
  EXPECT_EQ(documents.TakeChanged().size(), 1u);
}

}  // namespace
}  // namespace chantab::lsp
