// Scaling, WAV, ffmpeg pipes and file helpers for the capture tool (POSIX).
#include "tools/capture/media_writers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/frame_format.h"

// Turns rendered frames and sound into files: pixels are enlarged in memory and piped raw into an
// ffmpeg child, while samples stream into a WAV whose header is completed last. A child is started
// with its messages going to a temporary log, and when it is reaped after a failure the end of
// that log joins the error text. Both writers go Open, Write repeatedly, then Close, and their
// destructors release what an abandoned run leaves behind. The remaining helpers find programs and
// handle files and folders by path.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called directly after the failing call, before another library call
// can overwrite it.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

// Lowest byte first whatever the machine's byte order: 44100 is 0xAC44, so 4 bytes come out as 44
// AC 00 00.
void PutLe(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The last lines of a log file, for an error message.
std::string LogTail(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  std::string tail;
  // Starts four lines before the end, or at 0 when there are fewer: 10 lines give indices 6 to 9.
  for (size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i) {
    tail += "\n  " + lines[i];
  }
  return tail;
}

// A fresh temporary file for a child's messages; empty on failure.
std::string MakeLogFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/capture-ffmpeg-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp fills in the X's in place, hence the writable copy. It also creates the file, which
  // lets Spawn open the log without O_CREAT.
  int fd = mkstemp(name.data());
  if (fd < 0) return std::string();
  close(fd);
  return name.data();
}

// Starts `program` with `args`; stdin from `stdinFd` (or /dev/null when -1), stdout to
// /dev/null, stderr to `log`.
int Spawn(const std::string& program, const std::vector<std::string>& args, int stdinFd,
          const std::string& log, pid_t& pid, std::string& error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_TRUNC, 0);
  // posix_spawn does not search PATH, so a bare name has to go through FindProgram first. It
  // returns the error number instead of setting errno, hence strerror(rc).
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot run \"" + program + "\": " + std::strerror(rc);
    pid = -1;
    return 0;
  }
  return 1;
}

// Waits for `pid`; 1 when it exited with 0, else 0 with the reason and the log's tail.
int Reap(pid_t pid, const std::string& program, const std::string& log, std::string& error) {
  int status = 0;
  // A caught signal can interrupt the wait while the child still has to be reaped, so try again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost the \"" + program + "\" process";
      return 0;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 1;
  std::ostringstream text;
  text << program << " failed";
  if (WIFEXITED(status)) {
    text << " (exit status " << WEXITSTATUS(status) << ")";
  } else if (WIFSIGNALED(status)) {
    text << " (signal " << WTERMSIG(status) << ")";
  }
  text << LogTail(log);
  error = text.str();
  return 0;
}

}  // namespace

void ScaleFrame(const uint32_t* frame, int scale, uint32_t* out) {
  const int width = kFrameWidth * scale;
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* src = frame + y * kFrameWidth;
    // Each source row fills `scale` output rows: at scale 2 a row has 640 pixels and y = 3 starts
    // at pixel 3 * 2 * 640 = 3840. The first is built pixel by pixel, the others are copies of it.
    uint32_t* row = out + size_t(y) * scale * width;
    uint32_t* d = row;
    for (int x = 0; x < kFrameWidth; ++x) {
      for (int k = 0; k < scale; ++k) *d++ = src[x];
    }
    for (int k = 1; k < scale; ++k) std::memcpy(row + size_t(k) * width, row, width * 4u);
  }
}

// --- WavWriter ---------------------------------------------------------------------------

WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

int WavWriter::Open(const std::string& path, int rate, std::string& error) {
  file_ = std::fopen(path.c_str(), "wbe");
  if (!file_) {
    error = SystemError("cannot write", path);
    return 0;
  }
  path_ = path;
  frames_ = 0;
  // RIFF/WAVE, "fmt " PCM 2 channels 16 bits; the two sizes are patched by Close.
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);             // PCM
  PutLe(h + 22, 2, 2);             // channels
  PutLe(h + 24, uint32_t(rate), 4);
  PutLe(h + 28, uint32_t(rate) * 4, 4);  // bytes per second
  PutLe(h + 32, 4, 2);             // bytes per sample frame
  PutLe(h + 34, 16, 2);            // bits per sample
  std::memcpy(h + 36, "data", 4);
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
    error = SystemError("cannot write", path);
    return 0;
  }
  return 1;
}

int WavWriter::Write(const int16_t* interleaved, int frames, std::string& error) {
  // Little-endian samples, as the file wants them.
  uint8_t bytes[4096];
  int done = 0;
  while (done < frames) {
    // 1024 sample frames of 4 bytes fill the 4096-byte buffer exactly.
    int n = frames - done < 1024 ? frames - done : 1024;
    for (int i = 0; i < 2 * n; ++i) PutLe(bytes + 2 * i, uint16_t(interleaved[2 * done + i]), 2);
    if (std::fwrite(bytes, 4, size_t(n), file_) != size_t(n)) {
      error = SystemError("cannot write", path_);
      return 0;
    }
    done += n;
  }
  frames_ += frames;
  return 1;
}

