// The capture: check the outputs and make their temporaries, resolve the range against the
// song, run the demo headless frame by frame, write what falls in the range, then finish
// the files and rename them into place.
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
#include "scenes/scene.h"
#include "tools/capture/media_writers.h"
#include "tools/capture/progress.h"
#include "tools/capture/sync_sheet.h"

namespace {

// Set by RequestCaptureStop and polled by Run between frames; the encoder is given its address
// too. volatile sig_atomic_t is a type that C++ lets a signal handler write. Nothing here sets it
// back to 0, so a stop request holds for later captures in the same process as well.
volatile std::sig_atomic_t gStop = 0;

// Exit statuses (capture_run.h).
constexpr int kFailed = 1, kBadOptions = 2, kInterrupted = 130;

// Below this, a failed write is put down to a full disk.
constexpr int64_t kNearlyFull = int64_t{4} << 20;

// The size test comes first because the subtraction would wrap around for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// One capture, run once, since the counters are not reset. partial_, logPartial_ and stillPartial_
// name temporaries not yet in place, and each is cleared right after its rename, so
// RemoveUnfinished can delete whatever is non-empty. Fail, Interrupted and the destructor all go
// through it, which covers each way out of Run.
class Capture {
 public:
  explicit Capture(const CaptureOptions& options) : o_(options) {}
  ~Capture() { RemoveUnfinished(); }

  int Run();

 private:
  enum class Mode { kMp4, kPng, kStills };

  int Fail(const std::string& error, int status = kFailed) {
    std::fprintf(stderr, "capture: %s\n", error.c_str());
    RemoveUnfinished();
    return status;
  }
  int Interrupted();
  int PickMode(std::string& error);
  std::string OutputOr(const char* name) const;
  int PrepareOutputs(std::string& error);
  int ResolveFrames(std::string& error);
  int OpenWriters(std::string& error);
  int WriteFrame(const HeadlessDemo& demo, const uint32_t* pixels, std::string& error);
  int WriteStills(int frame, const uint32_t* pixels, std::string& error);
  int FinishOutputs(std::string& error);
  const uint32_t* Scaled(const uint32_t* pixels);
  std::string WithDiskNote(const std::string& error, const std::string& folder) const;
  // Removes every temporary still there, and a stills folder made for nothing; returns what
  // was removed, for the message.
  std::string RemoveUnfinished();

  // Held by reference, so the options must outlive the object.
  const CaptureOptions& o_;
  Mode mode_ = Mode::kPng;
  std::string ffmpeg_;  // the program, for MP4
  std::string output_;
  std::string partial_;  // the MP4 or the PNG folder, until it is renamed into place
  std::string logPath_, logPartial_;  // the sync sheet (a link resolved) and its temporary
  std::string stillPartial_;  // the still being written
  bool madeStillsFolder_ = false;

  SongMap map_;
  FrameRange range_;
  int end_ = 0;       // frames to run
  int expected_ = 0;  // frames the demo will run, for the progress display
  std::vector<std::pair<int, MusicPos>> stills_;  // frame, requested position; by frame
  // Index of the first still not yet written; the entries before it are finished files.
  size_t nextStill_ = 0;

