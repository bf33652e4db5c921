// The capture executable end to end, from the build folder (the asset pack is there):
// identical bytes on two runs, the WAV's length, stills against a headless run of the demo
// made here, the MP4 through ffmpeg, and its errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo/headless_demo.h"
#include "demo/lockstep.h"
#include "demo/music_position.h"
#include "demo/sequencer.h"
#include "engine3d/math3d.h"
#include "framework/frame_clock.h"
#include "framework/module_renderer.h"
#include "raster/random.h"
#include "tests/support/run_command.h"
#include "tests/support/short_module.h"
#include "tests/support/stb_image_decoder.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/media_writers.h"

namespace fs = std::filesystem;

namespace {

using Result = CommandResult;  // output: stdout and stderr

// Runs the tool in the working directory `cwd` (empty: the build folder), under `wrapper`
// (a command such as "timeout 60") when given.
Result RunTool(const std::string& args, const std::string& exe = CAPTURE_EXE,
               const std::string& cwd = std::string(), const std::string& wrapper = std::string()) {
  return RunCommand((cwd.empty() ? "" : "cd '" + cwd + "' && ") + wrapper + " '" + exe + "' -q " +
                    args + " 2>&1");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for one test.
fs::path Scratch(const std::string& name) {
  fs::path dir = fs::path(::testing::TempDir()) / ("tessarin_capture_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Nothing unfinished is left behind.
bool HasPartial(const fs::path& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().string().find(".partial") != std::string::npos) return true;
  }
  return false;
}

uint32_t Le(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Two runs over a range that crosses the first scene switch (frame 900, order 2) give the
// same files byte for byte; the WAV holds exactly the frames' spans of the song.
TEST(CaptureTool, TwoRunsGiveIdenticalFramesAndSound) {
  const fs::path dir = Scratch("twice");
  const std::string range = "--format png --rate 22050 --from 1:62 --frames 24 ";
  Result a = RunTool(range + "-o '" + (dir / "a").string() + "' --log '" +
                     (dir / "a.txt").string() + "'");
  ASSERT_EQ(a.status, 0) << a.output;
  Result b = RunTool(range + "-o '" + (dir / "b").string() + "'");
  ASSERT_EQ(b.status, 0) << b.output;
  EXPECT_FALSE(HasPartial(dir));

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "a")) {
    names.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(names.size(), 25u);  // 24 frames and the WAV
  for (const std::string& name : names) {
    ASSERT_TRUE(fs::exists(dir / "b" / name)) << name;
    EXPECT_TRUE(ReadBytes(dir / "a" / name) == ReadBytes(dir / "b" / name)) << name;
  }

  // Frames are named by the demo's frame number: the first at or after 1:62.
  int first = -1;
  for (const std::string& name : names) {
    if (name.rfind("frame_", 0) == 0) {
      int n = std::atoi(name.c_str() + 6);
      if (first < 0 || n < first) first = n;
    }
  }
  ASSERT_GT(first, 0);
  EXPECT_TRUE(fs::exists(dir / "a" / ("frame_" + std::string(6 - std::to_string(first + 23).size(), '0') +
                                      std::to_string(first + 23) + ".png")));

  // 16-bit stereo at 22050 Hz: the sum of the 24 frames' spans, 367 or 368 sample frames each.
  const std::string wav = ReadBytes(dir / "a" / "audio.wav");
  ASSERT_GE(wav.size(), 44u);
  int64_t samples = 0;
  for (int n = first; n < first + 24; ++n) samples += int64_t(n + 1) * 22050 / 60 - int64_t(n) * 22050 / 60;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(wav, 24), 22050u);
  EXPECT_EQ(Le(wav, 40), uint32_t(samples * 4));
  EXPECT_EQ(wav.size(), 44 + size_t(samples) * 4);
  EXPECT_EQ(Le(wav, 4), uint32_t(wav.size() - 8));
  bool sound = false;
  for (size_t i = 44; i < wav.size(); ++i) sound = sound || wav[i] != 0;
  EXPECT_TRUE(sound) << "the song is silent in the range";

  // The sync sheet saw the switch to scene 1 inside the range.
  const std::string sheet = ReadBytes(dir / "a.txt");
  EXPECT_NE(sheet.find("scene 1"), std::string::npos) << sheet;
}

// The headless frame loop written out here: frame n at n * 1000 / 60 ms, drawn with the
// song's position at its span's first sample, n * rate / 60. Returns the first frames at or after
// each position.
std::vector<std::vector<uint32_t>> RenderAt(const std::vector<std::pair<int, int>>& positions,
                                            int rate) {
  static uint32_t ms;
  ms = 0;
  FrameClock::SetMillisecondSource([] { return ms; });
  FrameClock::Reset();
  SetDemoRandState(1);
  BuildTrigTables();
  ModuleRenderer renderer;
  EXPECT_EQ(renderer.Load("music/music.xm", 0), 1);
  LockstepSong song(renderer);
  song.Play(rate);
  auto sequencer = std::make_unique<Sequencer>();
  sequencer->position = &song;
  sequencer->surface.Open(nullptr);
  sequencer->StartSequence();

  std::vector<std::vector<uint32_t>> frames;
  std::vector<int16_t> audio(2 * (rate / 60 + 1));
  bool running = true;
  for (int64_t n = 0; running && frames.size() < positions.size(); ++n) {
    ms = static_cast<uint32_t>(n * 1000 / 60);
    const std::pair<int, int> now{song.Order(), song.Row()};
    running = sequencer->DrawFrame() != 0;
    if (now >= positions[frames.size()]) {
      frames.emplace_back(sequencer->surface.Pixels(), sequencer->surface.Pixels() + kFramePixels);
    }
    song.Render(audio.data(), static_cast<int>((n + 1) * rate / 60 - n * rate / 60));
  }
  sequencer->EndSequence();
  FrameClock::SetMillisecondSource({});
  FrameClock::Reset();
  return frames;
}

TEST(CaptureTool, StillsMatchTheHeadlessLoop) {
  const fs::path dir = Scratch("stills");
  Result r = RunTool("--rate 22050 --scale 2 --stills 0:20,2:4 -o '" + dir.string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const auto expected = RenderAt({{0, 20}, {2, 4}}, 22050);
  ASSERT_EQ(expected.size(), 2u);

  const char* names[] = {"still_00_20.png", "still_02_04.png"};
  for (int i = 0; i < 2; ++i) {
    int w = 0, h = 0, comp = 0;
    unsigned char* rgb = stbi_load((dir / names[i]).string().c_str(), &w, &h, &comp, 3);
    ASSERT_NE(rgb, nullptr) << names[i];
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    int mismatches = 0;
    bool lit = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t want = expected[i][(y / 2) * kFrameWidth + x / 2] & 0xFFFFFF;
        const unsigned char* p = rgb + 3 * (size_t(y) * w + x);
        const uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        mismatches += got != want;
        lit = lit || got != 0;
      }
    }
    stbi_image_free(rgb);
    EXPECT_EQ(mismatches, 0) << names[i];
    EXPECT_TRUE(lit) << names[i] << " is black";
  }
}

