// Scaling, WAV, ffmpeg pipes and file helpers for the capture tool (POSIX).
#include "tools/capture/media_writers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

std::string SystemError(const std::string& what, const std::string& path) {
  const int code = errno;
  return what + " \"" + path + "\": " +
         (code == ENOSPC ? std::string("the disk is full") : std::strerror(code));
}

// Lowest byte first whatever the machine's byte order: 44100 is 0xAC44, so 4 bytes come out as 44
// AC 00 00.
void PutLe(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool LittleEndian() {
  const uint32_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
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

// Whether the child has written anything to its log.
bool LogHasLines(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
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

// Starts `program` with `args`: stdin and stdout /dev/null, stderr to `log`, and each
// (descriptor, number) of `inherit` as that number in the child. With `ownGroup` the child
// leads a process group of its own, out of reach of the terminal's Ctrl-C.
int Spawn(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::pair<int, int>>& inherit, bool ownGroup, const std::string& log,
          pid_t& pid, std::string& error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_TRUNC, 0);
  for (const auto& fd : inherit) posix_spawn_file_actions_adddup2(&actions, fd.first, fd.second);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The capture's own signal handlers and blocked set are not the child's.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (ownGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot run \"" + program + "\": " + std::strerror(rc);
    pid = -1;
    return 0;
  }
  return 1;
}

bool Stopped(const volatile std::sig_atomic_t* stop) { return stop && *stop; }

// Waits for `pid`, giving up (and killing it) once `stop` is set; 1 when it exited with 0,
// else 0 with the reason and the log's tail. `cpu` receives the child's CPU seconds.
int Reap(pid_t pid, const std::string& program, const std::string& log,
         const volatile std::sig_atomic_t* stop, double* cpu, std::string& error) {
  int status = 0;
  struct rusage usage;
  for (;;) {
    const pid_t got = wait4(pid, &status, WNOHANG, &usage);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) {
      error = "lost the \"" + program + "\" process";
      return 0;
    }
    if (Stopped(stop)) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      error = "interrupted";
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (cpu) {
    *cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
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

// A descriptor moved to 10 or above (close-on-exec), so that handing it to a child as 3 or
// 4 never meets itself.
int HighDescriptor(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return high;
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

int PictureWidth(const EncodeSettings& s) {
  return s.canvasWidth > 0 ? s.canvasWidth : kFrameWidth * s.scale;
}
int PictureHeight(const EncodeSettings& s) {
  return s.canvasHeight > 0 ? s.canvasHeight : kFrameHeight * s.scale;
}

std::string PictureFilter(const EncodeSettings& s) {
  const int w = kFrameWidth * s.scale, h = kFrameHeight * s.scale;
  const std::string scale =
      "scale=" + std::to_string(w) + ":" + std::to_string(h) + ":flags=neighbor";
  std::string pad;
  if (PictureWidth(s) > w || PictureHeight(s) > h) {
    pad = ",pad=" + std::to_string(PictureWidth(s)) + ":" + std::to_string(PictureHeight(s)) +
          ":" + std::to_string((PictureWidth(s) - w) / 2) + ":" +
          std::to_string((PictureHeight(s) - h) / 2) + ":color=black";
  }
  if (s.rawVideo) return scale + pad + ",format=bgr0";
  // For H.264 the 320 x 240 frame is converted to BT.709 4:4:4 first: a pixel-by-pixel step,
  // so it gives the same picture as converting after the scaling, at 1/scale^2 of the cost
  // (in RGB, the 3840 x 2160 conversion alone held ffmpeg to 15 frames a second). Each 4:2:0
  // chroma sample is the mean of its four pixels; the bars go on last.
  return "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p," + scale +
         ",format=yuv444p,scale=flags=area,format=yuv420p" + pad;
}

FfmpegEncoder::~FfmpegEncoder() { Abort(); }

void FfmpegEncoder::Abort() {
  if (video_ >= 0) close(video_);
  if (audio_ >= 0) close(audio_);
  video_ = audio_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  if (!log_.empty()) unlink(log_.c_str());
  log_.clear();
}

int FfmpegEncoder::Open(const std::string& program, const std::string& path,
                        const EncodeSettings& s, const volatile std::sig_atomic_t* stop,
                        std::string& error) {
  program_ = program;
  stop_ = stop;
  withAudio_ = !s.rawVideo;
  log_ = MakeLogFile();
  if (log_.empty()) {
    error = "cannot create a temporary file for ffmpeg's messages";
    return 0;
  }
  int videoPipe[2] = {-1, -1}, audioPipe[2] = {-1, -1};
  if (pipe2(videoPipe, O_CLOEXEC) != 0 || (withAudio_ && pipe2(audioPipe, O_CLOEXEC) != 0)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int fd : {videoPipe[0], videoPipe[1], audioPipe[0], audioPipe[1]}) {
      if (fd >= 0) close(fd);
    }
    return 0;
  }
  const int videoRead = HighDescriptor(videoPipe[0]);
  const int audioRead = withAudio_ ? HighDescriptor(audioPipe[0]) : -1;
  video_ = videoPipe[1];
  audio_ = audioPipe[1];
  // A frame is 300 KiB: the default 64 KiB pipe would take it in five turns of the kernel.
  pipeBytes_ = fcntl(video_, F_SETPIPE_SZ, 1 << 20);
  if (pipeBytes_ < 0) pipeBytes_ = fcntl(video_, F_GETPIPE_SZ);
  if (withAudio_) fcntl(audio_, F_SETPIPE_SZ, 1 << 18);
  for (int fd : {video_, audio_}) {
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }

  const bool little = LittleEndian();
  // 0x00RRGGBB words are the bytes B, G, R, 0 on a little-endian machine.
  const char* pixelFormat = little ? "bgr0" : "0rgb";
  std::vector<std::string> args = {
      "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", pixelFormat,
      "-s", std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight),
      "-framerate", std::to_string(s.fps), "-i", "pipe:3"};
  if (withAudio_) {
    const std::vector<std::string> audio = {
        "-f", little ? "s16le" : "s16be", "-ar", std::to_string(s.rate), "-ac", "2",
        // Probing waits for data: reading sound only, ffmpeg would wait for seconds of it
        // while the frame pipe, which holds the frames that come with it, is full.
        "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "1024",
        "-i", "pipe:4", "-map", "0:v", "-map", "1:a"};
    args.insert(args.end(), audio.begin(), audio.end());
  }
  args.push_back("-vf");
  args.push_back(PictureFilter(s));
  std::vector<std::string> output;
  if (s.rawVideo) {
    output = {"-c:v", "rawvideo", "-pix_fmt", pixelFormat, "-f", "rawvideo", path};
  } else {
    // Tagged as converted, so that players and video sites read the colours back alike.
    output = {"-c:v", "libx264", "-preset", s.preset, "-crf", std::to_string(s.crf),
              "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
              "-color_trc", "bt709", "-color_range", "tv",
              "-c:a", "aac", "-b:a", std::to_string(s.audioKbps) + "k",
              "-movflags", "+faststart", "-f", "mp4", path};
  }
  args.insert(args.end(), output.begin(), output.end());

  std::vector<std::pair<int, int>> inherit = {{videoRead, 3}};
  if (withAudio_) inherit.push_back({audioRead, 4});
  const int ok = Spawn(program, args, inherit, true, log_, pid_, error);
  close(videoRead);
  if (audioRead >= 0) close(audioRead);
  if (!ok) {
    Abort();
    return 0;
  }
  return 1;
}

int FfmpegEncoder::Failed(const std::string& what, std::string& error) {
  if (video_ >= 0) close(video_);
  if (audio_ >= 0) close(audio_);
  video_ = audio_ = -1;
  const pid_t pid = pid_;
  pid_ = -1;
  if (pid <= 0) {
    error = what;
    return 0;
  }
  // The encoder stopped reading: its exit status and messages say why.
  if (Reap(pid, program_, log_, stop_, &childCpu_, error)) error = program_ + " " + what;
  return 0;
}

int FfmpegEncoder::Pump(bool videoPending, const char*& video, size_t& videoLeft,
                        std::string& error) {
  for (;;) {
    const bool audioPending = audio_ >= 0 && audioSent_ < audioQueue_.size();
    if (videoPending ? videoLeft == 0 : !audioPending) break;
    if (Stopped(stop_)) {
      error = "interrupted";
      return 0;
    }
    pollfd fds[2];
    int count = 0, videoAt = -1, audioAt = -1;
    if (videoPending && videoLeft > 0) {
      videoAt = count;
      fds[count++] = {video_, POLLOUT, 0};
    }
    if (audioPending) {
      audioAt = count;
      fds[count++] = {audio_, POLLOUT, 0};
    }
    const auto before = std::chrono::steady_clock::now();
    const int ready = poll(fds, static_cast<nfds_t>(count), 100);
    if (videoAt >= 0) {  // no room in the frame pipe: poll returns at once when there is
      waited_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    }
    if (ready < 0 && errno != EINTR) return Failed("cannot wait for the pipes", error);
    if (ready == 0 && LogHasLines(log_)) {
      // ffmpeg reports only errors: after one it may stop reading frames yet wait for the
      // end of the sound before it exits. Closing both pipes lets it end.
      return Failed("stopped reading", error);
    }
    if (ready <= 0) continue;
    if (videoAt >= 0 && fds[videoAt].revents) {
      const ssize_t n = write(video_, video, videoLeft);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Failed("stopped reading frames", error);
      if (n > 0) {
        video += n;
        videoLeft -= size_t(n);
      }
    }
    if (audioAt >= 0 && fds[audioAt].revents) {
      const ssize_t n =
          write(audio_, audioQueue_.data() + audioSent_, audioQueue_.size() - audioSent_);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Failed("stopped reading sound", error);
      if (n > 0) audioSent_ += size_t(n);
    }
  }
  // Sent sound leaves the queue now and then, not with every write.
  if (audioSent_ == audioQueue_.size()) {
    audioQueue_.clear();
    audioSent_ = 0;
  } else if (audioSent_ > (size_t{1} << 20)) {
    audioQueue_.erase(audioQueue_.begin(), audioQueue_.begin() + static_cast<long>(audioSent_));
    audioSent_ = 0;
  }
  return 1;
}

int FfmpegEncoder::Write(const uint32_t* frame, const int16_t* audio, int audioFrames,
                         std::string& error) {
  if (video_ < 0) {
    error = program_ + " is not running";
    return 0;
  }
  if (withAudio_ && audioFrames > 0) {
    const size_t bytes = size_t(audioFrames) * 4;
    const size_t at = audioQueue_.size();
    audioQueue_.resize(at + bytes);
    std::memcpy(audioQueue_.data() + at, audio, bytes);  // ffmpeg reads them in host order
  }
  const char* video = reinterpret_cast<const char*>(frame);
  size_t left = size_t(kFramePixels) * 4;
  return Pump(true, video, left, error);
}

int FfmpegEncoder::Close(std::string& error) {
  if (pid_ <= 0) {
    error = program_ + " is not running";
    return 0;
  }
  // The frames end first: ffmpeg may hold back sound until it knows the picture is over.
  close(video_);
  video_ = -1;
  const char* none = nullptr;
  size_t zero = 0;
  if (!Pump(false, none, zero, error)) {
    if (error == "interrupted") Abort();
    return 0;
  }
  if (audio_ >= 0) close(audio_);
  audio_ = -1;
  const pid_t pid = pid_;
  pid_ = -1;
  return Reap(pid, program_, log_, stop_, &childCpu_, error);
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string& error) {
  std::string log = MakeLogFile();
  if (log.empty()) {
    error = "cannot create a temporary file for " + program + "'s messages";
    return 0;
  }
  pid_t pid;
  int ok = Spawn(program, args, {}, false, log, pid, error) &&
           Reap(pid, program, log, nullptr, nullptr, error);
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

PathKind KindOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  return PathKind::kOther;
}

std::string ParentOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

int CheckOutputPath(std::string& path, bool folder, bool existingFolder, const char* what,
                    std::string& error) {
  const std::string parent = ParentOf(path);
  const PathKind parentKind = KindOf(parent);
  if (parentKind != PathKind::kFolder) {
    error = std::string(what) + " \"" + path + "\": " +
            (parentKind == PathKind::kMissing ? "there is no folder \"" + parent + "\""
                                              : "\"" + parent + "\" is not a folder");
    return 0;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return 1;  // nothing there yet
  const PathKind kind = KindOf(path);
  if (folder) {
    if (kind == PathKind::kFolder && existingFolder) return 1;
    error = std::string(what) + " \"" + path + "\" already exists; remove it or pick another";
    return 0;
  }
  if (kind == PathKind::kFile) {
    if (S_ISLNK(st.st_mode)) path = fs::canonical(path).string();  // the file it names
    return 1;
  }
  error = std::string(what) + " \"" + path + "\" " +
          (kind == PathKind::kFolder ? "is a folder" : "is not a regular file") +
          ": it is not replaced";
  return 0;
}

namespace {

// The permissions a plain creat() or mkdir() would give, under the process's umask;
// mkstemp and mkdtemp make their files for the owner alone.
mode_t CreationMode(mode_t mode) {
  const mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
}

std::vector<char> Template(const std::string& path) {
  const std::string pattern = path + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return name;
}

}  // namespace

int MakeTemporaryFile(const std::string& path, std::string& made, std::string& error) {
  std::vector<char> name = Template(path);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = SystemError("cannot write into the folder", ParentOf(path));
    return 0;
  }
  fchmod(fd, CreationMode(0666));
  close(fd);
  made = name.data();
  return 1;
}

int MakeTemporaryFolder(const std::string& path, std::string& made, std::string& error) {
  std::vector<char> name = Template(path);
  if (!mkdtemp(name.data())) {
    error = SystemError("cannot write into the folder", ParentOf(path));
    return 0;
  }
  chmod(name.data(), CreationMode(0777));
  made = name.data();
  return 1;
}

int RenameFileInto(const std::string& from, const std::string& to, std::string& error) {
  struct stat st;
  if (lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "\"" + to + "\" is no longer a regular file: it is not replaced";
    return 0;
  }
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    error = SystemError("cannot rename \"" + from + "\" to", to);
    return 0;
  }
  return 1;
}

int RenameFolderInto(const std::string& from, const std::string& to, std::string& error) {
  // RENAME_NOREPLACE: an empty folder made there meanwhile is not replaced either.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  if (errno == EINVAL || errno == ENOSYS) {  // a file system without it
    struct stat st;
    if (lstat(to.c_str(), &st) != 0 && std::rename(from.c_str(), to.c_str()) == 0) return 1;
    errno = EEXIST;
  }
  error = errno == EEXIST ? "\"" + to + "\" appeared meanwhile: it is not replaced"
                          : SystemError("cannot rename \"" + from + "\" to", to);
  return 0;
}

int MakeOutputFolder(const std::string& path, bool& created, std::string& error) {
  created = false;
  if (mkdir(path.c_str(), 0777) == 0) {
    created = true;
  } else if (errno != EEXIST || KindOf(path) != PathKind::kFolder) {
    error = SystemError("cannot create the folder", path);
    return 0;
  }
  // The folder must take files.
  std::string probe;
  if (!MakeTemporaryFile(path + "/.capture-probe", probe, error)) {
    if (created) rmdir(path.c_str());
    created = false;
    return 0;
  }
  unlink(probe.c_str());
  return 1;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

int64_t FreeBytes(const std::string& path) {
  struct statvfs st;
  if (statvfs(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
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
