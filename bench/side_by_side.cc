// Times the tool against the floor on one description file, alternating them
// run by run, and prints one row: the median wall times, the median of the
// per-round ratios and the peak resident memory of each (the largest over the
// runs). Every run must succeed and leave a table of the expected size, or the
// figures mean nothing.
// The programs run in the working directory and write "Tavro.dat" there.
//
//   side_by_side RUNS RECORDS LISTING(0|1) DESCRIPTION TOOL FLOOR
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
  double seconds;
  long peak_kib;
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "side_by_side: %s\n", what.c_str());
  std::exit(1);
}

Sample RunOnce(const std::vector<std::string>& command, bool listing) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child < 0) {
    Die("fork failed");
  }
  if (child == 0) {
    int out = listing ? ::open("listing.out", O_WRONLY | O_CREAT | O_TRUNC, 0644)
                      : ::open("/dev/null", O_WRONLY);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
      ::_exit(126);
    }
    ::close(out);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) {
    Die("wait4 failed");
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Die(command[0] + " did not succeed");
  }
  return Sample{elapsed.count(), usage.ru_maxrss};
}

void ExpectTableOf(long records, const std::string& program) {
  struct stat table {};
  if (::stat("Tavro.dat", &table) != 0 || table.st_size != 252 + 36 * records) {
    Die(program + " left a table of the wrong size");
  }
}

void ExpectListingOf(long records) {
  std::FILE* file = std::fopen("listing.out", "rb");
  if (file == nullptr) {
    Die("no listing");
  }
  long lines = 0;
  int previous = 0;
  for (int c; (c = std::fgetc(file)) != EOF; previous = c) {
    lines += previous == '\r' && c == '\n';
  }
  std::fclose(file);
  if (lines != records) {
    Die("the tool listed " + std::to_string(lines) + " records");
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    Die("usage: side_by_side RUNS RECORDS LISTING(0|1) DESCRIPTION TOOL FLOOR");
  }
  const int runs = std::atoi(argv[1]);
  const long records = std::atol(argv[2]);
  const bool listing = std::atoi(argv[3]) != 0;
  const std::string description = argv[4];

  std::vector<std::string> tool{argv[5], description};
  std::vector<std::string> floor{argv[6], std::to_string(records), description};
  if (listing) {
    tool.push_back("list");
    floor.push_back("list");
  }

  std::vector<double> tool_seconds;
  std::vector<double> floor_seconds;
  long tool_peak = 0;
  long floor_peak = 0;
  for (int run = 0; run < runs; ++run) {
    // Each takes the first turn every other run, so neither always finds a warmer cache.
    for (int turn = 0; turn < 2; ++turn) {
      if ((run + turn) % 2 == 0) {
        Sample sample = RunOnce(tool, listing);
        ExpectTableOf(records, "the tool");
        if (listing) {
          ExpectListingOf(records);
        }
        tool_seconds.push_back(sample.seconds);
        tool_peak = std::max(tool_peak, sample.peak_kib);
      } else {
        Sample sample = RunOnce(floor, listing);
        ExpectTableOf(records, "the floor");
        floor_seconds.push_back(sample.seconds);
        floor_peak = std::max(floor_peak, sample.peak_kib);
      }
    }
  }

  // The ratio is taken within each round, where both ran under the same load
  // from the rest of the machine, and the median of those is printed.
  std::vector<double> ratios;
  for (std::size_t i = 0; i < tool_seconds.size(); ++i) {
    ratios.push_back(tool_seconds[i] / floor_seconds[i]);
  }
  double tool_median = Median(tool_seconds);
  double floor_median = Median(floor_seconds);
  std::printf("%9ld  %-7s  %9.2f  %9.2f  %10.3f  %12ld  %13ld\n", records, listing ? "file" : "off",
              tool_median * 1e3, floor_median * 1e3, Median(ratios), tool_peak, floor_peak);
  return 0;
}