bool HasFfmpeg() {
  return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

// ffprobe's compact lines for `entries` of every stream of `file`.
std::string Probe(const fs::path& file, const std::string& entries) {
  return RunCommand("ffprobe -v error -show_entries " + entries + " -of compact=p=0 '" +
                    file.string() + "' 2>&1").output;
}

// What an MP4 holds, for each way of making one: picture size and rate, both streams, the
// encoder settings x264 writes into the stream (its subme step tells the preset: 0
// ultrafast, 2 veryfast), the index before the media (+faststart); for --upload also the
// sound's rate of bits and the frame centred between black bars.
TEST(CaptureTool, Mp4sHaveTheSizeRateAndSettingsAsked) {
  if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = Scratch("mp4");
  const struct {
    const char* args;
    const char* video;
    const char* x264;
  } cases[] = {
      {"--scale 2", "width=640|height=480|r_frame_rate=60/1|", "subme=2 "},
      {"--preset ultrafast --crf 30 --fps 30", "width=320|height=240|r_frame_rate=30/1|", "subme=0 "},
      {"--upload --from 4:0", "width=3840|height=2160|r_frame_rate=60/1|", "subme=2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path out = dir / "clip.mp4";
    Result r = RunTool(std::string("--format mp4 --frames 30 ") + c.args + " -o '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(HasPartial(dir));
    const std::string streams = Probe(out, "stream=codec_name,width,height,r_frame_rate,nb_frames,bit_rate");
    const std::string video = streams.substr(0, streams.find('\n'));
    EXPECT_NE(video.find(std::string("codec_name=h264|") + c.video), std::string::npos) << streams;
    EXPECT_NE(video.find("|nb_frames=30"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    const std::string bytes = ReadBytes(out);
    const size_t options = bytes.find("options: ");
    ASSERT_NE(options, std::string::npos);
    const std::string settings = bytes.substr(options, bytes.find('\0', options) - options);
    EXPECT_NE(settings.find(c.x264), std::string::npos) << settings;
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    if (std::string(c.args).find("--upload") == std::string::npos) continue;

    EXPECT_NE(settings.find("crf=12.0"), std::string::npos) << settings;
    const size_t aac = streams.find("codec_name=aac");
    const size_t rate = streams.find("bit_rate=", aac);
    ASSERT_NE(rate, std::string::npos) << streams;
    EXPECT_GT(std::atoi(streams.c_str() + rate + 9), 250000) << streams;
    // Luma of the first frame: black (16) outside columns 480 to 3359, the picture inside.
    const std::string luma = RunCommand("ffmpeg -v error -i '" + out.string() +
                                        "' -frames:v 1 -f rawvideo -pix_fmt gray -").output;
    ASSERT_EQ(luma.size(), 3840u * 2160u);
    int barPixels = 0, lit = 0;
    for (size_t y = 0; y < 2160; ++y) {
      for (size_t x = 0; x < 3840; ++x) {
        const int v = uint8_t(luma[y * 3840 + x]);
        if (x < 470 || x >= 3370) barPixels += v > 18;
        if (x >= 480 && x < 3360) lit += v > 40;
      }
    }
    EXPECT_EQ(barPixels, 0);
    EXPECT_GT(lit, 100000);
  }
}

// ffmpeg scales the frames it is piped as capture scales its PNG frames: its output, with
// the capture's own settings and filter but raw video instead of H.264, equals the PNG
// frames at --scale 3 pixel for pixel, and for --upload the PNG frames at --scale 9 centred
// between bars that are exactly black. The frames are drawn here by the headless demo and
// piped through the capture's own encoder.
TEST(CaptureTool, FfmpegsScaledFramesEqualThePngFrames) {
  if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = Scratch("scaled");
  const struct {
    std::vector<const char*> argv;
    int pngScale;
  } cases[] = {{{"capture", "--scale", "3"}, 3}, {{"capture", "--upload"}, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[1]);
    const fs::path pngs = dir / ("x" + std::to_string(c.pngScale));
    Result r = RunTool("--format png --scale " + std::to_string(c.pngScale) +
                       " --from 4:0 --frames 3 -o '" + pngs.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<int> numbers;
    for (const auto& entry : fs::directory_iterator(pngs)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("frame_", 0) == 0) numbers.push_back(std::atoi(name.c_str() + 6));
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), 3u);

    CaptureOptions options;
    std::string error;
    ASSERT_EQ(ParseCaptureOptions(int(c.argv.size()), c.argv.data(), options, error), 1) << error;
    EncodeSettings settings = EncodeSettingsFor(options);
    settings.rawVideo = true;
    FfmpegEncoder encoder;
    const fs::path raw = dir / "frames.bgr0";
    ASSERT_EQ(encoder.Open(FindProgram("ffmpeg"), raw.string(), settings, nullptr, error), 1)
        << error;
    HeadlessDemo demo(60, 44100);
    ASSERT_EQ(demo.Start("music/music.xm", nullptr, error), 1) << error;
    while (demo.Running() && demo.Frame() <= numbers.back()) {
      demo.Step();
      if (demo.Frame() - 1 >= numbers.front()) {
        ASSERT_EQ(encoder.Write(demo.Pixels(), demo.Audio(), demo.AudioFrames(), error), 1)
            << error;
      }
    }
    demo.Finish();
    ASSERT_EQ(encoder.Close(error), 1) << error;

    const size_t width = PictureWidth(settings), height = PictureHeight(settings);
    const std::string frames = ReadBytes(raw);
    const size_t frameBytes = width * height * 4;
    ASSERT_EQ(frames.size(), 3 * frameBytes);
    for (int i = 0; i < 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06d.png", numbers[i]);
      int w = 0, h = 0, comp = 0;
      unsigned char* rgb = stbi_load((pngs / name).string().c_str(), &w, &h, &comp, 3);
      ASSERT_NE(rgb, nullptr) << name;
      ASSERT_EQ(w, kFrameWidth * c.pngScale);
      ASSERT_EQ(h, kFrameHeight * c.pngScale);
      const size_t left = (width - w) / 2, top = (height - h) / 2;
      int mismatches = 0, litBars = 0;
      for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
          uint32_t word;
          std::memcpy(&word, frames.data() + i * frameBytes + 4 * (y * width + x), 4);
          word &= 0xFFFFFF;
          if (x < left || x >= left + w || y < top || y >= top + h) {
            litBars += word != 0;
            continue;
          }
          const unsigned char* p = rgb + 3 * ((y - top) * w + (x - left));
          mismatches += word != (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
      }
      stbi_image_free(rgb);
      EXPECT_EQ(mismatches, 0) << name;
      EXPECT_EQ(litBars, 0) << name;
    }
  }
}

// data/ and music/ each come from the working folder when it has them, else from the tool's
// own folder, with one line naming each folder taken from there.
TEST(CaptureTool, TakesDataAndMusicEachFromTheFirstFolderThatHasThem) {
  const fs::path dir = Scratch("folders");
  const std::string own = fs::canonical(fs::path(CAPTURE_EXE).parent_path()).string();
  const std::string dataLine = "no data/ in the working directory; using " + own + "/data\n";
  const std::string musicLine = "no music/ in the working directory; using " + own + "/music\n";
  const struct {
    const char* what;
    bool data, music;
    int status;
  } cases[] = {
      {"music only", false, true, 1}, {"data only", true, false, 0}, {"both", true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path cwd = dir / c.what;
    fs::create_directories(cwd);
    if (c.data) fs::create_directory_symlink(own + "/data", cwd / "data");
    if (c.music) {
      fs::create_directories(cwd / "music");
      if (c.data) {
        fs::copy_file(own + "/music/music.xm", cwd / "music" / "music.xm");
      } else {
        std::ofstream(cwd / "music" / "music.xm") << "not a module";  // shows which song is read
      }
    }
    Result r = RunTool("--stills 0:2 -o out", CAPTURE_EXE, cwd.string());
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.output.find(dataLine) != std::string::npos, !c.data) << r.output;
    EXPECT_EQ(r.output.find(musicLine) != std::string::npos, !c.music) << r.output;
    EXPECT_EQ(r.output.find("working directory"), r.output.rfind("working directory")) << r.output;
    if (!c.data) {
      const std::string song = "\"" + (cwd / "music" / "music.xm").string() + "\"";
      EXPECT_NE(r.output.find(song), std::string::npos) << r.output;
    }
    if (c.status == 0) {
      EXPECT_TRUE(fs::exists(cwd / "out" / "still_00_02.png")) << r.output;
    }
  }
}

// Started from a folder without data/ and music/, the tool reads them beside itself but
// writes its default outputs into the folder it was started in (the program's own folder
// holds a file named like the PNG default, `tessarin`).
TEST(CaptureTool, DefaultOutputsGoIntoTheCallersFolder) {
  const fs::path dir = Scratch("default_outputs");
  Result stills = RunTool("--stills 0:2", CAPTURE_EXE, dir.string());
  EXPECT_EQ(stills.status, 0) << stills.output;
  EXPECT_TRUE(fs::exists(dir / "stills" / "still_00_02.png")) << stills.output;
  Result frames = RunTool("--format png --frames 2", CAPTURE_EXE, dir.string());
  EXPECT_EQ(frames.status, 0) << frames.output;
  EXPECT_TRUE(fs::exists(dir / "tessarin" / "frame_000001.png")) << frames.output;
}

// A song that ends before the demo does: the capture says where and after how many frames,
// keeps every frame and the sound up to the song's end, and exits 3.
TEST(CaptureTool, ASongShorterThanTheDemoEndsTheCaptureWithStatus3) {
  const fs::path dir = Scratch("short_song");
  const std::string own = fs::canonical(fs::path(CAPTURE_EXE).parent_path()).string();
  fs::create_directory_symlink(own + "/data", dir / "data");
  fs::create_directories(dir / "music");
  ASSERT_EQ(SaveShortModule((dir / "music" / "music.xm").string(), 1), 1);

  Result r = RunTool("--format png --rate 22050 -o out", CAPTURE_EXE, dir.string());
  EXPECT_EQ(r.status, 3) << r.output;
  // 1.44 s of song at 60 fps: the frame holding its last sample is frame 86.
  EXPECT_NE(r.output.find("the song ended at 02:03 before the demo's end, after 87 frames"),
            std::string::npos) << r.output;
  EXPECT_NE(r.output.find("(00:00 to 02:03)"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir / "out" / "frame_000086.png")) << r.output;
  EXPECT_FALSE(fs::exists(dir / "out" / "frame_000087.png"));
  EXPECT_FALSE(HasPartial(dir));
  int64_t samples = 0;
  for (int n = 0; n < 87; ++n) samples += int64_t(n + 1) * 22050 / 60 - int64_t(n) * 22050 / 60;
  EXPECT_EQ(fs::file_size(dir / "out" / "audio.wav"), 44 + uint64_t(samples) * 4);
}

// FIFOs without a writer in place of every picture and model, then of the song: capture
// never waits on one (`timeout` would end it with status 124). The pictures and models read
// as missing, so the stills are drawn with their stand-ins; the song is missing.
TEST(CaptureTool, AFifoInPlaceOfAnAssetNeverHangsTheCapture) {
  const fs::path dir = Scratch("fifos");
  const std::string own = fs::canonical(fs::path(CAPTURE_EXE).parent_path()).string();
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "music");
  for (const auto& entry : fs::directory_iterator(own + "/data")) {
    ASSERT_EQ(mkfifo((dir / "data" / entry.path().filename()).c_str(), 0600), 0);
  }
  fs::copy_file(own + "/music/music.xm", dir / "music" / "music.xm");
  Result r = RunTool("--stills 0:2,12:0 -o out", CAPTURE_EXE, dir.string(), "timeout 60");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "out" / "still_12_00.png")) << r.output;

  fs::remove(dir / "music" / "music.xm");
  ASSERT_EQ(mkfifo((dir / "music" / "music.xm").c_str(), 0600), 0);
  r = RunTool("--stills 0:2 -o out2", CAPTURE_EXE, dir.string(), "timeout 60");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("cannot load the song"), std::string::npos) << r.output;
}

