// Real processes racing for one "Tavro.dat", and runs killed part way: the
// table left behind is always something a run wrote whole, or a prefix of it
// that ends where one of its writes ended (or where the system cut one, below).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace chantab::cli {
namespace {

using ::testing::MatchesRegex;

constexpr std::size_t kHeader = 252;
constexpr std::size_t kRecord = 36;

// A description named `name` with `lines` number lines that all differ.
std::string Description(const std::string& name, int lines) {
  std::string text = "NAME = " + name + "\n";
  for (int i = 0; i < lines; ++i) {
    text += std::to_string(100000 + i) + ", " + std::to_string(1000 + i % 40000) + "\n";
  }
  return text;
}

// The table that `description` compiles to, from a run that has the folder to itself.
std::string CompleteTable(const std::string& description) {
  TempDir alone;
  alone.Write("d.txt", description);
  ChildResult result = RunChild({.arguments = {"d.txt"}, .directory = alone.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  return alone.Read("Tavro.dat").value_or("");
}

TEST(ConcurrencyTest, RunsStartedTogetherLeaveOneCompleteTable) {
  constexpr int kRuns = 4;
  constexpr int kRounds = 5;
  std::vector<std::string> descriptions;
  std::vector<std::string> tables;
  for (int i = 0; i < kRuns; ++i) {
    descriptions.push_back(Description("Run" + std::to_string(i), 3000 + 1000 * i));
    tables.push_back(CompleteTable(descriptions.back()));
    ASSERT_EQ(tables.back().size(),
              kHeader + kRecord * (3000 + 1000 * static_cast<std::size_t>(i)));
  }

  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    for (int i = 0; i < kRuns; ++i) {
      dir.Write("d" + std::to_string(i) + ".txt", descriptions[static_cast<std::size_t>(i)]);
    }
    std::vector<std::unique_ptr<RunningChild>> children;
    children.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) {
      children.push_back(std::make_unique<RunningChild>(
          ChildOptions{.arguments = {"d" + std::to_string(i) + ".txt"}, .directory = dir.path()}));
    }
    std::vector<std::size_t> succeeded;
    for (std::size_t i = 0; i < children.size(); ++i) {
      ChildResult result = children[i]->Wait();
      EXPECT_EQ(result.out, "");
      if (result.status == 0) {
        EXPECT_EQ(result.err, "");
        succeeded.push_back(i);
      } else {
        ++refused;
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(
            result.err,
            MatchesRegex("Exception EFCreateError in module chantab at [0-9A-F]{8}\\.\r\n"
                         "Cannot create file \"" +
                         (dir.path() / "Tavro.dat").string() + "\"\\. [^\r\n]*\\.\r\n\r\n"));
      }
    }
    ASSERT_FALSE(succeeded.empty());
    std::optional<std::string> left = dir.Read("Tavro.dat");
    ASSERT_TRUE(left.has_value());
    bool whole = false;
    for (std::size_t i : succeeded) {
      whole = whole || *left == tables[i];
    }
    EXPECT_TRUE(whole) << "Tavro.dat of " << left->size()
                       << " bytes is no table that a successful run wrote";
  }
  // How many runs were refused depends on the timing; either way is right.
  RecordProperty("refused_runs", refused);
}

// The writing end of the FIFO at `path`, opened once a reader has opened
// it (until then the system refuses it with ENXIO); -1 if none comes.
int OpenOnceRead(const std::filesystem::path& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0 || errno != ENXIO) {
      return fd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

// An editor saves the description by renaming a new file over it while the
// run is in its name pass. The description is a FIFO, so the run waits in
// its name pass until the test writes the NAME line: the rename lands before
// the re-open, every time. The table must not get the name of one file and
// the records of the other.
TEST(ConcurrencyTest, DescriptionRenamedOverDuringTheNamePassIsRefused) {
  TempDir dir;
  const std::filesystem::path description = dir.path() / "d.txt";
  ASSERT_EQ(::mkfifo(description.c_str(), 0600), 0);
  dir.Write("saved.txt", "NAME = Saved\n474000\n482000\n");
  RunningChild child({.arguments = {"d.txt", "list"}, .directory = dir.path()});
  int fifo = OpenOnceRead(description);
  ASSERT_GE(fifo, 0);
  std::filesystem::rename(dir.path() / "saved.txt", description);
  const std::string name_line = "NAME = First\n";
  EXPECT_EQ(::write(fifo, name_line.data(), name_line.size()),
            static_cast<ssize_t>(name_line.size()));
  ::close(fifo);
  ChildResult result = child.Wait();

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err,
              MatchesRegex("Exception EInOutError in module chantab at [0-9A-F]{8}\\.\r\n"
                           "I/O error " +
                           std::to_string(ESTALE) + "\\.\r\n\r\n"));
  std::optional<std::string> table = dir.Read("Tavro.dat");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->size(), kHeader);
  EXPECT_NE(table->find("First"), std::string::npos);
  EXPECT_EQ(dir.Read("d.txt"), "NAME = Saved\n474000\n482000\n");
}

