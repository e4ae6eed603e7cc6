// The POSIX host against the real system, in a folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace chantab::platform {
namespace {

class PosixPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/chantab-platform-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    host_ = MakeNativeHost();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Content(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  FileSystem& Files() { return host_->Files(); }

  std::string dir_;
  std::unique_ptr<Host> host_;
};

TEST_F(PosixPlatformTest, MissingFileAndMissingDirectoryMeanDifferentThings) {
  Put("plain.txt", "x");
  struct Case {
    const char* name;
    ErrorMeaning meaning;
  };
  const Case cases[] = {
      {"missing.txt", ErrorMeaning::kFileNotFound},      // ENOENT, folder there
      {"no-folder/d.txt", ErrorMeaning::kPathNotFound},  // ENOENT, folder missing
      {"plain.txt/d.txt", ErrorMeaning::kPathNotFound},  // ENOTDIR
      {"no-folder/deeper/d.txt", ErrorMeaning::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OsError error;
    EXPECT_EQ(Files().OpenForReading(Path(c.name), &error), nullptr);
    EXPECT_EQ(error.meaning, c.meaning);
    EXPECT_NE(error.code, 0);
    ASSERT_FALSE(error.text.empty());
    EXPECT_GT(static_cast<unsigned char>(error.text.back()), ' ');  // trimmed
  }
}

TEST_F(PosixPlatformTest, FullPathJoinsTheWorkingDirectory) {
  std::string cwd = std::filesystem::current_path().string();
  std::string expected = cwd + (cwd.ends_with('/') ? "" : "/") + "Tavro.dat";
  EXPECT_EQ(Files().FullPath("Tavro.dat"), expected);
  EXPECT_EQ(Files().FullPath(Path("Tavro.dat")), Path("Tavro.dat"));
}

TEST_F(PosixPlatformTest, TableIsWrittenAsGivenAndEmptiedOnlyOnceHeld) {
  Put("Tavro.dat", "an older and longer table");
  OsError error;
  std::unique_ptr<OutputFile> table = Files().CreateExclusive(Path("Tavro.dat"), &error);
  ASSERT_NE(table, nullptr) << error.text;
  EXPECT_EQ(Content("Tavro.dat"), "");
  ASSERT_TRUE(table->Write(std::string("\x01\x00\n\r\n", 5), &error));
  ASSERT_TRUE(table->Write("abc", &error));
  EXPECT_TRUE(table->Close(&error));
  EXPECT_EQ(Content("Tavro.dat"), std::string("\x01\x00\n\r\nabc", 8));
}

TEST_F(PosixPlatformTest, HeldTableKeepsOthersOutAndItsContent) {
  OsError error;
  std::unique_ptr<OutputFile> first = Files().CreateExclusive(Path("Tavro.dat"), &error);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->Write("first run", &error));

  error = OsError{};
  EXPECT_EQ(Files().CreateExclusive(Path("Tavro.dat"), &error), nullptr);
  EXPECT_EQ(error.meaning, ErrorMeaning::kOther);
  EXPECT_NE(error.code, 0);
  EXPECT_EQ(Content("Tavro.dat"), "first run");  // not emptied by the refused creation

  error = OsError{};
  EXPECT_EQ(Files().OpenForReading(Path("Tavro.dat"), &error), nullptr);
  EXPECT_NE(error.code, 0);

  ASSERT_TRUE(first->Close(&error));
  std::unique_ptr<OutputFile> second = Files().CreateExclusive(Path("Tavro.dat"), &error);
  EXPECT_NE(second, nullptr);
}

TEST_F(PosixPlatformTest, ReadersShareButKeepTheTableCreationOut) {
  Put("Tavro.dat", "NAME = Self\n");
  OsError error;
  std::unique_ptr<InputFile> reader = Files().OpenForReading(Path("Tavro.dat"), &error);
  ASSERT_NE(reader, nullptr);
  std::unique_ptr<InputFile> another = Files().OpenForReading(Path("Tavro.dat"), &error);
  EXPECT_NE(another, nullptr);

  EXPECT_EQ(Files().CreateExclusive(Path("Tavro.dat"), &error), nullptr);
  EXPECT_EQ(Content("Tavro.dat"), "NAME = Self\n");

  char buffer[64];
  std::size_t count = 0;
  ASSERT_TRUE(reader->Read(buffer, sizeof buffer, &count, &error));
  EXPECT_EQ(std::string(buffer, count), "NAME = Self\n");
  ASSERT_TRUE(reader->Read(buffer, sizeof buffer, &count, &error));
  EXPECT_EQ(count, 0u);
}

// The re-open of a description: the file read before, under any of its
// names, opens again; a file renamed over the name in between does not, and
// nothing of it stays held.
TEST_F(PosixPlatformTest, OpenAgainRefusesAFileRenamedOverTheName) {
  Put("d.txt", "NAME = First\n");
  Put("new.txt", "NAME = Second\n");
  ASSERT_EQ(::link(Path("d.txt").c_str(), Path("hard.txt").c_str()), 0);
  OsError error;
  std::unique_ptr<InputFile> first = Files().OpenForReading(Path("d.txt"), &error);
  ASSERT_NE(first, nullptr);
  std::optional<FileIdentity> before = first->Identity();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(first->Close(&error));

  EXPECT_NE(Files().OpenAgainForReading(Path("d.txt"), before, &error), nullptr);
  EXPECT_NE(Files().OpenAgainForReading(Path("hard.txt"), before, &error), nullptr);
  EXPECT_NE(Files().OpenAgainForReading(Path("new.txt"), std::nullopt, &error), nullptr);

  ASSERT_EQ(::rename(Path("new.txt").c_str(), Path("d.txt").c_str()), 0);
  error = {};
  EXPECT_EQ(Files().OpenAgainForReading(Path("d.txt"), before, &error), nullptr);
  EXPECT_EQ(error.code, ESTALE);
  EXPECT_EQ(error.meaning, ErrorMeaning::kOther);
  EXPECT_FALSE(error.text.empty());
  // Its shared lock went with it: the file can be held alone.
  EXPECT_NE(Files().CreateExclusive(Path("d.txt"), &error), nullptr);
}

// What keeps `plot -o` off the table it reads: names of one file, however
// reached, are the same file; names of two files, or of none, are not.
TEST_F(PosixPlatformTest, SameFileFollowsEveryNameOfOneFile) {
  Put("table.dat", "table");
  Put("other.dat", "table");  // same content, another file
  ASSERT_EQ(::link(Path("table.dat").c_str(), Path("hard.dat").c_str()), 0);
  ASSERT_EQ(::symlink("table.dat", Path("soft.dat").c_str()), 0);
  ASSERT_EQ(::symlink("gone.dat", Path("dangling.dat").c_str()), 0);
  struct Case {
    const char* name;
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"same_path", Path("table.dat"), Path("table.dat"), true},
      {"dot_slash_prefix", Path("table.dat"), dir_ + "/./table.dat", true},
      {"through_parent", Path("table.dat"),
       dir_ + "/../" + std::filesystem::path(dir_).filename().string() + "/table.dat", true},
      {"hard_link", Path("table.dat"), Path("hard.dat"), true},
      {"symbolic_link", Path("soft.dat"), Path("table.dat"), true},
      {"other_file", Path("table.dat"), Path("other.dat"), false},
      {"missing_file", Path("table.dat"), Path("missing.dat"), false},
      {"both_missing", Path("missing.dat"), Path("missing.dat"), false},
      {"dangling_link", Path("dangling.dat"), Path("dangling.dat"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Files().SameFile(c.first, c.second), c.same);
    EXPECT_EQ(Files().SameFile(c.second, c.first), c.same);
  }
}

// WriteWhole puts a new file in the place of the file a name leads to: a
// symbolic link stays a link, the old file's permissions stay, its other
// hard links keep the old bytes.
TEST_F(PosixPlatformTest, WriteWholeReplacesTheFileNamed) {
  const std::string bytes("<svg>\r\n\0\x1a</svg>\n", 16);
  const std::string old(100, 'x');
  struct Case {
    const char* name;
    const char* written;  // the name WriteWhole is given
    const char* read;     // the name read back
  };
  const Case cases[] = {
      {"missing_file_created", "new.svg", "new.svg"},
      {"longer_file_replaced", "long.svg", "long.svg"},
      {"through_a_symbolic_link", "soft.svg", "target.svg"},
      {"through_a_dangling_link", "dangling.svg", "later.svg"},
  };
  Put("long.svg", old);
  Put("target.svg", old);
  Put("shared.svg", old);
  ASSERT_EQ(::link(Path("shared.svg").c_str(), Path("hard.svg").c_str()), 0);
  ASSERT_EQ(::symlink("target.svg", Path("soft.svg").c_str()), 0);
  ASSERT_EQ(::symlink("later.svg", Path("dangling.svg").c_str()), 0);
  ASSERT_EQ(::chmod(Path("long.svg").c_str(), 0640), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OsError error;
    EXPECT_TRUE(Files().WriteWhole(Path(c.written), bytes, &error)) << error.text;
    EXPECT_EQ(Content(c.read), bytes);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path("soft.svg")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.svg")));
  EXPECT_EQ(std::filesystem::status(Path("long.svg")).permissions(), std::filesystem::perms(0640));
  OsError error;
  EXPECT_TRUE(Files().WriteWhole(Path("hard.svg"), bytes, &error)) << error.text;
  EXPECT_EQ(Content("hard.svg"), bytes);
  EXPECT_EQ(Content("shared.svg"), old);
  // Nothing is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 8);

  EXPECT_FALSE(Files().WriteWhole(Path("no-folder/plan.svg"), bytes, &error));
  EXPECT_EQ(error.meaning, ErrorMeaning::kPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("no-folder")));
  error = OsError{};
  EXPECT_FALSE(Files().WriteWhole(dir_, bytes, &error));  // a folder
  EXPECT_NE(error.code, 0);
  EXPECT_FALSE(error.text.empty());
  if (::geteuid() != 0) {  // root may write any file, and replace /dev/null
    Put("locked.svg", old);
    ASSERT_EQ(::chmod(Path("locked.svg").c_str(), 0444), 0);
    EXPECT_FALSE(Files().WriteWhole(Path("locked.svg"), bytes, &error));
    EXPECT_EQ(error.meaning, ErrorMeaning::kAccessDenied);
    EXPECT_EQ(Content("locked.svg"), old);
    // A device has no content to keep: it is written, and stays a device.
    EXPECT_TRUE(Files().WriteWhole("/dev/null", bytes, &error)) << error.text;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  }
}

// A change made between the reading and the replacement is kept, whether
// the file was written or replaced; an unchanged file is replaced.
TEST_F(PosixPlatformTest, WriteWholeIfUnchangedLeavesAFileChangedSinceItWasRead) {
  const std::string read_bytes = "NAME=Net\n474000\n";
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
    const char* after;  // the file's content after the change
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, nullptr},
      {"appended",
       [](const std::string& path) { std::ofstream(path, std::ios::app) << "482000\n"; },
       "NAME=Net\n474000\n482000\n"},
      {"replaced",
       [](const std::string& path) {
         std::ofstream(path + ".x") << "NAME=Net\n474001\n";
         std::filesystem::rename(path + ".x", path);
       },
       "NAME=Net\n474001\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("lineup.txt", read_bytes);
    OsError error;
    std::unique_ptr<InputFile> file = Files().OpenForReading(Path("lineup.txt"), &error);
    ASSERT_NE(file, nullptr);
    std::optional<FileStamp> stamp = file->Stamp();
    ASSERT_TRUE(stamp.has_value());
    ASSERT_TRUE(file->Close(&error));
    c.change(Path("lineup.txt"));
    bool changed = true;
    bool written =
        Files().WriteWholeIfUnchanged(Path("lineup.txt"), "formatted\n", *stamp, &changed, &error);
    EXPECT_EQ(written, c.after == nullptr);
    EXPECT_EQ(changed, c.after != nullptr);
    EXPECT_EQ(Content("lineup.txt"), c.after == nullptr ? "formatted\n" : c.after);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  }
}