// Runs a shell script written into `dir` (so it quotes as a file does), from `dir`.
Result RunScript(const fs::path& dir, const std::string& script) {
  std::ofstream(dir / "script.sh") << "cd '" << dir.string() << "'\n" << script;
  return RunCommand("sh '" + (dir / "script.sh").string() + "' 2>&1");
}

// Two captures into the same MP4 at once, one with its sound at 22 050 Hz: each works in a
// temporary of its own, both succeed, and the file in place is one of them whole (its
// frames and sound decode without a single error).
TEST(CaptureTool, TwoCapturesIntoOneOutputNeverShareTemporaries) {
  if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = Scratch("shared_output");
  const std::string out = (dir / "clip.mp4").string();
  const std::string tool = "'" + std::string(CAPTURE_EXE) + "' -q --format mp4 --frames 90 -o '" + out + "'";
  Result r = RunScript(dir, "(" + tool + " > a.txt 2>&1; echo $? > a.status) &\n"
                            "(" + tool + " --rate 22050 > b.txt 2>&1; echo $? > b.status) &\n"
                            "wait\ncat a.status b.status a.txt b.txt\n");
  EXPECT_EQ(r.output.substr(0, 4), "0\n0\n") << r.output;
  EXPECT_FALSE(HasPartial(dir));
  const std::string streams = Probe(out, "stream=codec_name,sample_rate,nb_frames");
  EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
  EXPECT_TRUE(streams.find("sample_rate=44100") != std::string::npos ||
              streams.find("sample_rate=22050") != std::string::npos) << streams;
  Result decode = RunCommand("ffmpeg -v error -i '" + out + "' -f null - 2>&1");
  EXPECT_EQ(decode.status, 0);
  EXPECT_EQ(decode.output, "");
}

