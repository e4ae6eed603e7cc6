#include "driver/os_failures.h"

#include <gtest/gtest.h>

namespace chantab {
namespace {

using platform::ErrorMeaning;
using platform::OsError;

TEST(OsFailuresTest, InputOutputErrorsAreCodedByMeaning) {
  struct Case {
    OsError error;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {{2, ErrorMeaning::kFileNotFound, ""}, 2, "File not found"},
      {{2, ErrorMeaning::kPathNotFound, ""}, 3, "Invalid filename"},
      {{20, ErrorMeaning::kPathNotFound, ""}, 3, "Invalid filename"},
      {{24, ErrorMeaning::kTooManyOpenFiles, ""}, 4, "Too many open files"},
      {{13, ErrorMeaning::kAccessDenied, ""}, 5, "File access denied"},
      {{1, ErrorMeaning::kAccessDenied, ""}, 5, "File access denied"},
      {{9, ErrorMeaning::kNoStandardOutput, ""}, 105, "I/O error 105"},
      {{0, ErrorMeaning::kNoStandardOutput, ""}, 105, "I/O error 105"},
      {{5, ErrorMeaning::kOther, ""}, 5, "I/O error 5"},  // EIO is not a denied access
      {{2, ErrorMeaning::kOther, ""}, 2, "I/O error 2"},
      {{32, ErrorMeaning::kOther, ""}, 32, "I/O error 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error.code) + " -> " + c.message);
    EInOutError failure = InOutErrorFrom(c.error);
    EXPECT_EQ(failure.code(), c.code);
    EXPECT_EQ(failure.message(), c.message);
  }
}

TEST(OsFailuresTest, CreateErrorTrimsTheSystemText) {
  OsError error{13, ErrorMeaning::kAccessDenied, "Access is denied. \r\n"};
  EXPECT_EQ(CreateError("C:\\w\\Tavro.dat", error).message(),
            "Cannot create file \"C:\\w\\Tavro.dat\". Access is denied");
  error.text = "";
  EXPECT_EQ(CreateError("/w/Tavro.dat", error).message(), "Cannot create file \"/w/Tavro.dat\". ");
  error.text = "...";
  EXPECT_EQ(CreateError("/w/Tavro.dat", error).message(), "Cannot create file \"/w/Tavro.dat\". ");
  error.text = "v1.2 is busy.\t";
  EXPECT_EQ(CreateError("T", error).message(), "Cannot create file \"T\". v1.2 is busy");
}

}  // namespace
}  // namespace chantab
