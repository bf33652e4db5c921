// The capture: resolve the range against the song, run the demo headless frame by frame,
// write what falls in the range, then finish the files and rename them into place.
#include "tools/capture/capture_run.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo/headless_demo.h"
#include "demo/lockstep.h"
#include "framework/frame_format.h"
#include "framework/png_image.h"
#include "tools/capture/media_writers.h"
#include "tools/capture/progress.h"
#include "tools/capture/sync_sheet.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

constexpr const char* kPartial = ".partial";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class Capture {
 public:
  explicit Capture(const CaptureOptions& options) : o_(options) {}
  ~Capture() {
    video_.Abort();  // the encoder first: it holds a temporary open
    for (const std::string& path : temporaries_) RemoveTree(path);
  }

  int Run();

 private:
  enum class Mode { kMp4, kPng, kStills };

  int Fail(const std::string& error) {
    std::fprintf(stderr, "capture: %s\n", error.c_str());
    return 1;
  }
  int PickMode(std::string& error);
  std::string OutputOr(const char* name) const;
  int PrepareOutputs(std::string& error);
  int WriteFrame(const HeadlessDemo& demo, const uint32_t* pixels, std::string& error);
  int WriteStills(int frame, const uint32_t* pixels, std::string& error);
  int FinishOutputs(std::string& error);
  const uint32_t* Scaled(const uint32_t* pixels);
  std::string Temporary(const std::string& path) {
    temporaries_.push_back(path);
    return path;
  }

  const CaptureOptions& o_;
  Mode mode_ = Mode::kPng;
  std::string ffmpeg_;  // the program, for MP4
  std::string output_;
  std::string partial_, videoPartial_, audioPartial_, logPartial_;
  std::vector<std::string> temporaries_;  // removed unless renamed into place

  SongMap map_;
  FrameRange range_;
  std::vector<std::pair<int, MusicPos>> stills_;  // frame, requested position; by frame
  size_t nextStill_ = 0;

  std::vector<uint32_t> scaled_;
  WavWriter wav_;
  FfmpegVideo video_;
  SyncSheet sheet_;
  int written_ = 0;
  MusicPos firstPos_, lastPos_;
};

// The output given, else `name` in the caller's folder.
std::string Capture::OutputOr(const char* name) const {
  if (!o_.output.empty()) return o_.output;
  if (o_.outputFolder.empty()) return name;
  return (std::filesystem::path(o_.outputFolder) / name).lexically_normal().string();
}

int Capture::PickMode(std::string& error) {
  if (!o_.stills.empty()) {
    mode_ = Mode::kStills;
    output_ = OutputOr("stills");
    return 1;
  }
  ffmpeg_ = FindProgram(o_.ffmpeg);
  if (o_.format == OutputFormat::kMp4 && ffmpeg_.empty()) {
    error = "\"" + o_.ffmpeg + "\" not found: install ffmpeg, or use --format png";
    return 0;
  }
  mode_ = o_.format == OutputFormat::kPng || ffmpeg_.empty() ? Mode::kPng : Mode::kMp4;
  if (mode_ == Mode::kMp4) {
    output_ = OutputOr("tessarin.mp4");
  } else {
    output_ = OutputOr("tessarin");
    if (EndsWith(output_, ".mp4")) output_.resize(output_.size() - 4);
    if (o_.format == OutputFormat::kAuto) {
      std::fprintf(stderr, "capture: \"%s\" not found: writing PNG frames and a WAV into %s/\n",
                   o_.ffmpeg.c_str(), output_.c_str());
    }
  }
  return 1;
}