  EncodeSettings encode_;
  std::vector<uint32_t> scaled_;
  WavWriter wav_;
  FfmpegEncoder encoder_;
  SyncSheet sheet_;
  int written_ = 0;
  MusicPos firstPos_, lastPos_;
};

// The output given, else `name` in the caller's folder.
std::string Capture::OutputOr(const char* name) const {
  // outputFolder applies to the default names alone; a given path is used as it stands.
  if (!o_.output.empty()) return o_.output;
  if (o_.outputFolder.empty()) return name;
  return (std::filesystem::path(o_.outputFolder) / name).lexically_normal().string();
}

std::string Capture::WithDiskNote(const std::string& error, const std::string& folder) const {
  if (error.find("disk is full") != std::string::npos) return error;
  // A negative result is treated as unknown and does not count as full. Less than 4 MiB free does
  // count, and so does the system's own "No space left" text, whatever the free space reads.
  const int64_t free = FreeBytes(folder);
  if ((free >= 0 && free < kNearlyFull) || error.find("No space left") != std::string::npos) {
    return "the disk holding \"" + folder + "\" is full (" + error + ")";
  }
  return error;
}

int Capture::PickMode(std::string& error) {
  if (!o_.stills.empty()) {
    mode_ = Mode::kStills;
    output_ = OutputOr("stills");
    return 1;
  }
  // Stills have returned above, so they need no ffmpeg. An empty ffmpeg_ gets past the next test
  // only with auto or png, and both then lead to PNG frames.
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
    // The output is a folder in this mode, so "clip.mp4" becomes "clip".
    if (EndsWith(output_, ".mp4")) output_.resize(output_.size() - 4);
    if (o_.format == OutputFormat::kAuto) {
      std::fprintf(stderr, "capture: \"%s\" not found: writing PNG frames and a WAV into %s/\n",
                   o_.ffmpeg.c_str(), output_.c_str());
    }
  }
  return 1;
}

// Every output is checked and its temporary made before the song is rendered, so a path
// that cannot be written costs nothing. Returns 0 (all ready) or an exit status.
int Capture::PrepareOutputs(std::string& error) {
  // A path that fails its check gives status 2, a temporary or folder that cannot be made gives 1.
  // A late failure can leave earlier temporaries behind; their names are already in the members,
  // so Fail removes them.
  const bool folder = mode_ != Mode::kMp4;
  if (!CheckOutputPath(output_, folder, mode_ == Mode::kStills, "--output", error)) {
    return kBadOptions;
  }
  logPath_ = o_.logPath;
  if (!logPath_.empty() && !CheckOutputPath(logPath_, false, false, "--log", error)) {
    return kBadOptions;
  }
  if (mode_ == Mode::kStills) {
    // In a folder that exists, each still's own name must be free for a file.
    for (MusicPos pos : o_.stills) {
      // A folder that is yet to be made holds no names to clash with.
      if (KindOf(output_) != PathKind::kFolder) break;
      char name[48];
      // The pattern must stay equal to the one in WriteStills, or this would check other names
      // than those written. Order 5, row 0 gives "/still_05_00.png".
      std::snprintf(name, sizeof name, "/still_%02d_%02d.png", pos.order, pos.row);
      std::string path = output_ + name;
      if (!CheckOutputPath(path, false, false, "--stills", error)) return kBadOptions;
    }
    if (!MakeOutputFolder(output_, madeStillsFolder_, error)) return kFailed;
  } else if (mode_ == Mode::kMp4) {
    if (!MakeTemporaryFile(output_, partial_, error)) return kFailed;
  } else {
    if (!MakeTemporaryFolder(output_, partial_, error)) return kFailed;
  }
  if (!logPath_.empty() && !MakeTemporaryFile(logPath_, logPartial_, error)) return kFailed;
  return 0;
}

