#include "web/memory_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"

namespace chantab::web {
namespace {

using platform::ErrorMeaning;
using platform::OsError;

MemoryHost Folder() {
  return MemoryHost("chantab", {{"lf.txt", "NAME=Net\n474000, 6900, 256\n"}, {"sub/a.txt", "x"}},
                    "from stdin");
}

std::string ReadAll(platform::InputFile& file) {
  std::string bytes;
  char buffer[3];
  std::size_t count = 0;
  OsError error;
  while (file.Read(buffer, sizeof buffer, &count, &error) && count > 0) {
    bytes.append(buffer, count);
  }
  return bytes;
}

TEST(MemoryHostTest, PathsAreNamesInTheWorkingDirectory) {
  struct Case {
    std::string path, name;
  };
  for (const Case& c : std::vector<Case>{{"a", "a"},
                                         {"./a", "a"},
                                         {"/a", "a"},
                                         {"sub//./a.txt", "sub/a.txt"},
                                         {"sub/", "sub"},
                                         {".", ""}}) {
    EXPECT_EQ(NormalPath(c.path), c.name) << c.path;
  }
}

// Linux's error numbers and texts, and the meanings the Linux host gives them.
TEST(MemoryHostTest, OpeningFailsAsOnLinux) {
  struct Case {
    std::string path;
    int code;
    ErrorMeaning meaning;
  };
  for (const Case& c : std::vector<Case>{{"nothere.txt", 2, ErrorMeaning::kFileNotFound},
                                         {"", 2, ErrorMeaning::kFileNotFound},
                                         {"nodir/a.txt", 2, ErrorMeaning::kPathNotFound},
                                         {"sub/none", 2, ErrorMeaning::kFileNotFound},
                                         {"lf.txt/x", 20, ErrorMeaning::kPathNotFound},
                                         {"lf.txt/", 20, ErrorMeaning::kPathNotFound}}) {
    MemoryHost host = Folder();
    OsError error;
    EXPECT_EQ(host.Files().OpenForReading(c.path, &error), nullptr) << c.path;
    EXPECT_EQ(error.code, c.code) << c.path;
    EXPECT_EQ(error.meaning, c.meaning) << c.path;
  }
}

TEST(MemoryHostTest, AFolderOpensButDoesNotRead) {
  MemoryHost host = Folder();
  OsError error;
  auto folder = host.Files().OpenForReading("sub", &error);
  ASSERT_NE(folder, nullptr);
  char byte = 0;
  std::size_t count = 0;
  EXPECT_FALSE(folder->Read(&byte, 1, &count, &error));
  EXPECT_EQ(error.code, 21);
  EXPECT_EQ(error.text, "Is a directory");
}

TEST(MemoryHostTest, ReadsFilesAndStandardInputWhole) {
  MemoryHost host = Folder();
  OsError error;
  auto file = host.Files().OpenForReading("./lf.txt", &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 27U);
  EXPECT_EQ(ReadAll(*file), "NAME=Net\n474000, 6900, 256\n");
  EXPECT_EQ(ReadAll(*host.OpenInput()), "from stdin");
}

// The locks of the Linux host: a file being read cannot be held for writing.
TEST(MemoryHostTest, AFileBeingReadIsNotCreatedOver) {
  MemoryHost host = Folder();
  OsError error;
  auto reader = host.Files().OpenForReading("lf.txt", &error);
  EXPECT_EQ(host.Files().CreateExclusive("lf.txt", &error), nullptr);
  EXPECT_EQ(error.code, 11);
  EXPECT_EQ(host.files.at("lf.txt"), "NAME=Net\n474000, 6900, 256\n");
  ASSERT_TRUE(reader->Close(&error));
  auto writer = host.Files().CreateExclusive("lf.txt", &error);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(host.files.at("lf.txt"), "");
  EXPECT_EQ(host.Files().OpenForReading("lf.txt", &error), nullptr);
}

TEST(MemoryHostTest, WritesLandInTheFolder) {
  MemoryHost host = Folder();
  OsError error;
  EXPECT_TRUE(host.Files().WriteWhole("sub/plan.svg", "<svg/>", &error));
  EXPECT_EQ(host.files.at("sub/plan.svg"), "<svg/>");
  EXPECT_FALSE(host.Files().WriteWhole("sub", "x", &error));
  EXPECT_EQ(error.code, 21);
  EXPECT_FALSE(host.Files().WriteWhole("none/plan.svg", "x", &error));
  EXPECT_EQ(error.meaning, ErrorMeaning::kPathNotFound);
  EXPECT_TRUE(host.Files().SameFile("sub/a.txt", "./sub//a.txt"));
  EXPECT_FALSE(host.Files().SameFile("none", "none"));
}

// The whole compiler on the host: the table in the folder, and the failure
// report without a code address.
TEST(MemoryHostTest, ChantabRunsOnIt) {
  MemoryHost host = Folder();
  EXPECT_EQ(RunChantab({"lf.txt"}, host), 0);
  EXPECT_EQ(host.files.at("Tavro.dat").size(), 252U + 36U);

  MemoryHost missing = Folder();
  EXPECT_EQ(RunChantab({"nothere.txt"}, missing), 1);
  EXPECT_EQ(missing.errors.bytes,
            "Exception EInOutError in module chantab at 00000000.\r\nFile not found.\r\n\r\n");

  MemoryHost self("chantab", {{"Tavro.dat", "NAME=x\n"}}, "");
  EXPECT_EQ(RunChantab({"Tavro.dat"}, self), 1);
  EXPECT_THAT(self.errors.bytes,
              ::testing::HasSubstr("Cannot create file \"/Tavro.dat\". Resource temporarily "
                                   "unavailable.\r\n"));
  EXPECT_EQ(self.files.at("Tavro.dat"), "NAME=x\n");
}

}  // namespace
}  // namespace chantab::web
