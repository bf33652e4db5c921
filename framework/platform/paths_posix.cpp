// UseAssetFolders: "data" and "music", each from the first place that has it.
#include "framework/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Locates the data and music folders, looking in the working directory first, then beside the
// executable, then in the share folder next to the executable's directory. UseAssetFolders may
// change the working directory of the whole process so that relative data/ paths work, and it
// returns the song's path in a form meant to hold after that move. Whatever depends on the
// starting directory is therefore read before the move.
constexpr const char* kSongFile = "music/music.xm";

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ExecutableDirectory(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe;
  if (n > 0) {
    // readlink writes no terminating zero, so the string is built from the returned length.
    exe.assign(path, static_cast<size_t>(n));
  } else if (argv0 != nullptr && realpath(argv0, path) != nullptr) {
    exe = path;
  } else {
    return std::string();
  }
  const size_t slash = exe.rfind('/');
  // The root keeps its slash: "/demo" gives "/", while "/opt/x/demo" gives "/opt/x".
  return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

namespace {

// The folder outside the working directory that holds `name`, with ".." resolved; empty
// when neither place has it.
std::string FolderBeside(const std::string& exeDir, const char* name) {
  if (exeDir.empty()) return std::string();
  // For an executable in /usr/bin the second candidate resolves to /usr/share/tessarin.
  for (const std::string& candidate : {exeDir, exeDir + "/../share/tessarin"}) {
    if (!IsDirectory(candidate + "/" + name)) continue;
    char resolved[PATH_MAX];
    return realpath(candidate.c_str(), resolved) ? std::string(resolved) : candidate;
  }
  return std::string();
}

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? std::string(path) : std::string();
}

}  // namespace

std::string UseAssetFolders(const char* argv0, const char* program) {
  const bool dataHere = IsDirectory("data");
  const bool musicHere = IsDirectory("music");
  if (dataHere && musicHere) return kSongFile;
  const std::string exeDir = ExecutableDirectory(argv0);
  const std::string start = WorkingDirectory();

  bool moved = false;
  if (!dataHere) {
    const std::string folder = FolderBeside(exeDir, "data");
    if (!folder.empty() && chdir(folder.c_str()) == 0) {
      moved = true;
      std::fprintf(stderr, "%s: no data/ in the working directory; using %s/data\n", program,
                   folder.c_str());
    }
  }
  if (musicHere) {
    // After the move a relative path would point into the new directory, so the song is named from
    // the old one: a start in /work gives /work/music/music.xm.
    return moved && !start.empty() ? start + "/" + kSongFile : std::string(kSongFile);
  }
  const std::string folder = FolderBeside(exeDir, "music");
  if (folder.empty()) return kSongFile;
  std::fprintf(stderr, "%s: no music/ in the working directory; using %s/music\n", program,
               folder.c_str());
  return folder + "/" + kSongFile;
}
