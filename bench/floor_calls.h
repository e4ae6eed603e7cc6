// The system calls that the floor programs share with the tool: the locked
// opens, the whole reads, the creation of "Tavro.dat" with its header writes,
// the listing's buffered writes. No heap: the floors' buffers are static or
// on the stack.
#ifndef CHANTAB_BENCH_FLOOR_CALLS_H_
#define CHANTAB_BENCH_FLOOR_CALLS_H_

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace floor_calls {

inline constexpr std::size_t kReadBlock = std::size_t{64} * 1024;  // the tool's line reader block

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::perror(what);
    std::exit(1);
  }
}

inline int OpenLocked(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  Check(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0, path);
  return fd;
}

// Reads `path` whole into `block`, a block at a time, as the name pass may.
inline void ReadWhole(const char* path, char* block) {
  int fd = OpenLocked(path);
  ssize_t count;
  while ((count = ::read(fd, block, kReadBlock)) > 0) {
  }
  Check(count == 0 && ::close(fd) == 0, path);
}

inline void Write(int fd, const char* bytes, std::size_t size) {
  Check(::write(fd, bytes, size) == static_cast<ssize_t>(size), "write");
}

// Creates and locks "Tavro.dat" and writes its two header blocks of 128 and
// 124 bytes, each in one call.
inline int CreateTable() {
  int table = ::open("Tavro.dat", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  Check(table >= 0 && ::flock(table, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(table, 0) == 0,
        "Tavro.dat");
  char header[128];
  std::memset(header, 1, sizeof header);
  Write(table, header, 128);
  Write(table, header, 124);
  return table;
}

// Standard output as the tool writes the listing: a typical listing line per
// record, handed over whenever the tool's 4096-byte buffer is full.
class Listing {
 public:
  void Line() {
    std::memcpy(pending_ + size_, kLine, kLineLength);
    size_ += kLineLength;
    if (size_ >= kBuffer) {
      Flush();
    }
  }

  void Flush() {
    if (size_ > 0) {
      Write(STDOUT_FILENO, pending_, size_);
      size_ = 0;
    }
  }

 private:
  static constexpr char kLine[] = "Record: 0042, 474000, 06900, 256\r\n";
  static constexpr std::size_t kLineLength = sizeof kLine - 1;
  static constexpr std::size_t kBuffer = 4096;  // the tool's standard output buffer

  char pending_[kBuffer + kLineLength];
  std::size_t size_ = 0;
};

}  // namespace floor_calls

#endif  // CHANTAB_BENCH_FLOOR_CALLS_H_