// The new file gets the old one's owner, group, extended attributes and
// access list along with its permissions.
TEST_F(PosixPlatformTest, WriteWholeKeepsOwnerAttributesAndAccessList) {
  Put("kept.txt", "old\n");
  const std::string path = Path("kept.txt");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string origin = "the line-up of 2026";
  if (::setxattr(path.c_str(), "user.origin", origin.data(), origin.size(), 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  // Version 2, then tag, permissions and id: owner rw, user 4321 r, group r, mask r, others none.
  const unsigned char acl[] = {2,    0, 0, 0,                          //
                               1,    0, 6, 0, 0xff, 0xff, 0xff, 0xff,  //
                               2,    0, 4, 0, 0xe1, 0x10, 0,    0,     //
                               4,    0, 4, 0, 0xff, 0xff, 0xff, 0xff,  //
                               0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  //
                               0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  bool with_acl = ::setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
  std::string acl_before(64, '\0');
  if (with_acl) {
    ssize_t length =
        ::getxattr(path.c_str(), "system.posix_acl_access", acl_before.data(), acl_before.size());
    ASSERT_GT(length, 0);
    acl_before.resize(static_cast<std::size_t>(length));
  }
  // Only root may give a file away; others keep their own.
  uid_t owner = ::geteuid() == 0 ? 4321 : ::geteuid();
  gid_t group = ::geteuid() == 0 ? 8765 : ::getegid();
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  OsError error;
  ASSERT_TRUE(Files().WriteWhole(path, "new\n", &error)) << error.text;
  EXPECT_EQ(Content("kept.txt"), "new\n");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, not the old one rewritten
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  std::string value(64, '\0');
  ssize_t length = ::getxattr(path.c_str(), "user.origin", value.data(), value.size());
  ASSERT_GE(length, 0) << std::strerror(errno);
  value.resize(static_cast<std::size_t>(length));
  EXPECT_EQ(value, origin);
  if (with_acl) {
    std::string acl_after(64, '\0');
    length =
        ::getxattr(path.c_str(), "system.posix_acl_access", acl_after.data(), acl_after.size());
    ASSERT_GT(length, 0) << std::strerror(errno);
    acl_after.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(acl_after, acl_before);
  }
}

// Runs `body` in a child process with standard output as `prepare` leaves it,
// and gives the child's exit status. The test's own streams stay untouched.
template <class Body>
int InChild(int (*prepare)(), Body body) {
  ::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(prepare() != 0 ? 100 : body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

int CloseOutput() {
  return ::close(STDOUT_FILENO);
}
int ReadOnlyOutput() {
  int fd = ::open("/dev/null", O_RDONLY);
  return fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 ? 1 : 0;
}

// 0 when the host sees no usable standard output, a small number for what went otherwise.
int ExpectNoStandardOutput(bool closed) {
  std::unique_ptr<Host> host = MakeNativeHost();
  StandardStream& out = host->Output();
  if (closed && out.GetKind() != StandardStream::Kind::kMissing) {
    return 1;
  }
  OsError error;
  if (out.Write("text\r\n", &error)) {
    return 2;
  }
  if (error.meaning != ErrorMeaning::kNoStandardOutput) {
    return 3;
  }
  // A file opened now must not take the closed descriptor's place.
  int fd = ::open("/dev/null", O_RDONLY);
  return fd == STDOUT_FILENO ? 4 : 0;
}

// A FIFO opened for reading would wait for a writer: it is refused at once.
TEST_F(PosixPlatformTest, OnlyARegularFileIsOpenedAsOne) {
  Put("file.txt", "NAME = A\n");
  std::filesystem::create_directory(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  OsError error;
  std::unique_ptr<InputFile> file = host_->Files().OpenRegularForReading(Path("file.txt"), &error);
  ASSERT_NE(file, nullptr) << error.text;
  char buffer[16];
  std::size_t count = 0;
  ASSERT_TRUE(file->Read(buffer, sizeof buffer, &count, &error));
  EXPECT_EQ(std::string(buffer, count), "NAME = A\n");
  for (const char* name : {"folder", "fifo"}) {
    SCOPED_TRACE(name);
    error = {};
    EXPECT_EQ(host_->Files().OpenRegularForReading(Path(name), &error), nullptr);
    EXPECT_EQ(error.text, "not a regular file");
  }
  EXPECT_EQ(host_->Files().OpenRegularForReading(Path("none"), &error), nullptr);
  EXPECT_EQ(error.meaning, ErrorMeaning::kFileNotFound);
}

// This process runs; a child that has ended and been waited for does not.
TEST(PosixProcessTest, AnEndedProcessIsNoLongerRunning) {
  std::unique_ptr<Host> host = MakeNativeHost();
  EXPECT_TRUE(host->ProcessRunning(static_cast<std::uint64_t>(::getpid())));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(host->ProcessRunning(static_cast<std::uint64_t>(child)));
  EXPECT_TRUE(host->ProcessRunning(0));  // no process: nothing to watch
}

TEST(PosixStandardOutputTest, ClosedOrUnwritableOutputIsNoStandardOutput) {
  EXPECT_EQ(InChild(CloseOutput, [] { return ExpectNoStandardOutput(true); }), 0);
  EXPECT_EQ(InChild(ReadOnlyOutput, [] { return ExpectNoStandardOutput(false); }), 0);
}

int LeaveAsTheyAre() {
  return 0;
}
int CloseInput() {
  return ::close(STDIN_FILENO);
}
int CloseErrors() {
  return ::close(STDERR_FILENO);
}
int CloseAll() {
  return ::close(STDIN_FILENO) | ::close(STDOUT_FILENO) | ::close(STDERR_FILENO);
}
// Open, though poll calls such a descriptor invalid.
int PathOnlyOutput() {
  int fd = ::open("/dev/null", O_PATH);
  return fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 ? 1 : 0;
}

// 0 when the host finds missing exactly the streams named and no file opened
// afterwards takes the place of a standard descriptor.
int ExpectMissing(bool output, bool errors) {
  std::unique_ptr<Host> host = MakeNativeHost();
  if ((host->Output().GetKind() == StandardStream::Kind::kMissing) != output) {
    return 1;
  }
  if ((host->Errors().GetKind() == StandardStream::Kind::kMissing) != errors) {
    return 2;
  }
  int fd = ::open("/dev/null", O_RDONLY);
  return fd <= STDERR_FILENO ? 3 : 0;
}

TEST(PosixStandardOutputTest, OnlyClosedDescriptorsAreMissingAndEachIsHeld) {
  struct Case {
    const char* name;
    int (*prepare)();
    bool output_missing;
    bool errors_missing;
  };
  const Case cases[] = {
      {"none closed", LeaveAsTheyAre, false, false},
      {"input closed", CloseInput, false, false},
      {"output closed", CloseOutput, true, false},
      {"errors closed", CloseErrors, false, true},
      {"all closed", CloseAll, true, true},
      {"output open for its path only", PathOnlyOutput, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        InChild(c.prepare, [&c] { return ExpectMissing(c.output_missing, c.errors_missing); }), 0);
  }
}

// Under a file-size limit the write fails part-way (SIGXFSZ ignored, the
// system says EFBIG): the old file stays whole and no new file is left.
TEST_F(PosixPlatformTest, WriteWholeThatFailsPartWayLeavesTheOldFile) {
  const std::string old(100, 'x');
  Put("plan.svg", old);
  std::string path = Path("plan.svg");
  int status = InChild(LeaveAsTheyAre, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return 1;
    }
    OsError error;
    std::unique_ptr<Host> host = MakeNativeHost();
    if (host->Files().WriteWhole(path, std::string(10000, 'y'), &error)) {
      return 2;
    }
    return error.code == EFBIG ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Content("plan.svg"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// `plot - -o t.dat < t.dat`: standard input is known for the file it reads,
// by any of its names; a pipe is no file.
TEST_F(PosixPlatformTest, InputIsTheFileStandardInputReads) {
  Put("t.dat", "table");
  Put("other.dat", "table");
  ASSERT_EQ(::symlink("t.dat", Path("soft.dat").c_str()), 0);
  std::string dir = dir_;
  int status = InChild(LeaveAsTheyAre, [&] {
    int fd = ::open((dir + "/t.dat").c_str(), O_RDONLY);
    if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) {
      return 1;
    }
    std::unique_ptr<Host> host = MakeNativeHost();
    if (!host->InputIs(dir + "/t.dat") || !host->InputIs(dir + "/./soft.dat")) {
      return 2;
    }
    if (host->InputIs(dir + "/other.dat") || host->InputIs(dir + "/missing.dat")) {
      return 3;
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0 || ::dup2(pipe_ends[0], STDIN_FILENO) < 0) {
      return 4;
    }
    return host->InputIs(dir + "/t.dat") ? 5 : 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace chantab::platform
