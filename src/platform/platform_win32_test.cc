// The real Win32 host in a scratch folder: share modes, the system's error
// numbers, bytes written unchanged, the code page of the report.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/platform.h"

namespace chantab::platform {
namespace {

constexpr int kSharingViolation = 32;

class Win32PlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    DWORD length = ::GetTempPathA(MAX_PATH, temp);
    ASSERT_GT(length, 0u);
    folder_ = std::string(temp, length) + "chantab_platform_test_" +
              std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr)) << ::GetLastError();
  }

  void TearDown() override {
    for (const std::string& name : Names()) {
      ::DeleteFileA(Path(name.c_str()).c_str());
    }
    ::RemoveDirectoryA(folder_.c_str());
  }

  std::string Path(const char* name) const { return folder_ + "\\" + name; }

  // The names in the folder, "." and ".." aside.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") {
          names.insert(name);
        }
      } while (::FindNextFileA(search, &found));
      ::FindClose(search);
    }
    return names;
  }

  static void Store(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static std::string Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<Host> host_ = MakeNativeHost();
  FileSystem& files_ = host_->Files();
  std::string folder_;
};

TEST_F(Win32PlatformTest, TableIsHeldWithoutSharingAndWrittenAsBytes) {
  const std::string table = Path("Tavro.dat");
  const std::string bytes("\n\x1a\r\n\0\xff", 6);
  Store(table, "an older and longer table");
  OsError error;
  std::unique_ptr<OutputFile> held = files_.CreateExclusive(table, &error);
  ASSERT_TRUE(held) << error.code;
  ASSERT_TRUE(held->Write(bytes, &error)) << error.code;

  OsError second;
  EXPECT_FALSE(files_.CreateExclusive(table, &second));
  EXPECT_EQ(second.code, kSharingViolation);
  OsError reading;
  EXPECT_FALSE(files_.OpenForReading(table, &reading));
  EXPECT_EQ(reading.code, kSharingViolation);

  EXPECT_TRUE(held->Close(&error)) << error.code;
  EXPECT_EQ(Load(table), bytes);
}

TEST_F(Win32PlatformTest, DescriptionIsSharedWithReadersOnly) {
  const std::string description = Path("desc.txt");
  Store(description, "NAME = x\r\n");
  OsError error;
  std::unique_ptr<InputFile> first = files_.OpenForReading(description, &error);
  ASSERT_TRUE(first) << error.code;
  EXPECT_TRUE(files_.OpenForReading(description, &error)) << error.code;

  OsError creating;
  EXPECT_FALSE(files_.CreateExclusive(description, &creating));
  EXPECT_EQ(creating.code, kSharingViolation);

  char buffer[64];
  std::size_t count = 0;
  ASSERT_TRUE(first->Read(buffer, sizeof buffer, &count, &error));
  EXPECT_EQ(std::string(buffer, count), "NAME = x\r\n");
  ASSERT_TRUE(first->Read(buffer, sizeof buffer, &count, &error));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(first->Close(&error));
}

// The re-open of a description: the file read before opens again; a file
// moved over its name in between does not, and nothing of it stays held.
TEST_F(Win32PlatformTest, OpenAgainRefusesAFileMovedOverTheName) {
  const std::string description = Path("desc.txt");
  const std::string replacement = Path("plan.svg");
  Store(description, "NAME = First\r\n");
  Store(replacement, "NAME = Second\r\n");
  OsError error;
  std::unique_ptr<InputFile> first = files_.OpenForReading(description, &error);
  ASSERT_TRUE(first) << error.code;
  std::optional<FileIdentity> before = first->Identity();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(first->Close(&error));
  EXPECT_TRUE(files_.OpenAgainForReading(description, before, &error)) << error.code;

  ASSERT_TRUE(::MoveFileExA(replacement.c_str(), description.c_str(), MOVEFILE_REPLACE_EXISTING))
      << ::GetLastError();
  error = {};
  EXPECT_FALSE(files_.OpenAgainForReading(description, before, &error));
  EXPECT_EQ(error.code, ERROR_FILE_INVALID);
  EXPECT_EQ(error.meaning, ErrorMeaning::kOther);
  EXPECT_TRUE(files_.CreateExclusive(description, &error)) << error.code;
}

TEST_F(Win32PlatformTest, FailedOpensCarryTheSystemsNumbers) {
  struct Case {
    const char* name;
    std::string path;
    int code;
    ErrorMeaning meaning;
  };
  const Case cases[] = {
      {"missing file", Path("missing.txt"), 2, ErrorMeaning::kFileNotFound},
      {"missing folder", Path("missing\\desc.txt"), 3, ErrorMeaning::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OsError error;
    EXPECT_FALSE(files_.OpenForReading(c.path, &error));
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.meaning, c.meaning);
    // Its wording is the system's own, without the CR LF the system ends it with.
    ASSERT_FALSE(error.text.empty());
    EXPECT_GT(static_cast<unsigned char>(error.text.back()), ' ');
    EXPECT_EQ(error.text.find_first_of("\r\n"), std::string::npos);
  }
}

// The new bytes take the old file's place in one step (MoveFileExW), and
// nothing is left beside it.
TEST_F(Win32PlatformTest, WriteWholeReplacesTheFileAndLeavesNothingBeside) {
  const std::string plan = Path("plan.svg");
  const std::string bytes("<svg>\n\x1a\r\n\0</svg>", 17);
  Store(plan, std::string(100, 'x'));
  OsError error;
  EXPECT_TRUE(files_.WriteWhole(plan, bytes, &error)) << error.code;
  EXPECT_EQ(Load(plan), bytes);
  EXPECT_EQ(Names(), std::set<std::string>{"plan.svg"});

  EXPECT_FALSE(files_.WriteWhole(folder_, bytes, &error));  // a folder
  EXPECT_NE(error.code, 0);
}

// A run that could not remove its new file (killed between its last write
// and the rename) left it under a name that says whose it was: the next
// write beside it removes it, and only it.
TEST_F(Win32PlatformTest, WriteWholeRemovesTheNewFilesOfEndedRunsOnly) {
  const std::string ended = ".plan.svg.chantab-tmp-999999996-1f";  // no process has this ID
  const std::string running =
      ".plan.svg.chantab-tmp-" + std::to_string(::GetCurrentProcessId()) + "-1f";
  const std::string other = ".plan.svg.chantab-tmp-old-1f";
  for (const std::string& name : {ended, running, other}) {
    Store(Path(name.c_str()), "<svg>half");
  }
  OsError error;
  ASSERT_TRUE(files_.WriteWhole(Path("plan.svg"), "<svg/>", &error)) << error.code;
  EXPECT_EQ(Names(), (std::set<std::string>{"plan.svg", running, other}));
}

TEST_F(Win32PlatformTest, ReportTextGoesToTheOemCodePage) {
  if (::GetACP() != 1252 || ::GetOEMCP() != 437) {
    GTEST_SKIP() << "expectations written for code pages 1252 and 437";
  }
  EXPECT_EQ(host_->ToConsoleCodePage("Caf\xe9 \xe4 ok"), "Caf\x82 \x84 ok");
}

}  // namespace
}  // namespace chantab::platform