int Capture::ResolveFrames(std::string& error) {
  const char* kinds[] = {"--from", "--to"};
  const bool given[] = {o_.hasFrom, o_.hasTo};
  const MusicPos positions[] = {o_.from, o_.to};
  for (int i = 0; i < 2; ++i) {
    if (given[i] && !CheckPosition(map_, kinds[i], positions[i], error)) return kBadOptions;
  }
  for (MusicPos pos : o_.stills) {
    if (!CheckPosition(map_, "--stills", pos, error)) return kBadOptions;
  }

  if (mode_ == Mode::kStills) {
    std::vector<int> frames;
    if (!ResolveStills(map_, o_.stills, frames, error)) return kFailed;
    for (size_t i = 0; i < frames.size(); ++i) stills_.emplace_back(frames[i], o_.stills[i]);
    // The demo runs forward and WriteStills looks only at the next entry, so the stills must be in
    // frame order, whatever order they were given in. Pairing comes before sorting to keep each
    // position with its frame.
    std::stable_sort(stills_.begin(), stills_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // end_ is exclusive: a last still in frame 240 needs 241 frames run.
    end_ = stills_.back().first + 1;
    expected_ = end_;
    return 0;
  }
  if (!ResolveRange(map_, RequestedRange(o_), range_, error)) return kFailed;
  end_ = range_.end;
  // The last scene ends the demo in the frame after the first one at its end position.
  const int demoEnd = FirstFrameAt(map_, {kDemoEndOrder, kDemoEndRow});
  // With demoEnd 1000 the demo ends in frame 1001, so frames 0 to 1001 run, 1002 in all. A
  // negative demoEnd means that no frame reaches the end position. This number feeds the progress
  // display; the loop in Run stops by end_.
  expected_ = demoEnd >= 0 ? std::min(end_, demoEnd + 2) : end_;
  return 0;
}

int Capture::OpenWriters(std::string& error) {
  if (mode_ == Mode::kMp4) {
    encode_ = EncodeSettingsFor(o_);
    return encoder_.Open(ffmpeg_, partial_, encode_, &gStop, error);
  }
  if (mode_ == Mode::kPng && !wav_.Open(partial_ + "/audio.wav", o_.rate, error)) return 0;
  // The cast makes the whole product a size_t. A 320 x 240 frame at scale 3 needs 76800 x 9 =
  // 691200 pixels.
  if (o_.scale > 1) scaled_.resize(size_t(kFramePixels) * o_.scale * o_.scale);
  return 1;
}

const uint32_t* Capture::Scaled(const uint32_t* pixels) {
  // At scale 1 the buffer was never allocated, so the demo's own pixels are passed through. At
  // other scales the next call overwrites the result.
  if (o_.scale == 1) return pixels;
  ScaleFrame(pixels, o_.scale, scaled_.data());
  return scaled_.data();
}

int Capture::WriteFrame(const HeadlessDemo& demo, const uint32_t* pixels, std::string& error) {
  // Frame() counts the frames already run, so the one just drawn is one less. The PNG names use
  // this number, not the place in the output: a range from frame 600 starts with frame_000600.png.
  const int frame = demo.Frame() - 1;
  if (written_ == 0) firstPos_ = demo.Position();
  lastPos_ = demo.Position();
  if (mode_ == Mode::kMp4) {
    // The pipe carries the frame as drawn; ffmpeg scales it.
    if (!encoder_.Write(pixels, demo.Audio(), demo.AudioFrames(), error)) return 0;
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
    const std::string path = partial_ + name;
    if (!WritePng(path.c_str(), Scaled(pixels), kFrameWidth * o_.scale,
                  kFrameHeight * o_.scale)) {
      error = "cannot write \"" + path + "\"";
      return 0;
    }
    if (!wav_.Write(demo.Audio(), demo.AudioFrames(), error)) return 0;
  }
  // Counted once picture and sound are both written; the frame ranges in the summary and the sync
  // sheet are worked out from it.
  ++written_;
  return 1;
}

int Capture::WriteStills(int frame, const uint32_t* pixels, std::string& error) {
  // Loops because several positions can fall in one frame: with stills at frames 10, 10 and 25,
  // frame 10 writes two and leaves nextStill_ at 2 until frame 25. A frame without a still writes
  // nothing and succeeds.
  for (; nextStill_ < stills_.size() && stills_[nextStill_].first == frame; ++nextStill_) {
    MusicPos pos = stills_[nextStill_].second;
    char name[48];
    std::snprintf(name, sizeof name, "/still_%02d_%02d.png", pos.order, pos.row);
    const std::string path = output_ + name;
    if (!MakeTemporaryFile(path, stillPartial_, error)) return 0;
    if (!WritePng(stillPartial_.c_str(), Scaled(pixels), kFrameWidth * o_.scale,
                  kFrameHeight * o_.scale)) {
      error = "cannot write \"" + stillPartial_ + "\"";
      return 0;
    }
    // Each still is put in place on its own, so the finished ones stay when a later one fails or
    // the run is interrupted.
    if (!RenameFileInto(stillPartial_, path, error)) return 0;
    stillPartial_.clear();
    ++written_;
  }
  return 1;
}

int Capture::FinishOutputs(std::string& error) {
  if (mode_ == Mode::kPng) {
    // The WAV lies inside the folder, so it is closed before the folder is renamed.
    if (!wav_.Close(error)) return 0;
    if (!RenameFolderInto(partial_, output_, error)) return 0;
    partial_.clear();
  } else if (mode_ == Mode::kMp4) {
    if (!encoder_.Close(error)) return 0;
    std::error_code ec;
    // On an error file_size returns the largest uintmax_t, not 0, so ec has to be tested as well.
    if (std::filesystem::file_size(partial_, ec) == 0 || ec) {
      error = ffmpeg_ + " ended well but wrote nothing into \"" + partial_ + "\"";
      return 0;
    }
    if (!RenameFileInto(partial_, output_, error)) return 0;
    partial_.clear();
  }
  // The sheet comes last: if it fails, the main output is already in place with partial_ cleared,
  // and the cleanup takes away the sheet's temporary but not the output.
  if (!logPartial_.empty()) {
    char header[128];
    if (mode_ == Mode::kStills) {
      std::snprintf(header, sizeof header, "# %d fps; frames 0-%d run\n", o_.fps,
                    stills_.back().first);
    } else {
      // The last frame comes from written_, not range_.end, because the demo may end inside the
      // range: first frame 600 with 300 written gives "frames 600-899".
      std::snprintf(header, sizeof header,
                    "# %d fps; frames %d-%d captured (the first is the output's frame 0)\n",
                    o_.fps, range_.first, range_.first + written_ - 1);
    }
    if (!WriteTextFile(logPartial_, header + sheet_.Text(), error)) return 0;
    if (!RenameFileInto(logPartial_, logPath_, error)) return 0;
    logPartial_.clear();
  }
  return 1;
}

// Can run more than once: each name is cleared after its removal, so after Fail the destructor's
// call finds nothing left to delete.
std::string Capture::RemoveUnfinished() {
  encoder_.Abort();  // the encoder first: it holds a temporary open
  std::vector<std::string> removed;
  if (!partial_.empty()) {
    RemoveTree(partial_);
    removed.push_back(mode_ == Mode::kPng ? "the unfinished folder \"" + partial_ + "\" (" +
                                                Plural(written_, "frame") + ")"
                                          : "the unfinished \"" + partial_ + "\"");
    partial_.clear();
  }
  if (!stillPartial_.empty()) {
    RemoveTree(stillPartial_);
    removed.push_back("the unfinished still \"" + stillPartial_ + "\"");
    stillPartial_.clear();
  }
  if (!logPartial_.empty()) {
    RemoveTree(logPartial_);
    removed.push_back("the unfinished sync sheet \"" + logPartial_ + "\"");
    logPartial_.clear();
  }
  // rmdir removes only an empty folder, so one that holds other files by now stays.
  // madeStillsFolder_ keeps this away from a folder that was there before the run.
  if (madeStillsFolder_ && written_ == 0 && rmdir(output_.c_str()) == 0) {
    removed.push_back("the empty folder \"" + output_ + "\" made for the stills");
  }
  madeStillsFolder_ = false;
  std::string text;
  for (size_t i = 0; i < removed.size(); ++i) {
    // Joins the entries as a sentence: "a", "a and b", or "a, b and c".
    text += (i == 0 ? "" : i + 1 == removed.size() ? " and " : ", ") + removed[i];
  }
  return text;
}

int Capture::Interrupted() {
  // The removal comes first because the message tells what was removed. Stills already renamed
  // into place are kept and counted instead.
  const std::string removed = RemoveUnfinished();
  std::vector<std::string> parts;
  if (!removed.empty()) parts.push_back("removed " + removed);
  if (mode_ == Mode::kStills && written_ > 0) {
    parts.push_back(Plural(written_, "still") + " of " + std::to_string(stills_.size()) +
                    " written into \"" + output_ + "\" stay");
  }
  if (parts.empty()) parts.push_back("nothing was written");
  std::string text = "capture: interrupted";
  for (const std::string& part : parts) text += "; " + part;
  std::fprintf(stderr, "%s\n", text.c_str());
  return kInterrupted;
}

int Capture::Run() {
  std::string error;
  if (!PickMode(error)) return Fail(error);
  if (const int status = PrepareOutputs(error)) return Fail(error, status);
  if (!BuildSongMap(o_.songPath.c_str(), o_.rate, o_.fps, map_, error)) return Fail(error);
  // First look at the flag, once the song map is built. Temporaries exist by now, so the way out
  // is through Interrupted.
  if (gStop) return Interrupted();
  if (const int status = ResolveFrames(error)) return Fail(error, status);
  if (!OpenWriters(error)) return Fail(WithDiskNote(error, ParentOf(output_)));

  HeadlessDemo demo(o_.fps, o_.rate);
  if (!demo.Start(o_.songPath.c_str(), o_.logPath.empty() ? nullptr : &sheet_, error)) {
    return Fail(error);
  }
  Progress progress(expected_, !o_.quiet, isatty(STDERR_FILENO) == 1);
  const std::string folder = mode_ == Mode::kStills ? output_ : ParentOf(output_);
  // The frames before a --from are run as well, since the demo is stepped up to the range rather
  // than started in it; they are just not written.
  while (demo.Running() && demo.Frame() < end_ && !gStop) {
    demo.Step();
    const int frame = demo.Frame() - 1;
    const uint32_t* pixels = demo.Pixels();
    // For a frame before the range the || gives true without calling WriteFrame, so skipping
    // counts as success.
    const bool ok = mode_ == Mode::kStills
                        ? WriteStills(frame, pixels, error)
                        : frame < range_.first || WriteFrame(demo, pixels, error);
    if (!ok) {
      progress.Finish(demo.Frame());
      // A write can also fail after a stop request, so the flag decides which message is given.
      // WithDiskNote is evaluated before Fail runs, so the free space is measured while the
      // temporaries still take it up.
      return gStop ? Interrupted() : Fail(WithDiskNote(error, folder));
    }
    progress.Update(demo.Frame());
  }
  const int run = demo.Frame();
  // The range ran to the song's last frame and the demo was still going.
  const bool songEnded = mode_ != Mode::kStills && demo.Running() && !gStop &&
                         run == map_.Frames() && range_.end == map_.Frames();
  // Called after songEnded is worked out, because that asks Running() about the demo as the loop
  // left it.
  demo.Finish();
  progress.Finish(run);
  if (gStop) return Interrupted();
  if (demo.Message()) {
    return Fail(std::string("the demo stopped at frame ") + std::to_string(run - 1) + ": " +
                demo.Message());
  }
  // The stills reached so far stay in the folder; only the missing ones make this a failure.
  if (mode_ == Mode::kStills && nextStill_ < stills_.size()) {
    return Fail("the demo ended at frame " + std::to_string(run - 1) + ", before the still at " +
                FormatMusicPos(stills_[nextStill_].second));
  }
  // Must come before FinishOutputs, which could otherwise rename an output without a single frame
  // into place.
  if (mode_ != Mode::kStills && written_ == 0) {
    return Fail("the demo ended at frame " + std::to_string(run - 1) +
                ", before the range begins");
  }
  // Taken before the outputs are finished, so seconds - drawn below is the time spent closing and
  // renaming them.
  const double drawn = progress.Seconds();
  if (!FinishOutputs(error)) {
    return gStop ? Interrupted() : Fail(WithDiskNote(error, folder));
  }
  madeStillsFolder_ = false;  // everything is in place

  const double seconds = progress.Seconds();
  if (mode_ == Mode::kStills) {
    std::fprintf(stderr, "capture: %d still%s into %s/ (%d frames run in %.1f s)\n", written_,
                 written_ == 1 ? "" : "s", output_.c_str(), run, seconds);
  } else {
    const double length = double(written_) / o_.fps;
    const int width = mode_ == Mode::kMp4 ? PictureWidth(encode_) : kFrameWidth * o_.scale;
    const int height = mode_ == Mode::kMp4 ? PictureHeight(encode_) : kFrameHeight * o_.scale;
    std::fprintf(stderr,
                 "capture: %s written: frames %d-%d (%s to %s), %d x %d, %s at %d fps, "
                 "%d Hz stereo\n",
                 output_.c_str(), range_.first, range_.first + written_ - 1,
                 FormatMusicPos(firstPos_).c_str(), FormatMusicPos(lastPos_).c_str(), width,
                 height, Progress::Clock(length).c_str(), o_.fps, o_.rate);
    // True when the demo ended by itself inside the range. The shorter output is kept and the
    // status is still 0.
    if (range_.first + written_ < range_.end) {
      std::fprintf(stderr, "capture: the demo ended at frame %d\n", run - 1);
    }
    // 6000 frames in 50 s at 60 fps print as 120 fps and 2.0x real time. The tests avoid a
    // division by zero.
    std::fprintf(stderr, "capture: %d frames run in %.1f s (%.0f fps, %.1fx real time)\n", run,
                 seconds, seconds > 0 ? run / seconds : 0.0,
                 seconds > 0 ? run / (seconds * o_.fps) : 0.0);
    if (mode_ == Mode::kMp4) {
      std::fprintf(stderr,
                   "capture: x264 %s at CRF %d; ffmpeg used %.1f s of CPU time; frames waited "
                   "%.1f s for room in the full pipe, and %.1f s for ffmpeg to finish\n",
                   encode_.preset.c_str(), encode_.crf, encoder_.ChildCpuSeconds(),
                   encoder_.WaitedSeconds(), seconds - drawn);
    }
  }
  if (!logPath_.empty()) std::fprintf(stderr, "capture: sync sheet %s\n", logPath_.c_str());
  // Not a failure: the files are already in place, and status 3 only tells the caller that the
  // song was shorter than the demo.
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

// An upload ignores o.scale: 9 x 240 = 2160 fills the height, and 9 x 320 = 2880 leaves 960 of the
// 3840 columns black. Otherwise the canvas and the audio bit rate keep the defaults of
// EncodeSettings. The frame rate needs no case here, since ParseCaptureOptions has already set it
// to 60 for an upload.
EncodeSettings EncodeSettingsFor(const CaptureOptions& o) {
  EncodeSettings s;
  s.fps = o.fps;
  s.rate = o.rate;
  s.crf = o.crf;
  s.preset = o.preset;
  if (o.upload) {
    s.scale = kUploadScale;
    s.canvasWidth = kUploadWidth;
    s.canvasHeight = kUploadHeight;
    s.audioKbps = kUploadAudioKbps;
  } else {
    s.scale = o.scale;
  }
  return s;
}

// Does nothing but store the flag, so a signal handler can call it; the cleanup is left to Run.
void RequestCaptureStop() { gStop = 1; }

// The object lives for this call alone, so its destructor has removed any leftovers before the
// caller gets the status.
int RunCapture(const CaptureOptions& options) {
  Capture capture(options);
  return capture.Run();
}