// Whether `size` is where one of the run's writes ends: 128 and 124 bytes of
// header, then 36 bytes a record. Linux copies a write into the file a page
// at a time and lets a kill stop it between two pages, so a record that
// straddles a page boundary can be cut there: that is the one other place
// the file may end.
bool OnAWriteBoundary(std::size_t size) {
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size == 0 || size == 128 || (size >= kHeader && (size - kHeader) % kRecord == 0) ||
         size % page == 0;
}

TEST(ConcurrencyTest, KilledRunLeavesAPrefixEndingOnAWriteBoundary) {
  constexpr int kLines = 400000;  // long enough that most kills land in the record pass
  const std::string description = Description("Killed", kLines);
  TempDir measured;
  measured.Write("d.txt", description);
  auto start = std::chrono::steady_clock::now();
  ChildResult whole_run = RunChild({.arguments = {"d.txt"}, .directory = measured.path()});
  auto duration = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(whole_run.status, 0) << whole_run.err;
  const std::string complete = measured.Read("Tavro.dat").value_or("");
  ASSERT_EQ(complete.size(), kHeader + kRecord * kLines);

  // Kill delays as fractions of a whole run, so that they fall inside it on
  // a fast machine and a slow one alike; the first kills before the table exists.
  constexpr double kFractions[] = {0.0, 0.05, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9};
  int mid_run = 0;
  for (double fraction : kFractions) {
    SCOPED_TRACE("killed after " + std::to_string(fraction) + " of a run");
    TempDir dir;
    dir.Write("d.txt", description);
    RunningChild child({.arguments = {"d.txt"}, .directory = dir.path()});
    std::this_thread::sleep_for(
        std::chrono::duration_cast<std::chrono::microseconds>(duration * fraction));
    child.Signal(SIGKILL);
    ChildResult result = child.Wait();
    std::optional<std::string> left = dir.Read("Tavro.dat");
    if (result.status == 0) {  // the run was over before the kill
      EXPECT_EQ(left, complete);
      continue;
    }
    EXPECT_EQ(result.status, 128 + SIGKILL);
    if (!left) {
      continue;  // killed before the table was created
    }
    EXPECT_TRUE(OnAWriteBoundary(left->size())) << left->size() << " bytes";
    ASSERT_LE(left->size(), complete.size());
    EXPECT_TRUE(*left == complete.substr(0, left->size()))
        << "the " << left->size() << " bytes left are no prefix of the complete table";
    if (left->size() > kHeader && left->size() < complete.size()) {
      ++mid_run;
    }
  }
  // Without a kill inside the record pass the test would show nothing.
  EXPECT_GT(mid_run, 0);
  RecordProperty("kills_in_the_record_pass", mid_run);
}

}  // namespace
}  // namespace chantab::cli
