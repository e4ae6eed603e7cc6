/* The floor written in C: the same calls as chantab_floor without the
 * listing, from a C program (gcc, the C library shared, no heap), to show
 * that the C++ build of the floor pays no start-up a C program does not.
 *
 *   chantab_c_floor RECORDS DESCRIPTION */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static char block[64 * 1024]; /* the tool's line reader block */

static void Check(int ok, const char* what) {
  if (!ok) {
    perror(what);
    exit(1);
  }
}

static void ReadWhole(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  Check(fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0, path);
  ssize_t count;
  while ((count = read(fd, block, sizeof block)) > 0) {
  }
  Check(count == 0 && close(fd) == 0, path);
}

static void Write(int fd, const char* bytes, size_t size) {
  Check(write(fd, bytes, size) == (ssize_t)size, "write");
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: chantab_c_floor RECORDS DESCRIPTION\n", stderr);
    return 2;
  }
  long records = atol(argv[1]);
  ReadWhole(argv[2]);
  int table = open("Tavro.dat", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  Check(table >= 0 && flock(table, LOCK_EX | LOCK_NB) == 0 && ftruncate(table, 0) == 0,
        "Tavro.dat");
  char header[128];
  memset(header, 1, sizeof header);
  Write(table, header, 128);
  Write(table, header, 124);
  ReadWhole(argv[2]);
  char record[36];
  memset(record, 3, sizeof record);
  for (long i = 0; i < records; ++i) {
    Write(table, record, sizeof record);
  }
  Check(close(table) == 0, "Tavro.dat");
  return 0;
}
