// The capture executable end to end, from the build folder (the asset pack is there):
// identical bytes on two runs, the WAV's length, stills against a headless run of the demo
// made here, the MP4 through ffmpeg, and its errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

TEST(CaptureTool, WritesAnMp4WithPictureAndSound) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const fs::path dir = Scratch("mp4");
  const fs::path out = dir / "clip.mp4";
  Result r = RunTool("--format mp4 --scale 2 --frames 30 -o '" + out.string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(HasPartial(dir));
  std::FILE* probe = popen(("ffprobe -v error -show_entries stream=codec_name,width,height,nb_frames "
                            "-of compact=p=0 '" + out.string() + "'").c_str(), "r");
  ASSERT_NE(probe, nullptr);
  char text[512] = {};
  size_t got = std::fread(text, 1, sizeof text - 1, probe);
  pclose(probe);
  const std::string streams(text, got);
  EXPECT_NE(streams.find("codec_name=h264|width=640|height=480|nb_frames=30"), std::string::npos)
      << streams;
  EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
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

TEST(CaptureTool, ReportsErrorsAndLeavesNothingUnfinished) {
  const fs::path dir = Scratch("errors");
  std::ofstream(dir / "file") << "x";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const std::string out = (dir / "out").string();
  const Case cases[] = {
      {"--from 5:0 --to 2:0", 2, "bad range"},
      {"--frames 0", 2, "--frames"},
      {"--from 99:0 --format png -o '" + out + "'", 1, "never gets there"},
      {"--frames 100000000 --format png -o '" + out + "'", 1, "song ends"},
      {"--frames 5 --format png -o '" + (dir / "file" / "out").string() + "'", 1, "cannot"},
      {"--frames 5 --format png -o '" + (dir / "file").string() + "'", 1, "already exists"},
      {"--frames 5 --format mp4 --ffmpeg /bin/false -o '" + out + ".mp4'", 1, "failed"},
      {"--frames 5 --format mp4 --ffmpeg '" + (dir / "none").string() + "' -o '" + out + ".mp4'", 1,
       "not found"},
  };
  for (const Case& c : cases) {
    Result r = RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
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
