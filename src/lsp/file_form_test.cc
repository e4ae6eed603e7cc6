#include "lsp/file_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/fake_host.h"

namespace chantab::lsp {
namespace {

// A form comes only from the whole file: a file that cannot be read to its
// end gives none, so that the form known so far is kept.
TEST(FileFormTest, TheWholeFileGivesTheFormOrNoneIsGiven) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
    int failing_read;  // the read that fails, 0 for none
    std::optional<FileForm> form;
  };
  const Case cases[] = {
      {"no such file", std::nullopt, 0, std::nullopt},
      {"UTF-8 with a mark", "\xEF\xBB\xBFNAME = Caf\xC3\xA9\n", 0, FileForm{true, false}},
      {"no UTF-8 only past the first block", std::string(70000, 'a') + "\xE9\n", 0,
       FileForm{false, true}},
      {"a read that fails part way", std::string(70000, 'a') + "\xE9\n", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    host.read_chunk = std::size_t{1} << 20;  // each read fills the reader's block
    if (c.bytes) {
      host.files["/d/l.txt"] = *c.bytes;
    }
    if (c.failing_read > 0) {
      host.read_faults.push_back(
          {"/d/l.txt", c.failing_read, {5, platform::ErrorMeaning::kOther, "Input/output error"}});
    }
    EXPECT_EQ(ReadFileForm(host.Files(), "/d/l.txt"), c.form);
  }
}

}  // namespace
}  // namespace chantab::lsp
