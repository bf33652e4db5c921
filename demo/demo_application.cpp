// DemoApplication: the hooks and the frame loop around the sequencer.
#include "demo/demo_application.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "demo/lockstep.h"
#include "engine3d/math3d.h"
#include "engine3d/mesh.h"
#include "framework/asset_catalogue.h"
#include "framework/bitmap.h"
#include "framework/file_bytes.h"
#include "framework/frame_clock.h"
#include "framework/message_box.h"
#include "framework/presenters.h"

void FrameLog::Add(double ms, int ticks, int order, int row) {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  // The room is made before the store, so count_ is below kBatch when it indexes kept_. This path
  // writes without flushing the file.
  if (count_ == kBatch) WriteKept();
  kept_[count_++] = Record{ms, ticks, order, row};
  // Once the kept lines span a second they go out, so a reader following the file (or a run
  // that is killed) is at most about a second behind.
  if (ms - kept_[0].ms >= kWriteSpanMs) {
    // With a first kept record at 5000 ms, one at 6000 ms triggers the write. The count then
    // returns to 0, so the next record starts a new span.
    WriteKept();
    if (file_ != nullptr) fflush(file_);
  }
}

void FrameLog::WriteKept() {
  // After Close there is no file, but Add may still be called. Dropping the records resets the
  // count and keeps the array from filling up.
  if (file_ == nullptr) {
    count_ = 0;
    return;
  }
  // Allows 40 bytes a record on average, 40960 in all, on the stack; a line such as "16.667 1
  // 00:05" takes 15 with its newline.
  char text[kBatch * 40];
  size_t used = 0;
  for (int i = 0; i < count_; ++i) {
    const Record& r = kept_[i];
    const int n = snprintf(text + used, sizeof text - used, "%.3f %d %02d:%02d\n", r.ms, r.ticks,
                           r.order, r.row);
    // snprintf returns the length it wanted, not what it stored. A line that did not fit leaves
    // `used` alone, so it is never written in part.
    if (n > 0 && used + static_cast<size_t>(n) < sizeof text) used += static_cast<size_t>(n);
  }
  fwrite(text, 1, used, file_);
  count_ = 0;
}

void FrameLog::Flush() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  WriteKept();
  if (file_ != nullptr) fflush(file_);
}

int FrameLog::FlushWithin(int milliseconds) {
  // Waits for the lock no longer than the given time, which is why the mutex is a timed one. A
  // caller that gets 0 has changed nothing.
  std::unique_lock<std::timed_mutex> lock(mutex_, std::chrono::milliseconds(milliseconds));
  if (!lock.owns_lock()) return 0;
  WriteKept();
  if (file_ != nullptr) fflush(file_);
  return 1;
}

void FrameLog::Close() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  WriteKept();
  if (file_ != nullptr) fclose(file_);
  // Makes a second Close harmless, such as the destructor's after an explicit call: WriteKept then
  // only resets the count and fclose is skipped.
  file_ = nullptr;
}

int ReportUnreadableAssets(FILE* to, const char* program) {
  int bad = 0;
  for (int i = 0; i < kAssetPictureCount; ++i) {
    const AssetPicture picture = static_cast<AssetPicture>(i);
    const std::string path = PicturePath(picture);
    std::string problem = FileProblem(path.c_str());
    // Loading is tried only once FileProblem has found nothing, so the first reason found is the
    // one reported. The picture goes into a temporary that is dropped after the check.
    if (problem.empty()) {
      Bitmap bitmap;
      if (!LoadPicture(bitmap, picture)) {
        problem = "not a " + std::to_string(kPictureAssets[i].width) + " x " +
                  std::to_string(kPictureAssets[i].height) + " BMP picture";
      }
    }
    if (problem.empty()) continue;
    fprintf(to, "%s: %s: %s; it shows as black\n", program, path.c_str(), problem.c_str());
    ++bad;
  }
  for (int i = 0; i < kAssetModelCount; ++i) {
    const std::string path = ModelPath(static_cast<AssetModel>(i));
    std::string problem = FileProblem(path.c_str());
    if (problem.empty()) {
      Mesh mesh;
      if (!mesh.ReadMeshFile(path.c_str())) {
        problem = "cannot be read";
      } else if (mesh.objectCount == 0) {
        problem = "holds no 3DS object";
      }
    }
    if (problem.empty()) continue;
    fprintf(to, "%s: %s: %s; the model is left out\n", program, path.c_str(), problem.c_str());
    ++bad;
  }
  return bad;
}

std::string SongProblem(MusicPlayer& music, const std::string& path) {
  std::string problem = FileProblem(path.c_str());
  // The song is loaded into the caller's player, not a scratch one; Start loads again only if that
  // player reports no song.
  if (problem.empty() && !music.Load(path.c_str())) problem = "not a module that can be played";
  if (problem.empty()) return problem;
  return "cannot play the song \"" + path + "\": " + problem;
}

DemoApplication::DemoApplication() { showMessage = ShowOwnedMessage; }

DemoApplication::~DemoApplication() = default;

int DemoApplication::Configure() {
  if (presetScreenMode >= 0) {
    configDialog.screenMode = presetScreenMode;
    // Without a preset, the rate the dialog would have offered first.
    configDialog.mixingRate = presetMixingRate
                                  ? presetMixingRate
                                  : ConfigDialog::kRates[ConfigDialogControls{}.rateEntry];
  } else {
    // The dialog opens on the preset rate; what it ends with is played.
    configDialog.initialRate = presetMixingRate;
    // A dialog that returns 0 ends the configuration before the surface is touched.
    if (!configDialog.Show(nullptr)) return 0;
  }
  surface.fullscreen = configDialog.screenMode;
  return 1;
}

