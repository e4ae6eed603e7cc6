// Platform failures caused for real: the report, the status, standard output
// and what is left on disk.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "child_process.h"

namespace chantab::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

// Provokes one platform failure per run and checks status 1, the report, standard output and the
// table on disk. FaultTest lays out a description and an old table, lets the row's `arrange` spoil
// the directory or the child's options, takes a lock if asked, and then runs the program. Reports
// are matched as regular expressions built by Report, because the place in them varies. Two
// further tests stand apart from the rows: one hits a file size limit deep inside a long table,
// the other runs out of memory on a very long line.
constexpr char kOldTable[] = "old table content";
// Compiles to three records, so a complete table has 252 + 3 * 36 = 360 bytes.
constexpr char kThree[] = "NAME = T\n474000\n482000\n490000\n";

// The report of a failure: its place is any eight upper-case hexadecimal digits.
std::string Report(const std::string& failure_class, const std::string& message) {
  // Both arguments go into the pattern as they are, so a caller escapes special characters itself,
  // as in "\\. Is a directory". The closing full stop is added here and must not be part of
  // `message`.
  return "Exception " + failure_class + " in module chantab at [0-9A-F]{8}\\.\r\n" + message +
         "\\.\r\n\r\n";
}

// The first `records` lines that kThree lists; `records` must be 0 to 3, the length of the array.
std::string Listing(int records) {
  const char* lines[] = {"Record: 0000, 474000, 06875, 64\r\n",
                         "Record: 0001, 482000, 06875, 64\r\n",
                         "Record: 0002, 490000, 06875, 64\r\n"};
  std::string text;
  for (int i = 0; i < records; ++i) {
    text += lines[i];
  }
  return text;
}

struct FaultCase {
  const char* name;
  std::string description_name;  // as given on the command line
  // Adds a second argument. The rows that break standard output need it, since without a listing
  // these runs print nothing there.
  bool listing = false;
  // Called once d.txt and the old table exist, so it may replace or remove them as well as change
  // the options; nullptr changes nothing.
  std::function<void(const TempDir&, ChildOptions&)> arrange;
  std::string err;  // a regular expression; "<dir>" stands for the working directory
  std::string out;  // exact
  std::optional<std::size_t> table_size;  // nullopt: the old table is unchanged
  bool lock_description = false;          // another program holds d.txt with an exclusive lock
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, ReportsAndLeavesTheDiskAsItWas) {
  const FaultCase& c = GetParam();
  TempDir dir;
  dir.Write("d.txt", kThree);
  dir.Write("Tavro.dat", kOldTable);
  ChildOptions options{.arguments = {c.description_name}, .directory = dir.path()};
  if (c.listing) {
    options.arguments.push_back("list");
  }
  int held = -1;  // a descriptor the test holds during the run
  // A row with nullptr holds an empty std::function, which would throw if called.
  if (c.arrange) {
    c.arrange(dir, options);
  }
  if (c.lock_description) {
    // The lock belongs to this open file, so it conflicts with the run's own opening of d.txt and
    // has to be held until the run is over. LOCK_NB makes the test fail at once instead of waiting
    // if the lock cannot be had.
    held = ::open((dir.path() / "d.txt").c_str(), O_RDWR);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  }
  // Read after `arrange`, because a row may have put something else in place of the old table.
  // Where it is now a directory or gone, this is nullopt and must still be so afterwards.
  const std::optional<std::string> table_before = dir.Read("Tavro.dat");
  ChildResult result = RunChild(options);
  if (held >= 0) {
    ::close(held);
  }

  std::string err_pattern = c.err;
  // The directory's name is known only at run time, so rows carry a placeholder, which is replaced
  // until no "<dir>" (5 characters) is left.
  for (std::size_t at; (at = err_pattern.find("<dir>")) != std::string::npos;) {
    err_pattern.replace(at, 5, dir.path().string());
  }
  EXPECT_EQ(result.status, 1);
  // Both streams share one file here, so the match also proves their order: the listing first,
  // then the report. The listing has no regex operators and can serve as its own pattern.
  if (options.output == Output::kSharedWithErrors) {
    EXPECT_THAT(result.out, MatchesRegex(c.out + err_pattern));
  } else {
    EXPECT_THAT(result.err, MatchesRegex(err_pattern));
    EXPECT_EQ(result.out, c.out);
  }
  std::optional<std::string> table = dir.Read("Tavro.dat");
  if (c.table_size) {
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->size(), *c.table_size);
  } else {
    EXPECT_EQ(table, table_before);
  }
}

void UseOutput(Output output, ChildOptions& options) {
  options.output = output;
}

