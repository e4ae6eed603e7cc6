// The floor plus the least any parser of the description has to do: between
// the record writes it finds each line's end with memchr and adds up the
// line's digits. It makes the floor's calls in the tool's order (the record
// pass reads a block whenever its lines run out), and writes one record for
// each line with a digit in front of any ";". On the generated files that is
// one record per number line, as the tool writes. It shows what touching the
// bytes between the system calls costs on a machine, whatever the parser.
//
//   chantab_scan_floor [RECORDS] DESCRIPTION
// With RECORDS it takes the floor's place and fails unless it wrote as many.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kReadBlock = std::size_t{64} * 1024;  // the tool's line reader block

void Check(bool ok, const char* what) {
  if (!ok) {
    std::perror(what);
    std::exit(1);
  }
}

int OpenLocked(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  Check(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0, path);
  return fd;
}

void Write(int fd, const char* bytes, std::size_t size) {
  Check(::write(fd, bytes, size) == static_cast<ssize_t>(size), "write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: chantab_scan_floor [RECORDS] DESCRIPTION\n", stderr);
    return 2;
  }
  const char* path = argv[argc - 1];
  const long expected = argc == 3 ? std::atol(argv[1]) : -1;
  long records = 0;
  // Room for one block after a line that a block end cut.
  char* block = static_cast<char*>(std::malloc(2 * kReadBlock));
  Check(block != nullptr, "malloc");

  int description = OpenLocked(path);
  while (::read(description, block, kReadBlock) > 0) {
  }
  int table = ::open("Tavro.dat", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  Check(table >= 0 && ::flock(table, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(table, 0) == 0,
        "Tavro.dat");
  char header[128];
  std::memset(header, 1, sizeof header);
  Write(table, header, 128);
  Write(table, header, 124);
  Check(::close(description) == 0, path);
  description = OpenLocked(path);

  char record[36];
  std::memset(record, 3, sizeof record);
  std::size_t held = 0;  // bytes of a cut line kept at the front of the block
  for (;;) {
    ssize_t count = ::read(description, block + held, kReadBlock);
    Check(count >= 0, path);
    const char* line = block;
    const char* end = block + held + count;
    for (;;) {
      const char* line_end =
          static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      if (line_end == nullptr) {
        if (count > 0) {
          break;
        }
        line_end = end;  // the last line, without a line end
      }
      unsigned sum = 0;
      bool digits = false;
      for (const char* p = line; p < line_end && *p != ';'; ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit < 10) {
          sum = sum * 10 + digit;
          digits = true;
        }
      }
      if (digits) {
        record[0] = static_cast<char>(sum);
        Write(table, record, sizeof record);
        ++records;
      }
      if (line_end == end) {
        break;
      }
      line = line_end + 1;
    }
    if (count == 0) {
      break;
    }
    held = static_cast<std::size_t>(end - line);
    Check(held < kReadBlock, "a line longer than a block");
    std::memmove(block, line, held);
  }
  Check(::close(table) == 0 && ::close(description) == 0, "close");
  if (expected >= 0 && records != expected) {
    std::fprintf(stderr, "chantab_scan_floor: %ld records written, %ld expected\n", records,
                 expected);
    return 1;
  }
  std::free(block);
  return 0;
}
