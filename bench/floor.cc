// The floor: the system work that the tool's contract fixes, and nothing else.
// It opens, locks and reads the description file whole twice, creates and
// locks "Tavro.dat", writes 128 and 124 bytes, then 36 bytes per record, each
// in one call; with the listing it also writes a typical listing line per
// record through a buffer as large as the tool's. The record count comes from
// the command line, so nothing is parsed.
//
//   chantab_floor RECORDS DESCRIPTION [LISTING]
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kReadBlock = std::size_t{64} * 1024;  // the tool's line reader block
constexpr std::size_t kOutputBuffer = 4096;                 // the tool's standard output buffer
constexpr std::string_view kListingLine = "Record: 0042, 474000, 06900, 256\r\n";

void Check(bool ok, const char* what) {
  if (!ok) {
    std::perror(what);
    std::exit(1);
  }
}

void ReadWhole(const char* path, std::vector<char>& block) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  Check(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0, path);
  ssize_t count;
  while ((count = ::read(fd, block.data(), block.size())) > 0) {
  }
  Check(count == 0 && ::close(fd) == 0, path);
}

void Write(int fd, std::string_view bytes) {
  Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: chantab_floor RECORDS DESCRIPTION [LISTING]\n", stderr);
    return 2;
  }
  const long records = std::atol(argv[1]);
  const bool listing = argc >= 4;
  std::vector<char> block(kReadBlock);

  ReadWhole(argv[2], block);
  int table = ::open("Tavro.dat", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  Check(table >= 0 && ::flock(table, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(table, 0) == 0,
        "Tavro.dat");
  const std::string header_a(128, '\1');
  const std::string header_b(124, '\2');
  Write(table, header_a);
  Write(table, header_b);
  ReadWhole(argv[2], block);

  const std::string record(36, '\3');
  std::string output;
  for (long i = 0; i < records; ++i) {
    if (listing) {
      output += kListingLine;
      if (output.size() >= kOutputBuffer) {
        Write(STDOUT_FILENO, output);
        output.clear();
      }
    }
    Write(table, record);
  }
  if (!output.empty()) {
    Write(STDOUT_FILENO, output);
  }
  Check(::close(table) == 0, "Tavro.dat");
  return 0;
}
