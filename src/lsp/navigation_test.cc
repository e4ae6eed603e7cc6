#include "lsp/navigation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/semantic_tokens.h"

namespace chantab::lsp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Labels(const std::vector<Completion>& completions) {
  std::vector<std::string> labels;
  for (const Completion& completion : completions) {
    labels.push_back(completion.label);
  }
  return labels;
}

TEST(NavigationTest, DefinitionsLeadToTheNumbersThatSetWhatALineCarries) {
  Analysis analysis("NAME = A\n113000, 6900, 64\n121000\n130000, 6900\n7\n");
  struct Case {
    const char* name;
    std::uint64_t line;
    std::size_t column;
    std::vector<Span> expected;
  };
  const Case cases[] = {
      // The index was never set: the first record's 0 comes from no line.
      {"past_the_numbers_the_fields_carried", 3, 8, {{2, 9, 4}, {2, 15, 2}}},
      {"on_a_number_the_value_before_it", 3, 1, {{2, 1, 6}}},
      {"on_a_repeated_value_where_it_was_set", 4, 9, {{2, 9, 4}}},
      {"an_index_line_carries_the_rest", 5, 3, {{4, 1, 6}, {4, 9, 4}, {2, 15, 2}}},
      {"a_value_no_line_set_before", 2, 1, {}},
      {"the_name_line_has_no_record", 1, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Definitions(analysis, c.line, c.column), c.expected);
  }
}

TEST(NavigationTest, CommentLinesOpenSectionsToTheirLastLineThatIsNotBlank) {
  Analysis analysis(
      "; header\n; more\n\nNAME = A\n\n; --- one\n113000\n121000\n\n\n; --- two\n130000\n"
      "; --- empty\n\n");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> folds;
  for (const Fold& fold : Folds(analysis)) {
    folds.emplace_back(fold.first, fold.last);
  }
  EXPECT_THAT(folds, ElementsAre(std::pair(1, 4), std::pair(6, 8), std::pair(11, 12)));
}

TEST(NavigationTest, HighlightsTheRecordsThatShareAFrequencyOrAnIndex) {
  Analysis analysis("NAME = A\n474000\n474000, 5\n482000, 0\n482000\n");
  auto highlights = [&](std::uint64_t line, std::size_t column) {
    std::vector<std::pair<Span, bool>> found;
    for (const Highlight& highlight : Highlights(analysis, line, column)) {
      found.emplace_back(highlight.span, highlight.written);
    }
    return found;
  };
  EXPECT_THAT(highlights(2, 1),
              ElementsAre(std::pair(Span{2, 1, 6}, true), std::pair(Span{3, 1, 6}, true)));
  // Index 0: the first record counts it without a number, line 4 sets it.
  EXPECT_THAT(highlights(4, 9),
              ElementsAre(std::pair(Span{2, 1, 6}, false), std::pair(Span{4, 9, 1}, true)));
  EXPECT_THAT(highlights(5, 3),
              ElementsAre(std::pair(Span{4, 1, 6}, true), std::pair(Span{5, 1, 6}, true)));
  EXPECT_THAT(highlights(3, 7), IsEmpty()) << "not on a number";
}