int DemoApplication::OpenDisplay() {
  surface.SetPresenters(MakeWindowPresenter(), MakeFullscreenPresenter());
  // The trig tables are built only once the surface is open; a failure reports the mode that was
  // tried and returns 0.
  if (surface.Open(window)) {
    BuildTrigTables();
    return 1;
  }
  char text[64];
  if (configDialog.screenMode) {
    snprintf(text, sizeof text, "DirectDraw : %dx%dx%dbpp failed.", 320, 240, 32);
  } else {
    snprintf(text, sizeof text, "GDI : %dx%dx%dbpp failed.", 320, 240, 32);
  }
  ShowErrorText(text);
  return 0;
}

void DemoApplication::OnKeyDown(uint32_t code, uint32_t /*data*/) {
  // Only clears the flag. Run and RunUpTo test it between frames, so a frame under way is
  // completed and Finish still runs.
  if (code == 27) running = 0;
}

void DemoApplication::Run() {
  Start();
  while (running) Frame();
  Finish();
}

void DemoApplication::Start() {
  if (!musicSource) {
    // With mute the test stops at its first half, so Init is never called and no device is opened.
    if (mute || !music.Init(configDialog.mixingRate)) {
      if (!mute) {
        fprintf(stderr, "%s: no sound device could be opened; the demo plays on in silence\n",
                program_invocation_short_name);
      }
      music.InitSilent(configDialog.mixingRate, !mute);  // a device may come later
      // Records that the silence was already announced, so Frame does not print a second line for
      // the same state.
      silentReported_ = !mute;
    }
    if (!music.HasSong()) music.Load(songPath.c_str());
  }
  position = musicSource ? musicSource : &playerPosition;
  messageOwner = window;
  StartSequence();
  if (!musicSource) {
    // The sequence must have started, since RunUpTo draws its frames. Playback begins only after
    // it returns, so the time the unseen frames take to draw does not move the song.
    const int64_t sample = hasFrom ? RunUpTo(configDialog.mixingRate) : 0;
    if (running) music.PlayFrom(sample);  // ended meanwhile: nothing left to play
  }
  // Taken last, so the log's milliseconds leave out loading and the unseen run.
  startTime_ = std::chrono::steady_clock::now();
}

int64_t DemoApplication::RunUpTo(int rate) {
  constexpr int kFps = 60;
  ModuleRenderer song;
  // If the song cannot be loaded here, nothing has been changed yet: no frame is run unseen, the
  // clock stays live and playback starts at sample 0.
  if (!song.Load(songPath.c_str(), 0)) return 0;
  LockstepSong unseen(song);
  unseen.Play(rate);
  const std::function<uint32_t()> liveSource = FrameClock::MillisecondSource();
  FrameClock::SetMillisecondSource([this] { return unseenMs_; });
  position = &unseen;
  // Two values per sample frame, with slack for a rounded count: at 22050 Hz a frame lasts 367.5
  // samples, the division gives 367, and the buffer has room for 369.
  std::vector<int16_t> span(2 * static_cast<size_t>(rate / kFps + 2));
  int frame = 0;
  // The position is tested before drawing, so the frame that reaches `from` is left for Frame to
  // show. Within a pass the clock is set first, then the frame is drawn, and only then does
  // rendering move the song on.
  while (running && MusicPos{unseen.Order(), unseen.Row()} < from) {
    unseenMs_ = FrameMilliseconds(frame, kFps);
    if (!DrawFrame()) running = 0;
    const int samples = FrameSampleCount(frame, rate, kFps);
    const int sound = unseen.Render(span.data(), samples);
    ++frame;
    // Without this, a `from` beyond the end of the song might never be reached. The frame is
    // already counted, so the clock and the returned sample include it.
    if (sound < samples) break;  // the song has ended
  }
  // `unseen` is a local, so the pointer must leave it before this function returns.
  position = &playerPosition;
  // The clock goes on from the tick of the first frame shown: the live source as it reads
  // from now on (the presenter's pacer still reads 0: nothing was presented), moved on by the
  // frames run unseen.
  const uint32_t offset = FrameMilliseconds(frame, kFps) - liveSource();
  // If the unseen frames make 5000 ms and the live source read 200, the offset is 4800 and a later
  // reading of 216 gives 5016. A larger live reading wraps the unsigned offset, and the addition
  // wraps it back. Both captures are copies because the locals end here.
  FrameClock::SetMillisecondSource([liveSource, offset] { return liveSource() + offset; });
  return FrameSampleStart(frame, rate, kFps);
}

void DemoApplication::Frame() {
  // A frame that ends the run is still presented and logged; the loop stops afterwards.
  if (!DrawFrame()) running = 0;
  surface.Present(window);
  if (frameLog) {
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - startTime_).count();
    frameLog->Add(ms, ticks, frameOrder, frameRow);
  }
  // Compares the device's state with the one last reported, so a line is printed on a change and
  // not once per frame.
  if (!musicSource && music.DeviceLost() != silentReported_) {
    silentReported_ = !silentReported_;
    fprintf(stderr,
            silentReported_ ? "%s: the sound device went away; the demo plays on in silence\n"
                            : "%s: the sound device is back; the demo plays on with sound\n",
            program_invocation_short_name);
  }
}

void DemoApplication::Finish() {
  // Also runs after Escape during the unseen frames, when PlayFrom was skipped, and with a
  // musicSource, when Start left the player alone; Stop is called in both cases.
  EndSequence();
  music.Stop();
}