int Capture::PrepareOutputs(std::string& error) {
  switch (mode_) {
    case Mode::kMp4:
      if (PathExists(output_ + "/.")) {
        error = "\"" + output_ + "\" is a folder";
        return 0;
      }
      partial_ = Temporary(output_ + kPartial);
      videoPartial_ = Temporary(output_ + ".video" + kPartial);
      audioPartial_ = Temporary(output_ + ".audio" + kPartial);
      if (!wav_.Open(audioPartial_, o_.rate, error)) return 0;
      if (!video_.Open(ffmpeg_, videoPartial_, kFrameWidth * o_.scale, kFrameHeight * o_.scale,
                       o_.fps, o_.crf, error)) {
        return 0;
      }
      break;
    case Mode::kPng:
      if (PathExists(output_)) {
        error = "\"" + output_ + "\" already exists; remove it or pick another --output";
        return 0;
      }
      partial_ = output_ + kPartial;
      RemoveTree(partial_);  // left over from an interrupted run
      Temporary(partial_);
      if (!MakeDirectory(partial_, error)) return 0;
      if (!wav_.Open(partial_ + "/audio.wav", o_.rate, error)) return 0;
      break;
    case Mode::kStills:
      if (!MakeDirectory(output_, error)) return 0;
      break;
  }
  if (!o_.logPath.empty()) {
    logPartial_ = Temporary(o_.logPath + kPartial);
    if (!WriteTextFile(logPartial_, std::string(), error)) return 0;
  }
  if (o_.scale > 1) scaled_.resize(size_t(kFramePixels) * o_.scale * o_.scale);
  return 1;
}

const uint32_t* Capture::Scaled(const uint32_t* pixels) {
  if (o_.scale == 1) return pixels;
  ScaleFrame(pixels, o_.scale, scaled_.data());
  return scaled_.data();
}

int Capture::WriteFrame(const HeadlessDemo& demo, const uint32_t* pixels, std::string& error) {
  const int frame = demo.Frame() - 1;
  if (written_ == 0) firstPos_ = demo.Position();
  lastPos_ = demo.Position();
  if (mode_ == Mode::kMp4) {
    if (!video_.Write(Scaled(pixels), error)) return 0;
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
    const std::string path = partial_ + name;
    if (!WritePng(path.c_str(), Scaled(pixels), kFrameWidth * o_.scale,
                  kFrameHeight * o_.scale)) {
      error = "cannot write \"" + path + "\"";
      return 0;
    }
  }
  if (!wav_.Write(demo.Audio(), demo.AudioFrames(), error)) return 0;
  ++written_;
  return 1;
}

int Capture::WriteStills(int frame, const uint32_t* pixels, std::string& error) {
  for (; nextStill_ < stills_.size() && stills_[nextStill_].first == frame; ++nextStill_) {
    MusicPos pos = stills_[nextStill_].second;
    char name[48];
    std::snprintf(name, sizeof name, "/still_%02d_%02d.png", pos.order, pos.row);
    const std::string path = output_ + name;
    const std::string temporary = Temporary(path + kPartial);
    if (!WritePng(temporary.c_str(), Scaled(pixels), kFrameWidth * o_.scale,
                  kFrameHeight * o_.scale)) {
      error = "cannot write \"" + temporary + "\"";
      return 0;
    }
    if (!RenameInto(temporary, path, error)) return 0;
    ++written_;
  }
  return 1;
}

int Capture::FinishOutputs(std::string& error) {
  if (mode_ != Mode::kStills && !wav_.Close(error)) return 0;
  if (mode_ == Mode::kMp4) {
    if (!video_.Close(error)) return 0;
    const std::vector<std::string> mux = {
        "-hide_banner", "-loglevel", "error", "-y", "-i", videoPartial_, "-i", audioPartial_,
        "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", "-f", "mp4", partial_};
    if (!RunProgram(ffmpeg_, mux, error)) return 0;
  }
  if (mode_ != Mode::kStills && !RenameInto(partial_, output_, error)) return 0;
  if (mode_ == Mode::kMp4) {
    RemoveTree(videoPartial_);
    RemoveTree(audioPartial_);
  }
  if (!logPartial_.empty()) {
    char header[128];
    if (mode_ == Mode::kStills) {
      std::snprintf(header, sizeof header, "# %d fps; frames 0-%d run\n", o_.fps,
                    stills_.back().first);
    } else {
      std::snprintf(header, sizeof header,
                    "# %d fps; frames %d-%d captured (the first is the output's frame 0)\n",
                    o_.fps, range_.first, range_.first + written_ - 1);
    }
    if (!WriteTextFile(logPartial_, header + sheet_.Text(), error)) return 0;
    if (!RenameInto(logPartial_, o_.logPath, error)) return 0;
  }
  return 1;
}

