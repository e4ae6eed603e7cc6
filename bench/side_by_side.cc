// Times the tool against the floor on one description file and prints one
// row. A sample is RUNS runs of one program in a row, timed as a whole: a run
// of a few milliseconds alone is lost in the noise of starting a process. The
// two programs take turns sample by sample (each goes first every other
// time), and the ratio is taken within each pair of samples, which ran under
// the same load from the rest of the machine. Printed: the median time of one
// run of each; the median and the quartiles of the paired ratios; the median
// paired ratio of processor time (user and system), which other work on the
// machine moves less than the wall time; the peak resident memory of each (the
// largest over all runs) and their ratio. Every run must succeed and leave a
// table of the expected size, or the figures mean nothing. The programs run in
// the working directory and write "Tavro.dat" there.
//
//   side_by_side LABEL SAMPLES RUNS RECORDS LISTING(0|1) DESCRIPTION TOOL FLOOR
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
  double cpu_seconds;  // user and system time of the child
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
  auto cpu = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return Sample{elapsed.count(), cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss};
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

// The value below which `fraction` of the values lie, between neighbours.
double Quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  double at = fraction * static_cast<double>(values.size() - 1);
  auto below = static_cast<std::size_t>(at);
  std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

struct Program {
  std::vector<std::string> command;
  const char* who;
  bool checks_listing;            // the floor's listing lines are not the tool's
  std::vector<double> seconds{};  // per run, one entry a sample
  std::vector<double> cpu_seconds{};
  long peak_kib = 0;
};

void RunSample(Program& program, int runs, long records, bool listing) {
  double total = 0;
  double cpu_total = 0;
  for (int run = 0; run < runs; ++run) {
    Sample sample = RunOnce(program.command, listing);
    ExpectTableOf(records, program.who);
    if (listing && program.checks_listing) {
      ExpectListingOf(records);
    }
    total += sample.seconds;
    cpu_total += sample.cpu_seconds;
    program.peak_kib = std::max(program.peak_kib, sample.peak_kib);
  }
  program.seconds.push_back(total / static_cast<double>(runs));
  program.cpu_seconds.push_back(cpu_total / static_cast<double>(runs));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    Die("usage: side_by_side LABEL SAMPLES RUNS RECORDS LISTING(0|1) DESCRIPTION TOOL FLOOR");
  }
  const std::string label = argv[1];
  const int samples = std::atoi(argv[2]);
  const int runs = std::atoi(argv[3]);
  const long records = std::atol(argv[4]);
  const bool listing = std::atoi(argv[5]) != 0;
  const std::string description = argv[6];
  if (samples < 1 || runs < 1) {
    Die("SAMPLES and RUNS must be at least 1");
  }

  Program tool{{argv[7], description}, "the tool", true};
  Program floor{{argv[8], std::to_string(records), description}, "the floor", false};
  if (listing) {
    tool.command.push_back("list");
    floor.command.push_back("list");
  }
  for (int sample = 0; sample < samples; ++sample) {
    // Each goes first every other time, so neither always finds a warmer cache.
    Program& first = sample % 2 == 0 ? tool : floor;
    Program& second = sample % 2 == 0 ? floor : tool;
    RunSample(first, runs, records, listing);
    RunSample(second, runs, records, listing);
  }

  std::vector<double> ratios;
  std::vector<double> cpu_ratios;
  for (std::size_t i = 0; i < tool.seconds.size(); ++i) {
    ratios.push_back(tool.seconds[i] / floor.seconds[i]);
    cpu_ratios.push_back(tool.cpu_seconds[i] / floor.cpu_seconds[i]);
  }
  std::printf(
      "%-9s %7ld %-4s %2d x %-4d %8.3f %8.3f  %5.3f  %5.3f-%-5.3f  %5.3f  %6ld %6ld  %4.2f\n",
      label.c_str(), records, listing ? "file" : "off", samples, runs,
      Quantile(tool.seconds, 0.5) * 1e3, Quantile(floor.seconds, 0.5) * 1e3, Quantile(ratios, 0.5),
      Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(cpu_ratios, 0.5), tool.peak_kib,
      floor.peak_kib, static_cast<double>(tool.peak_kib) / static_cast<double>(floor.peak_kib));
  return 0;
}