int WavWriter::Close(std::string& error) {
  const int64_t data = frames_ * 4;
  // The RIFF size field holds 36 + data in 32 bits, which allows 1073741814 sample frames. Beyond
  // that the file stays open with its sizes at 0, and the destructor closes it.
  if (data > 0xFFFFFFFFll - 36) {
    error = "\"" + path_ + "\": too long for a WAV file";
    return 0;
  }
  uint8_t size[4];
  bool ok = true;
  PutLe(size, uint32_t(36 + data), 4);
  // Offset 4 is the RIFF size, which leaves out the first 8 header bytes (44 - 8 = 36); offset 40
  // is the size of the samples alone.
  ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  PutLe(size, uint32_t(data), 4);
  ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
  // fclose stands first so that it runs even after a failed patch; it also flushes, so a full disk
  // may show only here.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) {
    error = SystemError("cannot write", path_);
    return 0;
  }
  return 1;
}

// --- ffmpeg ------------------------------------------------------------------------------

FfmpegVideo::~FfmpegVideo() { Abort(); }

// After Close or a failed Write the pid is already -1, so just the log is removed. Waiting after
// the signal keeps the child from staying a zombie.
void FfmpegVideo::Abort() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  if (!log_.empty()) unlink(log_.c_str());
  log_.clear();
}

int FfmpegVideo::Open(const std::string& program, const std::string& path, int width,
                      int height, int fps, int crf, std::string& error) {
  program_ = program;
  log_ = MakeLogFile();
  if (log_.empty()) {
    error = "cannot create a temporary file for ffmpeg's messages";
    return 0;
  }
  int fds[2];
  // Without O_CLOEXEC the child would inherit the write end of its own input and never see end of
  // file. The dup2 in Spawn gives it a read end without that flag.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return 0;
  }
  // 0x00RRGGBB in memory is B, G, R, 0 on a little-endian machine.
  const uint32_t probe = 0x00010203u;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  const char* pixelFormat = first == 0x03 ? "bgr0" : "0rgb";
  const std::vector<std::string> args = {
      "-hide_banner", "-loglevel", "error", "-y",
      "-f", "rawvideo", "-pix_fmt", pixelFormat,
      "-s", std::to_string(width) + "x" + std::to_string(height),
      "-framerate", std::to_string(fps), "-i", "pipe:0", "-an",
      "-c:v", "libx264", "-preset", "medium", "-crf", std::to_string(crf),
      "-pix_fmt", "yuv420p", "-f", "mp4", path};
  int ok = Spawn(program, args, fds[0], log_, pid_, error);
  // The parent must drop its read end, or a dead encoder would leave the pipe with a reader and
  // Write could block instead of failing.
  close(fds[0]);
  if (!ok) {
    close(fds[1]);
    return 0;
  }
  pipe_ = fds[1];
  frameBytes_ = size_t(width) * size_t(height) * 4;
  return 1;
}

int FfmpegVideo::Write(const uint32_t* pixels, std::string& error) {
  const char* p = reinterpret_cast<const char*>(pixels);
  size_t left = frameBytes_;
  while (left > 0) {
    // A pipe may take just part of a frame, so the loop advances by what went through. A closed
    // reader shows as an error here because main ignores SIGPIPE; otherwise the signal would end
    // the process.
    ssize_t n = write(pipe_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The encoder stopped reading: its exit status and messages say why.
      close(pipe_);
      pipe_ = -1;
      pid_t pid = pid_;
      pid_ = -1;
      // Reap leaves the error unset for an encoder that quit with status 0, yet the frame was not
      // taken, so this is a failure too.
      if (Reap(pid, program_, log_, error)) error = program_ + " stopped reading frames";
      return 0;
    }
    p += n;
    left -= size_t(n);
  }
  return 1;
}

int FfmpegVideo::Close(std::string& error) {
  // Closing the pipe is ffmpeg's end of input: it must come before the wait, or both processes
  // would wait for each other.
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (pid_ <= 0) {
    error = program_ + " is not running";
    return 0;
  }
  pid_t pid = pid_;
  pid_ = -1;
  return Reap(pid, program_, log_, error);
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string& error) {
  std::string log = MakeLogFile();
  if (log.empty()) {
    error = "cannot create a temporary file for " + program + "'s messages";
    return 0;
  }
  pid_t pid;
  int ok = Spawn(program, args, -1, log, pid, error) && Reap(pid, program, log, error);
  unlink(log.c_str());
  return ok;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) {
    return access(name.c_str(), X_OK) == 0 ? name : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= also visits an empty last entry, which means the current folder: in "/bin:" start
  // becomes 5, equal to the size, and "." is tried.
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? colon : colon - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st;
    // Folders can pass X_OK as well, so a regular file is required.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::string();
}

// --- files -------------------------------------------------------------------------------

int MakeDirectory(const std::string& path, std::string& error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path, ec)) {
    error = "cannot create the folder \"" + path + "\": " +
            (ec ? ec.message() : std::string("a file of that name exists"));
    return 0;
  }
  // The folder must take files.
  std::string probe = path + "/.capture-probe";
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  if (!f) {
    error = SystemError("cannot write into the folder", path);
    return 0;
  }
  std::fclose(f);
  unlink(probe.c_str());
  return 1;
}

int RenameInto(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    error = "cannot rename \"" + from + "\" to \"" + to + "\": " + std::strerror(errno);
    return 0;
  }
  return 1;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  // Works on the text alone, so the path need not exist, but the result depends on the working
  // directory at the time of the call. "out/../a.mp4" loses its "out/..".
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

int WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wbe");
  if (!f) {
    error = SystemError("cannot write", path);
    return 0;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    error = SystemError("cannot write", path);
    return 0;
  }
  return 1;
}
