#include "report/report.h"

#include <gtest/gtest.h>

#include "report/failure_texts.h"

namespace chantab {
namespace {

using platform::ErrorMeaning;
using platform::OsError;

TEST(ReportTest, HasTheFixedFormAndOnePeriod) {
  EInOutError missing(2, "File not found");
  EXPECT_EQ(FormatReport(missing, "chantab", 0x4A2B),
            "Exception EInOutError in module chantab at 00004A2B.\r\nFile not found.\r\n");

  EFCreateError ends_in_period("Cannot create file \"/w/Tavro.dat\". ");
  EXPECT_EQ(FormatReport(ends_in_period, "chantab.exe", 0xDEADBEEF),
            "Exception EFCreateError in module chantab.exe at DEADBEEF.\r\n"
            "Cannot create file \"/w/Tavro.dat\". .\r\n");

  EOutOfMemory already("Out of memory.");
  EXPECT_EQ(FormatReport(already, "c", 0),
            "Exception EOutOfMemory in module c at 00000000.\r\nOut of memory.\r\n");

  Exception empty("");
  EXPECT_EQ(FormatReport(empty, "c", 1), "Exception Exception in module c at 00000001.\r\n\r\n");
}

TEST(ReportTest, InputOutputErrorsAreCodedByMeaning) {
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
      {{5, ErrorMeaning::kOther, ""}, 5, "I/O error 5"},  // EIO is not a denied access
      {{32, ErrorMeaning::kOther, ""}, 32, "I/O error 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EInOutError failure = InOutErrorFrom(c.error);
    EXPECT_EQ(failure.code(), c.code);
    EXPECT_EQ(failure.message(), c.message);
  }
  EXPECT_EQ(InOutErrorMessage(100), "Read beyond end of file");
  EXPECT_EQ(InOutErrorMessage(101), "Disk full");
  EXPECT_EQ(InOutErrorMessage(106), "Invalid numeric input");
  EXPECT_EQ(InOutErrorMessage(-7), "I/O error -7");
}

TEST(ReportTest, CreateErrorTrimsTheSystemText) {
  OsError error{13, ErrorMeaning::kAccessDenied, "Access is denied. \r\n"};
  EXPECT_EQ(CreateError("C:\\w\\Tavro.dat", error).message(),
            "Cannot create file \"C:\\w\\Tavro.dat\". Access is denied");
  error.text = "";
  EXPECT_EQ(CreateError("/w/Tavro.dat", error).message(), "Cannot create file \"/w/Tavro.dat\". ");
  error.text = "...";
  EXPECT_EQ(CreateError("/w/Tavro.dat", error).message(), "Cannot create file \"/w/Tavro.dat\". ");
}

}  // namespace
}  // namespace chantab