// On Linux the numbers 11, 21, 28 and 32 are EAGAIN, EISDIR, ENOSPC and EPIPE. A size of 252 means
// the first listing line failed before any record was written; with the closed pipe all three
// records are already in the table.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"missing_description", "missing.txt", false, nullptr,
                  Report("EInOutError", "File not found"), "", std::nullopt},
        FaultCase{"description_in_missing_directory", "nowhere/d.txt", false, nullptr,
                  Report("EInOutError", "Invalid filename"), "", std::nullopt},
        FaultCase{"description_below_a_file", "d.txt/d.txt", false, nullptr,
                  Report("EInOutError", "Invalid filename"), "", std::nullopt},
        FaultCase{"description_locked_by_another_program", "d.txt", false, nullptr,
                  Report("EInOutError", "I/O error 11"), "", std::nullopt, true},
        FaultCase{"description_is_a_directory", ".", false, nullptr,
                  Report("EInOutError", "I/O error 21"), "", std::nullopt},
        FaultCase{"description_is_the_table", "./Tavro.dat", false,
                  [](const TempDir& dir, ChildOptions&) {
                    // The table is its own description. The run must refuse to create it over the
                    // file it is reading, and this text must survive.
                    dir.Write("Tavro.dat", "NAME = Self\n474000\n");
                  },
                  Report("EFCreateError",
                         "Cannot create file \"<dir>/Tavro.dat\"\\. Resource temporarily "
                         "unavailable"),
                  "", std::nullopt},
        FaultCase{
            "table_is_a_directory", "d.txt", false,
            [](const TempDir& dir, ChildOptions&) {
              // The old file has to go first, as a directory cannot be created over it.
              fs::remove(dir.path() / "Tavro.dat");
              fs::create_directory(dir.path() / "Tavro.dat");
            },
            Report("EFCreateError", "Cannot create file \"<dir>/Tavro.dat\"\\. Is a directory"), "",
            std::nullopt},
        FaultCase{
            "directory_refuses_new_files", "d.txt", false,
            [](const TempDir& dir, ChildOptions& options) {
              // The program is copied in, where the unprivileged user can run it.
              fs::remove(dir.path() / "Tavro.dat");
              fs::copy_file(options.program, dir.path() / "chantab");
              options.program = (dir.path() / "chantab").string();
              options.unprivileged = true;
              // Comes last: a test not run as root could no longer remove or copy files here after
              // this. Root ignores these mode bits, hence the unprivileged child.
              fs::permissions(dir.path(), fs::perms(0555));
            },
            Report("EFCreateError", "Cannot create file \"<dir>/Tavro.dat\"\\. Permission denied"),
            "", std::nullopt},
        FaultCase{"standard_output_closed", "d.txt", true,
                  [](const TempDir&, ChildOptions& o) { UseOutput(Output::kClosed, o); },
                  Report("EInOutError", "I/O error 105"), "", 252},
        FaultCase{"standard_output_read_only", "d.txt", true,
                  [](const TempDir&, ChildOptions& o) { UseOutput(Output::kReadOnly, o); },
                  Report("EInOutError", "I/O error 105"), "", 252},
        FaultCase{"standard_output_full_device", "d.txt", true,
                  [](const TempDir&, ChildOptions& o) { UseOutput(Output::kDevFull, o); },
                  Report("EInOutError", "I/O error 28"), "", 252},
        FaultCase{"standard_output_closed_pipe", "d.txt", true,
                  [](const TempDir&, ChildOptions& o) { UseOutput(Output::kClosedPipe, o); },
                  Report("EInOutError", "I/O error 32"), "", 360},
        FaultCase{"table_write_beyond_file_size_limit", "d.txt", true,
                  [](const TempDir&, ChildOptions& options) {
                    options.output = Output::kSharedWithErrors;
                    // Room for two records, 324 bytes; the third write fails after its line is
                    // listed, hence Listing(3). The limit also covers the captured output file,
                    // but three lines of 33 bytes and the report stay well below it.
                    options.file_size_limit = 252 + 2 * 36;
                  },
                  Report("EWriteError", "Stream write error"), Listing(3), 324}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// `ulimit -f 9` in the shell, then a description of 10000 records: the
// limit falls on a record boundary (252 + 249 * 36 = 9216 bytes), so the
// 250th record is the write that fails. The run must report it, not die of
// SIGXFSZ, and standard output keeps every listing line printed before.
TEST(FileSizeLimitTest, TableWriteBeyondTheLimitIsReported) {
  constexpr int kRecords = 10000;
  constexpr rlim_t kLimit = 9 * 1024;
  // Records that fit: (9216 - 252) / 36 = 249, with no remainder.
  constexpr std::size_t kWritten = (kLimit - 252) / 36;
  std::string description = "NAME = Big\n";
  for (int i = 0; i < kRecords; ++i) {
    description += "474000\n";
  }
  for (bool listing : {false, true}) {
    SCOPED_TRACE(listing ? "listing on" : "listing off");
    TempDir dir;
    dir.Write("w10000.txt", description);
    ChildOptions options{
        .arguments = {"w10000.txt"}, .directory = dir.path(), .file_size_limit = kLimit};
    std::string printed;
    if (listing) {
      options.arguments.push_back("list");
      // The failing record's line is printed before its write.
      for (std::size_t i = 0; i <= kWritten; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "Record: %04zu, 474000, 06875, 64\r\n", i);
        printed += line;
      }
    }
    ChildResult result = RunChild(options);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, MatchesRegex(Report("EWriteError", "Stream write error")));
    EXPECT_EQ(result.out, printed);
    std::optional<std::string> table = dir.Read("Tavro.dat");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->size(), kLimit);
  }
}

// gcc says so by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define CHANTAB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor that lacks __has_feature would
// reject the call even behind a defined() on the same line.
#define CHANTAB_ADDRESS_SANITIZER 1
#endif
#endif

// The last line is 64 MiB long while the child may use 48 MiB of address space, so it can never be
// held whole. The record for 474000 comes before it and is already written, which leaves 252 + 36
// = 288 bytes.
TEST(OutOfMemoryTest, VeryLongLineUnderAnAddressSpaceLimit) {
#if defined(CHANTAB_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  TempDir dir;
  dir.Write("d.txt", "NAME = T\n474000\n" + std::string(64 << 20, '1') + "\n");
  ChildResult result = RunChild(
      {.arguments = {"d.txt"}, .directory = dir.path(), .address_space_limit = rlim_t{48} << 20});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, MatchesRegex(Report("EOutOfMemory", "Out of memory")));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.Read("Tavro.dat")->size(), 252u + 36u);
#endif
}

}  // namespace
}  // namespace chantab::cli
