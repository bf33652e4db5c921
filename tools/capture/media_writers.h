// The capture's outputs: nearest-neighbour scaling, a streamed WAV file, PNG frames, ffmpeg
// encoding picture and sound from two pipes, and the file handling around them (unique
// temporaries beside the output, renames that never replace anything but a regular file).
// Every writer returns 1 on success and 0 on failure, with a one-line reason in `error`.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Scales the 320 x 240 frame by `scale` into `out` (320 * scale x 240 * scale pixels),
// each source pixel becoming a scale x scale block.
void ScaleFrame(const uint32_t* frame, int scale, uint32_t* out);

// 16-bit stereo PCM WAV, written as it comes; the header's sizes are filled in by Close.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();  // closes the file without completing it
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  int Open(const std::string& path, int rate, std::string& error);
  int Write(const int16_t* interleaved, int frames, std::string& error);
  int Close(std::string& error);
  int64_t FramesWritten() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int64_t frames_ = 0;
};

// What ffmpeg makes of the 320 x 240 frames and the 16-bit stereo sound.
struct EncodeSettings {
  int fps = 60;
  int rate = 44100;
  // The picture: the frame scaled `scale` times (nearest neighbour, by ffmpeg), centred on a
  // black canvas of canvasWidth x canvasHeight when those are larger (0: no canvas).
  int scale = 1;
  int canvasWidth = 0, canvasHeight = 0;
  int crf = 18;
  std::string preset = "veryfast";  // x264's
  int audioKbps = 192;              // AAC
  // Test and check use: write the scaled frames as raw 0x00RRGGBB words (bgr0 on a
  // little-endian machine) instead of H.264 in MP4; no sound.
  bool rawVideo = false;
};

// The ffmpeg filter that makes the picture from a 320 x 240 frame: scale=...:flags=neighbor,
// then the canvas when there is one; for H.264 the BT.709 conversion comes ahead of them and
// the 4:2:0 step before the canvas, raw video stays RGB.
std::string PictureFilter(const EncodeSettings& settings);
// The picture's size.
int PictureWidth(const EncodeSettings& settings);
int PictureHeight(const EncodeSettings& settings);

// ffmpeg reading raw 320 x 240 frames and the interleaved sound from two pipes (a large one
// for the frames), encoding both into one file in one run. Sound is queued in memory and
// written whenever ffmpeg takes it, so neither pipe can stall the other. ffmpeg runs in a
// process group of its own: Ctrl-C at the terminal reaches only the capture, which then
// stops it. While `stop` (may be null) is set, every wait gives up with "interrupted".
// Its messages go to a log file; on failure the log's last lines end the error text.
class FfmpegEncoder {
 public:
  FfmpegEncoder() = default;
  ~FfmpegEncoder();  // kills a still running encoder
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  int Open(const std::string& program, const std::string& path, const EncodeSettings& settings,
           const volatile std::sig_atomic_t* stop, std::string& error);
  // One frame and its span of sound (`audioFrames` stereo sample frames).
  int Write(const uint32_t* frame, const int16_t* audio, int audioFrames, std::string& error);
  // Sends the rest of the sound, closes the pipes and waits for ffmpeg: 0 when it failed.
  int Close(std::string& error);
  void Abort();  // stops a running encoder, removes its log

  int PipeBytes() const { return pipeBytes_; }  // the frame pipe's capacity
  double ChildCpuSeconds() const { return childCpu_; }  // ffmpeg's user + system time, after Close
  // Seconds a frame waited for room in the full frame pipe: ffmpeg had frames queued then,
  // so the encoder was not waiting for the capture.
  double WaitedSeconds() const { return waited_; }

 private:
  int Pump(bool videoPending, const char*& video, size_t& videoLeft, std::string& error);
  int Failed(const std::string& what, std::string& error);

  pid_t pid_ = -1;
  int video_ = -1, audio_ = -1;
  int pipeBytes_ = 0;
  std::vector<uint8_t> audioQueue_;
  size_t audioSent_ = 0;  // bytes of audioQueue_ already written
  const volatile std::sig_atomic_t* stop_ = nullptr;
  bool withAudio_ = true;
  double childCpu_ = 0;
  double waited_ = 0;
  std::string program_, log_;
};

// Runs `program args...` to the end, its messages into a log; 1 when it exits with 0.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string& error);

// The program to run for `name`: a path (holding '/') is used as it stands; a bare name is
// looked up in PATH. Empty when nothing executable is found.
std::string FindProgram(const std::string& name);

// --- files and folders ---

// What is at a path now.
enum class PathKind { kMissing, kFile, kFolder, kOther };
PathKind KindOf(const std::string& path);  // follows a symbolic link

// The folder holding `path` ("." for a bare name).
std::string ParentOf(const std::string& path);

// An output path the capture may write: its folder exists; what is there already is a
// regular file (replaced at the end) when `folder` is false, or nothing (or, with
// `existingFolder`, a folder written into) when `folder` is true. A symbolic link to a
// regular file stands for that file: `path` becomes the file's own path. Returns 1, or 0
// with `error` set.
int CheckOutputPath(std::string& path, bool folder, bool existingFolder, const char* what,
                    std::string& error);

// A new empty file or folder beside `path`, named path + ".partial-XXXXXX" (unique, made
// with mkstemp / mkdtemp, so two captures never share one). Returns 1 with `made` set.
int MakeTemporaryFile(const std::string& path, std::string& made, std::string& error);
int MakeTemporaryFolder(const std::string& path, std::string& made, std::string& error);

// Moves a finished temporary into place. A file replaces only a regular file (or nothing);
// a folder replaces nothing.
int RenameFileInto(const std::string& from, const std::string& to, std::string& error);
int RenameFolderInto(const std::string& from, const std::string& to, std::string& error);

// Creates the folder `path` (its parent must exist); 1 with `created` telling whether it
// was made now. The folder must take files.
int MakeOutputFolder(const std::string& path, bool& created, std::string& error);

void RemoveTree(const std::string& path);  // a file, or a folder with its files
std::string AbsolutePath(const std::string& path);  // relative to the working directory
int WriteTextFile(const std::string& path, const std::string& text, std::string& error);

// Free bytes for an unprivileged writer on the file system holding `path`; -1 when unknown.
int64_t FreeBytes(const std::string& path);
