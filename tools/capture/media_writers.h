// The capture's outputs: nearest-neighbour scaling, a streamed WAV file, PNG frames and a
// pipe of raw frames into ffmpeg. Every writer returns 1 on success and 0 on failure, with
// a one-line reason in `error`.
#pragma once

#include <sys/types.h>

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

// ffmpeg encoding raw frames from a pipe into an H.264 stream in an MP4 container.
// Its messages go to a log file; on failure the log's last lines end the error text.
class FfmpegVideo {
 public:
  FfmpegVideo() = default;
  ~FfmpegVideo();  // kills a still running encoder
  FfmpegVideo(const FfmpegVideo&) = delete;
  FfmpegVideo& operator=(const FfmpegVideo&) = delete;

  int Open(const std::string& program, const std::string& path, int width, int height, int fps,
           int crf, std::string& error);
  int Write(const uint32_t* pixels, std::string& error);
  int Close(std::string& error);  // waits for ffmpeg; 0 when it failed
  void Abort();                   // stops a running encoder, removes its log

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  size_t frameBytes_ = 0;
  std::string program_, log_;
};

// Runs `program args...` to the end, its messages into a log; 1 when it exits with 0.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string& error);

// The program to run for `name`: a path (holding '/') is used as it stands; a bare name is
// looked up in PATH. Empty when nothing executable is found.
std::string FindProgram(const std::string& name);

// Files and folders.
int MakeDirectory(const std::string& path, std::string& error);  // exists already: fine
int RenameInto(const std::string& from, const std::string& to, std::string& error);
void RemoveTree(const std::string& path);  // a file, or a folder with its files
bool PathExists(const std::string& path);
std::string AbsolutePath(const std::string& path);  // relative to the working directory
int WriteTextFile(const std::string& path, const std::string& text, std::string& error);
