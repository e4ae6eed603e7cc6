#include "report/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/failure.h"
#include "report/in_out_error_message.h"

namespace chantab {
namespace {

TEST(ReportTest, HasTheFixedFormAndOnePeriod) {
  EXPECT_EQ(FormatReport({"EInOutError", "File not found", "chantab", 0x4A2B}),
            "Exception EInOutError in module chantab at 00004A2B.\r\nFile not found.\r\n");
  EXPECT_EQ(FormatReport({"EFCreateError", "Cannot create file \"/w/Tavro.dat\". ", "chantab.exe",
                          0xDEADBEEF}),
            "Exception EFCreateError in module chantab.exe at DEADBEEF.\r\n"
            "Cannot create file \"/w/Tavro.dat\". .\r\n");
  EXPECT_EQ(FormatReport({"EOutOfMemory", "Out of memory.", "c", 0}),
            "Exception EOutOfMemory in module c at 00000000.\r\nOut of memory.\r\n");
  EXPECT_EQ(FormatReport({"Exception", "", "c", 1}),
            "Exception Exception in module c at 00000001.\r\n\r\n");
}

class RecordingStream final : public ReportStream {
 public:
  void Write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::vector<std::string> writes;
};

TEST(ReportTest, GoesOutAsTheTextThenALineEnd) {
  RecordingStream stream;
  WriteReport({"EWriteError", "Stream write error", "chantab", 0x10}, stream);
  EXPECT_THAT(stream.writes,
              ::testing::ElementsAre(
                  "Exception EWriteError in module chantab at 00000010.\r\nStream write error.\r\n",
                  "\r\n"));
}

TEST(FailureTest, IsAStandardExceptionWithItsMessage) {
  try {
    Raise(EFCreateError("Cannot create file \"x\". Busy"));
  } catch (const std::exception& failure) {
    EXPECT_STREQ(failure.what(), "Cannot create file \"x\". Busy");
    const auto* raised = dynamic_cast<const Exception*>(&failure);
    ASSERT_NE(raised, nullptr);
    EXPECT_STREQ(raised->ClassName(), "EFCreateError");
    EXPECT_NE(raised->place(), nullptr);
  }
}

TEST(InOutErrorMessageTest, CodesWithAMessageAndTheRest) {
  EXPECT_EQ(InOutErrorMessage(2), "File not found");
  EXPECT_EQ(InOutErrorMessage(3), "Invalid filename");
  EXPECT_EQ(InOutErrorMessage(4), "Too many open files");
  EXPECT_EQ(InOutErrorMessage(5), "File access denied");
  EXPECT_EQ(InOutErrorMessage(100), "Read beyond end of file");
  EXPECT_EQ(InOutErrorMessage(101), "Disk full");
  EXPECT_EQ(InOutErrorMessage(106), "Invalid numeric input");
  EXPECT_EQ(InOutErrorMessage(105), "I/O error 105");
  EXPECT_EQ(InOutErrorMessage(-7), "I/O error -7");
}

}  // namespace
}  // namespace chantab