// Every interrupt exits 130 and says what it removed, and only that: SIGINT between two
// stills, SIGINT before the first (the folder made for them goes again), and Ctrl-C to the
// whole process group while ffmpeg finishes the file (a stand-in that takes its time and,
// like ffmpeg, gives up on SIGINT with status 255).
TEST(CaptureTool, EveryInterruptExits130AndSaysWhatWasRemoved) {
  const fs::path dir = Scratch("interrupts");
  const std::string tool = "'" + std::string(CAPTURE_EXE) + "' -q ";
  // Starts the tool as the leader of a new process group, waits until `ready` exists (or
  // 0.3 s when empty), sends SIGINT to `target` ("pid" or "group"), and prints the status
  // and the tool's messages.
  auto interrupt = [&](const std::string& args, const std::string& ready, const char* target) {
    const std::string wait =
        ready.empty() ? "sleep 0.3"
                      : "for i in $(seq 400); do [ -e '" + ready + "' ] && break; sleep 0.05; done";
    const std::string kill = std::string(target) == "group" ? "/bin/kill -s INT -- -$(cat pid)"
                                                            : "kill -INT $(cat pid)";
    return RunScript(dir, "rm -f pid status\n"
                          "(setsid sh -c 'echo $$ > pid; exec " + tool + args + "' > log.txt 2>&1;"
                          " echo \"status=$?\" > status) &\n"
                          "while [ ! -s pid ]; do sleep 0.01; done\n" + wait + "\n" + kill +
                          "\nwait\ncat status log.txt\n").output;
  };

  std::string out = interrupt("--stills 0:2,28:0 -o stills", (dir / "stills" / "still_00_02.png").string(), "pid");
  EXPECT_NE(out.find("status=130"), std::string::npos) << out;
  EXPECT_NE(out.find("1 still of 2 written into"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(dir / "stills" / "still_00_02.png"));
  EXPECT_FALSE(fs::exists(dir / "stills" / "still_28_00.png"));

  out = interrupt("--stills 28:0 -o early", "", "pid");
  EXPECT_NE(out.find("status=130"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "early")) << out;
  EXPECT_EQ(out.find("stay"), std::string::npos) << out;

  const fs::path fake = dir / "slow-ffmpeg";
  std::ofstream(fake) << "#!/bin/sh\n"
                         "trap 'exit 255' INT\n"
                         "cat <&3 >/dev/null & cat <&4 >/dev/null & wait\n"
                         ": > '" << (dir / "finishing").string() << "'\n"
                         "sleep 30 & wait\n";
  fs::permissions(fake, fs::perms::owner_all);
  for (const char* target : {"pid", "group"}) {
    SCOPED_TRACE(target);
    fs::remove(dir / "finishing");
    out = interrupt("--format mp4 --frames 30 --ffmpeg '" + fake.string() + "' -o clip.mp4",
                    (dir / "finishing").string(), target);
    EXPECT_NE(out.find("status=130"), std::string::npos) << out;
    EXPECT_NE(out.find("interrupted; removed the unfinished \"" + (dir / "clip.mp4").string() +
                       ".partial-"),
              std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "clip.mp4"));
  }
  EXPECT_FALSE(HasPartial(dir));
}

