#include "driver/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace chantab {
namespace {

using ::testing::ElementsAre;

TEST(CountedArgumentsTest, DropsEmptyArgumentsBeforeCounting) {
  EXPECT_THAT(CountedArguments({"", "desc.txt"}), ElementsAre("desc.txt"));
  EXPECT_THAT(CountedArguments({"desc.txt", ""}), ElementsAre("desc.txt"));
  EXPECT_THAT(CountedArguments({"my channels.txt", "", "x", "y"}),
              ElementsAre("my channels.txt", "x", "y"));
  EXPECT_THAT(CountedArguments({"", ""}), ElementsAre());
}

}  // namespace
}  // namespace chantab