int Capture::Run() {
  std::string error;
  if (!PickMode(error)) return Fail(error);
  if (!BuildSongMap(o_.songPath.c_str(), o_.rate, o_.fps, map_, error)) return Fail(error);

  int end = 0;  // frames to run
  if (mode_ == Mode::kStills) {
    std::vector<int> frames;
    if (!ResolveStills(map_, o_.stills, frames, error)) return Fail(error);
    for (size_t i = 0; i < frames.size(); ++i) stills_.emplace_back(frames[i], o_.stills[i]);
    std::stable_sort(stills_.begin(), stills_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    end = stills_.back().first + 1;
  } else {
    if (!ResolveRange(map_, RequestedRange(o_), range_, error)) return Fail(error);
    end = range_.end;
  }
  if (!PrepareOutputs(error)) return Fail(error);

  HeadlessDemo demo(o_.fps, o_.rate);
  if (!demo.Start(o_.songPath.c_str(), o_.logPath.empty() ? nullptr : &sheet_, error)) return Fail(error);
  Progress progress(end, !o_.quiet, isatty(STDERR_FILENO) == 1);
  while (demo.Running() && demo.Frame() < end && !gStop) {
    demo.Step();
    const int frame = demo.Frame() - 1;
    const uint32_t* pixels = demo.Pixels();
    const bool ok = mode_ == Mode::kStills
                        ? WriteStills(frame, pixels, error)
                        : frame < range_.first || WriteFrame(demo, pixels, error);
    if (!ok) {
      progress.Finish(demo.Frame());
      return gStop ? 130 : Fail(error);
    }
    progress.Update(demo.Frame());
  }
  const int run = demo.Frame();
  // The range ran to the song's last frame and the demo was still going.
  const bool songEnded = mode_ != Mode::kStills && demo.Running() && !gStop &&
                         run == map_.Frames() && range_.end == map_.Frames();
  demo.Finish();
  progress.Finish(run);
  if (gStop) {
    std::fprintf(stderr, "capture: interrupted; the partial output was removed\n");
    return 130;
  }
  if (demo.Message()) {
    return Fail(std::string("the demo stopped at frame ") + std::to_string(run - 1) + ": " +
                demo.Message());
  }
  if (mode_ == Mode::kStills && nextStill_ < stills_.size()) {
    return Fail("the demo ended at frame " + std::to_string(run - 1) + ", before the still at " +
                FormatMusicPos(stills_[nextStill_].second));
  }
  if (mode_ != Mode::kStills && written_ == 0) {
    return Fail("the demo ended at frame " + std::to_string(run - 1) +
                ", before the range begins");
  }
  if (!FinishOutputs(error)) return Fail(error);
  temporaries_.clear();  // everything is in place

  const double seconds = progress.Seconds();
  if (mode_ == Mode::kStills) {
    std::fprintf(stderr, "capture: %d still%s into %s/ (%d frames run in %.1f s)\n", written_,
                 written_ == 1 ? "" : "s", output_.c_str(), run, seconds);
  } else {
    const double length = double(written_) / o_.fps;
    std::fprintf(stderr,
                 "capture: %s written: frames %d-%d (%s to %s), %d x %d, %s at %d fps, "
                 "%d Hz stereo\n",
                 output_.c_str(), range_.first, range_.first + written_ - 1,
                 FormatMusicPos(firstPos_).c_str(), FormatMusicPos(lastPos_).c_str(),
                 kFrameWidth * o_.scale, kFrameHeight * o_.scale, Progress::Clock(length).c_str(),
                 o_.fps, o_.rate);
    if (range_.first + written_ < range_.end) {
      std::fprintf(stderr, "capture: the demo ended at frame %d\n", run - 1);
    }
    std::fprintf(stderr, "capture: %d frames run in %.1f s (%.0f fps, %.1fx real time)\n", run,
                 seconds, seconds > 0 ? run / seconds : 0.0,
                 seconds > 0 ? run / (seconds * o_.fps) : 0.0);
  }
  if (!o_.logPath.empty()) std::fprintf(stderr, "capture: sync sheet %s\n", o_.logPath.c_str());
  if (songEnded) {
    std::fprintf(stderr,
                 "capture: the song ended at %s before the demo's end, after %d frames; "
                 "the output holds all of them\n",
                 FormatMusicPos(map_.positions.back()).c_str(), run);
    return 3;
  }
  return 0;
}

}  // namespace

void RequestCaptureStop() { gStop = 1; }

int RunCapture(const CaptureOptions& options) {
  Capture capture(options);
  return capture.Run();
}