// The progress lines count to the frame the demo ends at, not to the song's end: the total
// they show is the number of frames run.
TEST(CaptureTool, ProgressCountsToTheDemosEnd) {
  const fs::path dir = Scratch("progress");
  Result r = RunCommand("'" + std::string(CAPTURE_EXE) + "' --format png --rate 8000 --from 28:40 -o '" +
                        (dir / "end").string() + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.output;
  const size_t slash = r.output.rfind(" frames (90%)");
  ASSERT_NE(slash, std::string::npos) << r.output;
  const size_t total = r.output.rfind('/', slash);
  const size_t run = r.output.find(" frames run in");
  ASSERT_NE(run, std::string::npos) << r.output;
  const size_t runStart = r.output.rfind(' ', run - 1) + 1;
  EXPECT_EQ(r.output.substr(total + 1, slash - total - 1), r.output.substr(runStart, run - runStart))
      << r.output;
  EXPECT_NE(r.output.find("the demo ended at frame"), std::string::npos) << r.output;
}

// On a full disk (a 2 MiB tmpfs in a mount namespace of its own) the capture says so, in
// both formats, and leaves nothing there.
TEST(CaptureTool, AFullDiskIsCalledFull) {
  if (RunCommand("unshare --user --map-root-user --mount true 2>&1").status != 0) {
    GTEST_SKIP() << "no user and mount namespaces here";
  }
  const fs::path dir = Scratch("full_disk");
  const std::string tool = "'" + std::string(CAPTURE_EXE) + "' -q --frames 600 ";
  std::string script = "mount -t tmpfs -o size=2m none '" + dir.string() + "'\ncd '" + dir.string() +
                       "'\n" + tool + "--format png -o png; echo status=$? left=$(ls -A | wc -l)\n";
  if (HasFfmpeg()) {
    script += tool + "--format mp4 --scale 3 -o clip.mp4; echo status=$? left=$(ls -A | wc -l)\n";
  }
  const fs::path outside = Scratch("full_disk_script");
  std::ofstream(outside / "full.sh") << script;
  Result r = RunCommand("unshare --user --map-root-user --mount sh '" + (outside / "full.sh").string() +
                        "' 2>&1");
  EXPECT_NE(r.output.find("the disk is full"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("status=1 left=0"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("status=0"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("left=1"), std::string::npos) << r.output;
  if (HasFfmpeg()) {
    EXPECT_NE(r.output.find("is full (/usr/bin/ffmpeg failed"), std::string::npos) << r.output;
  }
}

TEST(CaptureTool, ReportsErrorsAndLeavesNothingUnfinished) {
  const fs::path dir = Scratch("errors");
  std::ofstream(dir / "file") << "x";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const std::string out = (dir / "out").string();
  const std::string missing = (dir / "missing").string();
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const fs::path silent = dir / "reads-all-writes-nothing";
  std::ofstream(silent) << "#!/bin/sh\ncat <&3 >/dev/null & cat <&4 >/dev/null & wait\n";
  fs::permissions(silent, fs::perms::owner_all);
  const std::string png = "--frames 5 --format png -o ";
  const std::string mp4 = "--frames 5 --format mp4 --ffmpeg /bin/false -o ";
  const Case cases[] = {
      {"--from 5:0 --to 2:0", 2, "bad range"},
      {"--frames 0", 2, "--frames"},
      // Positions outside the song: an order past its list, a row past its pattern.
      {"--from 99:0 --format png -o '" + out + "'", 2, "--from 99:00: the song has orders 0 to"},
      {"--from 8:70 --format png -o '" + out + "'", 2, "--from 08:70: order 8 has rows 0 to 63"},
      {"--to 2:64 --format png -o '" + out + "'", 2, "order 2 has rows 0 to 63"},
      {"--stills 0:2,3:99 -o '" + out + "'", 2, "--stills 03:99"},
      {"--frames 100000000 --format png -o '" + out + "'", 1, "song ends"},
      // Output paths: the folder must exist, and only a regular file is replaced.
      {png + "'" + (dir / "file" / "out").string() + "'", 2, "is not a folder"},
      {png + "'" + missing + "/out'", 2, "there is no folder"},
      {"--stills 0:2 -o '" + missing + "/stills'", 2, "there is no folder"},
      {mp4 + "'" + missing + "/out.mp4'", 2, "there is no folder"},
      {png + "'" + out + "' --log '" + missing + "/sheet.txt'", 2, "there is no folder"},
      {png + "'" + (dir / "file").string() + "'", 2, "already exists"},
      {mp4 + "/dev/null", 2, "\"/dev/null\" is not a regular file"},
      {mp4 + "'" + (dir / "fifo").string() + "'", 2, "is not a regular file"},
      {mp4 + "'" + dir.string() + "'", 2, "is a folder"},
      {"--stills 0:2 -o '" + (dir / "file").string() + "'", 2, "already exists"},
      // Checked before the song is rendered: the output, not the song, is named.
      {mp4 + "'" + missing + "/out.mp4' --from 8:70", 2, "there is no folder"},
      {mp4 + "'" + out + ".mp4'", 1, "failed"},
      {"--frames 5 --ffmpeg '" + silent.string() + "' -o '" + out + ".mp4'", 1, "wrote nothing"},
      {"--frames 5 --format mp4 --ffmpeg '" + (dir / "none").string() + "' -o '" + out + ".mp4'", 1,
       "not found"},
  };
  for (const Case& c : cases) {
    Result r = RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(fs::file_size(dir / "file"), 1u);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(out + ".mp4"));
  EXPECT_FALSE(HasPartial(dir));

  // Without the song: a copy of the tool in a folder that has no music.
  const fs::path lone = dir / "lone";
  fs::create_directories(lone);
  fs::copy_file(CAPTURE_EXE, lone / "capture");
  Result r = RunTool("--frames 5 --format png -o '" + (lone / "out").string() + "'",
                     (lone / "capture").string(), lone.string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("music/music.xm"), std::string::npos) << r.output;
}

}  // namespace
