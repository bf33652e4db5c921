// UseDataDirectory: start in the folder that holds "data" and "music".
#include "framework/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HoldsData(const std::string& folder) {
  return IsDirectory(folder + "/data") && IsDirectory(folder + "/music");
}

std::string ExecutableDirectory(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe;
  if (n > 0) {
    exe.assign(path, static_cast<size_t>(n));
  } else if (argv0 != nullptr && realpath(argv0, path) != nullptr) {
    exe = path;
  } else {
    return std::string();
  }
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

void UseDataDirectory(const char* argv0) {
  if (HoldsData(".")) return;
  const std::string folder = ExecutableDirectory(argv0);
  if (folder.empty()) return;
  for (const std::string& candidate : {folder, folder + "/../share/tessarin"}) {
    if (HoldsData(candidate)) {
      if (chdir(candidate.c_str()) == 0) return;
    }
  }
}