TEST(NavigationTest, CompletesConstellationSizesAndTheNameLine) {
  const std::vector<std::string> sizes = {"16", "32", "64", "128", "256"};
  struct Case {
    const char* name;
    std::string document;
    std::uint64_t line;
    std::size_t column;
    std::vector<std::string> expected;
    Span replace;  // of every item offered
  };
  std::vector<std::string> name_and_sizes = {"NAME = "};
  name_and_sizes.insert(name_and_sizes.end(), sizes.begin(), sizes.end());
  const Case cases[] = {
      {"after_a_comma", "NAME = A\n474000, \n", 2, 9, sizes, {2, 9, 0}},
      {"a_number_begun", "NAME = A\n474000, 2\n", 2, 10, sizes, {2, 9, 1}},
      {"after_a_comma_before_a_comment", "NAME = A\n474000,; x\n", 2, 8, sizes, {2, 8, 0}},
      {"before_the_next_number", "NAME = A\n474000, , 64\n", 2, 9, sizes, {2, 9, 0}},
      {"a_file_without_a_name", "474000\n\n", 2, 1, name_and_sizes, {2, 1, 0}},
      {"the_key_begun", "474000\n  na\n", 2, 5, {"NAME = "}, {2, 3, 2}},
      {"not_in_a_comment", "NAME = A\n474000 ; 6\n", 2, 11, {}, {}},
      {"not_on_a_key_line", "NAME = A\nFREQ = 1\n", 2, 8, {}, {}},
      {"not_in_a_hexadecimal_number", "NAME = A\n$4F\n", 2, 4, {}, {}},
      // Accepting any of these would change what the line is.
      {"not_at_the_start_of_a_comment_line", "NAME = A\n; basic tier\n", 2, 1, {}, {}},
      {"not_run_into_the_number_after", "NAME = A\n113000, 6900\n", 2, 1, {}, {}},
      {"not_inside_a_number", "NAME = A\n113000, 25\n", 2, 10, {}, {}},
      {"no_name_before_a_number", "113000, 6900\n", 1, 1, {}, {}},
      {"no_name_before_a_comment", "474000\n ; x\n", 2, 1, {}, {}},
      {"not_after_a_number_and_a_blank", "NAME = A\n474000 \n", 2, 8, {}, {}},
      {"no_fifth_number", "NAME = A\n1, 2, 3, 4, \n", 2, 13, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis analysis(c.document);
    std::vector<Completion> completions = Completions(analysis, c.line, c.column);
    EXPECT_EQ(Labels(completions), c.expected);
    for (const Completion& completion : completions) {
      EXPECT_EQ(completion.replace, c.replace) << completion.label;
    }
  }
}

TEST(SemanticTokensTest, OneTokenPerPieceInTheClientsUnits) {
  // "é" is one UTF-16 unit and two bytes; "$C350" a hexadecimal frequency,
  // 6875 the symbol rate every table starts from.
  Analysis analysis("NAME = \xC3\xA9\n$C350, 6875 ; x\n");
  EXPECT_THAT(SemanticTokens(analysis, Encoding::kUtf16),
              ElementsAre(0, 0, 4, 4, 0,    // NAME: keyword
                          0, 7, 1, 5, 0,    // the name: string
                          1, 0, 5, 0, 1,    // $C350: frequency, hexadecimal
                          0, 7, 4, 1, 2,    // 6875: symbol rate, repeats the carried one
                          0, 5, 3, 6, 0));  // the comment
  EXPECT_THAT(
      SemanticTokens(analysis, Encoding::kUtf8),
      ElementsAre(0, 0, 4, 4, 0, 0, 7, 2, 5, 0, 1, 0, 5, 0, 1, 0, 7, 4, 1, 2, 0, 5, 3, 6, 0));
  // Lines 1 alone, of the client's.
  EXPECT_THAT(SemanticTokens(analysis, Encoding::kUtf16, 1, 1),
              ElementsAre(1, 0, 5, 0, 1, 0, 7, 4, 1, 2, 0, 5, 3, 6, 0));
  // Text after a Ctrl-Z spans lines: a token on each, a lone CR a line end too.
  Analysis outside(
      "NAME = A\n\x1a"
      "ab\r\ncd\ref\n");
  EXPECT_THAT(
      SemanticTokens(outside, Encoding::kUtf16),
      ElementsAre(0, 0, 4, 4, 0, 0, 7, 1, 5, 0, 1, 0, 3, 7, 0, 1, 0, 2, 7, 0, 1, 0, 2, 7, 0));
}

TEST(SemanticTokensTest, ADeltaIsTheNumbersBetweenTheCommonStartAndEnd) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> before, after;
    std::size_t start, delete_count;
    std::vector<std::uint32_t> data;
  };
  const Case cases[] = {
      {"one_changed", {1, 2, 3, 4, 5}, {1, 2, 9, 4, 5}, 2, 1, {9}},
      {"inserted", {1, 2, 3}, {1, 2, 7, 8, 3}, 2, 0, {7, 8}},
      {"removed_at_the_end", {1, 2, 3}, {1}, 1, 2, {}},
      {"the_same", {1, 2}, {1, 2}, 2, 0, {}},
      {"repeats_counted_once", {5, 5, 5}, {5, 5}, 2, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokensEdit edit = TokensDelta(c.before, c.after);
    EXPECT_EQ(edit.start, c.start);
    EXPECT_EQ(edit.delete_count, c.delete_count);
    EXPECT_EQ(edit.data, c.data);
    std::vector<std::uint32_t> applied = c.before;
    applied.erase(applied.begin() + static_cast<std::ptrdiff_t>(edit.start),
                  applied.begin() + static_cast<std::ptrdiff_t>(edit.start + edit.delete_count));
    applied.insert(applied.begin() + static_cast<std::ptrdiff_t>(edit.start), edit.data.begin(),
                   edit.data.end());
    EXPECT_EQ(applied, c.after);
  }
}

}  // namespace
}  // namespace chantab::lsp
