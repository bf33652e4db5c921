// Whole-file reads for the asset readers (POSIX descriptors; emscripten provides them too).
#include "framework/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// What an asset file must be: a regular file within the size bound. Empty when `st` is one.
const char* StatProblem(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxAssetFileBytes) {
    return "larger than an asset file can be";
  }
  return "";
}

}  // namespace

std::string FileProblem(const char* path) {
  if (!path) return std::strerror(EINVAL);
  struct stat st;
  if (stat(path, &st) != 0) return std::strerror(errno);
  if (*StatProblem(st) != '\0') return StatProblem(st);
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  return std::string();
}

int ReadFileBytes(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!path) return 0;
  // O_NONBLOCK: opening a FIFO then returns at once instead of waiting for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  int ok = fstat(fd, &st) == 0 && *StatProblem(st) == '\0';
  if (ok) {
    try {
      bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      ok = 0;
    }
  }
  size_t got = 0;
  while (ok && got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = 0;
    if (n <= 0) break;  // the end: the file shrank since it was opened
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (!ok) {
    bytes.clear();
    bytes.shrink_to_fit();
    return 0;
  }
  bytes.resize(got);
  return 1;
}
