// Application on SDL's dummy video driver: start-up results, the window, and the close
// protocol between the main thread and the demo thread.
#include "framework/application.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <set>
#include <vector>

#include "framework/platform/window_icon.h"

namespace {

class ProbeApp : public Application {
 public:
  int Configure() override {
    ++configured;
    return configureResult;
  }
  int OpenDisplay() override {
    ++opened;
    windowAtOpen = window;
    return openResult;
  }
  void Run() override {
    if (frame) {
      while (running) {
        ++framesStarted;
        frame(*this);
        ++framesEnded;
      }
    } else {
      Application::Run();
    }
    runEnded = true;
  }
  void OnClose() override {
    if (closes++ == 0) runEndedAtFirstClose = runEnded.load();
  }
  void OnKeyDown(uint32_t code, uint32_t) override {
    keys.push_back(code);
    if (code == 27) running = 0;
  }

  int configureResult = 1;
  int openResult = 1;
  int configured = 0;
  int opened = 0;
  void* windowAtOpen = nullptr;
  std::function<void(ProbeApp&)> frame;  // one frame of the loop; none: the default Run
  std::atomic<int> framesStarted{0};
  std::atomic<int> framesEnded{0};
  std::atomic<bool> runEnded{false};
  int closes = 0;
  bool runEndedAtFirstClose = false;
  std::vector<uint32_t> keys;
};

void Push(const SDL_Event& e) {
  SDL_Event copy = e;
  SDL_PushEvent(&copy);
}

class ApplicationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

TEST_F(ApplicationTest, StartUpResults) {
  {
    ProbeApp app;
    app.configureResult = 0;  // dialog cancelled: no window, no display
    EXPECT_EQ(app.Initialize(), 0);
    EXPECT_EQ(app.window, nullptr);
    EXPECT_EQ(app.opened, 0);
    EXPECT_EQ(app.running, 0);
  }
  {
    ProbeApp app;
    app.openResult = 0;  // display failed after the window was made
    EXPECT_EQ(app.Initialize(), 0);
    EXPECT_NE(app.windowAtOpen, nullptr);
    EXPECT_EQ(app.running, 0);
  }
  {
    ProbeApp app;
    ASSERT_EQ(app.Initialize(), 1);
    EXPECT_EQ(app.configured, 1);
    EXPECT_EQ(app.running, 1);
  }
}

TEST_F(ApplicationTest, WindowTitleSizeAndClass) {
  ProbeApp app;
  ASSERT_EQ(app.Initialize(), 1);
  SDL_Window* w = static_cast<SDL_Window*>(app.windowAtOpen);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Application");
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_NE(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE, 0u);  // the frame scales with it
  int minWidth = 0, minHeight = 0;
  SDL_GetWindowMinimumSize(w, &minWidth, &minHeight);
  EXPECT_EQ(minWidth, 320);
  EXPECT_EQ(minHeight, 240);
  EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "mainWnd");
}

// The dummy display is 1024 x 768: a window too large for it opens at the largest whole
// scale of the frame that fits, with one line on standard error; one that fits is left alone.
TEST_F(ApplicationTest, WindowTooLargeForTheDisplayOpensAtTheScaleThatFits) {
  const struct {
    int width, height;  // asked for
    int openWidth, openHeight;
    bool said;
  } cases[] = {
      {960, 720, 960, 720, false},     // scale 3
      {1024, 768, 1024, 768, false},   // the whole display, not a multiple
      {320 * 16, 240 * 16, 960, 720, true},
      {1280, 960, 960, 720, true},     // scale 4: too wide and too high
      {1280, 720, 960, 720, true},     // too wide only
      {640, 800, 640, 480, true},      // too high; never wider than asked
      {100, 1000, 320, 240, true},     // at least one frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ProbeApp app;
    app.clientWidth = c.width;
    app.clientHeight = c.height;
    testing::internal::CaptureStderr();
    const int initialized = app.Initialize();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(initialized, 1);
    int width = 0, height = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(app.window), &width, &height);
    EXPECT_EQ(width, c.openWidth);
    EXPECT_EQ(height, c.openHeight);
    if (c.said) {
      const std::string opens =
          "opens at " + std::to_string(c.openWidth) + " x " + std::to_string(c.openHeight);
      EXPECT_NE(said.find(opens), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

TEST_F(ApplicationTest, PlainRunEndsTheProgramWithOnCloseTwice) {
  ProbeApp app;
  ASSERT_EQ(app.Initialize(), 1);
  EXPECT_EQ(app.Execute(), 0);
  EXPECT_EQ(app.closes, 2);
  EXPECT_TRUE(app.runEndedAtFirstClose);
  EXPECT_EQ(app.running, 0);
}

TEST_F(ApplicationTest, ClosingTheWindowEndsTheFrameLoopAfterItsFrame) {
  ProbeApp app;
  app.frame = [](ProbeApp& a) {
    if (a.framesStarted == 3) {
      SDL_Event close;
      SDL_zero(close);
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      Push(close);
    }
    SDL_Delay(5);
  };
  ASSERT_EQ(app.Initialize(), 1);
  EXPECT_EQ(app.Execute(), 0);
  EXPECT_GE(app.framesStarted, 3);
  EXPECT_EQ(app.framesStarted, app.framesEnded);
  EXPECT_TRUE(app.runEndedAtFirstClose);
  EXPECT_EQ(app.closes, 2);
}

TEST_F(ApplicationTest, EscapeReachesOnKeyDownOnTheMainThread) {
  ProbeApp app;
  app.frame = [](ProbeApp& a) {
    if (a.framesStarted == 1) {
      SDL_Event key;
      SDL_zero(key);
      key.type = SDL_KEYDOWN;
      key.key.type = SDL_KEYDOWN;
      key.key.keysym.sym = SDLK_ESCAPE;
      Push(key);
    }
    SDL_Delay(5);
  };
  ASSERT_EQ(app.Initialize(), 1);
  EXPECT_EQ(app.Execute(), 0);
  ASSERT_EQ(app.keys.size(), 1u);
  EXPECT_EQ(app.keys[0], 27u);
  EXPECT_EQ(app.framesStarted, app.framesEnded);
  EXPECT_EQ(app.closes, 2);
}

TEST_F(ApplicationTest, ExecuteOutlastsASlowDemoThread) {
  // The frame loop ignores `running` for longer than the 1000 ms wait: shutdown goes on,
  // but Execute returns only once the demo thread has ended.
  ProbeApp app;
  app.frame = [](ProbeApp& a) {
    if (a.framesStarted == 1) {
      SDL_Event quit;
      SDL_zero(quit);
      quit.type = SDL_QUIT;
      Push(quit);
      SDL_Delay(1300);
    }
  };
  ASSERT_EQ(app.Initialize(), 1);
  EXPECT_EQ(app.Execute(), 0);
  EXPECT_TRUE(app.runEnded);
  EXPECT_FALSE(app.runEndedAtFirstClose);
  EXPECT_EQ(app.closes, 2);
}

// A bounded ending (the program's) leaves a demo thread behind that does not stop: the
// process ends with status 1 within the close's wait, after the flush it was given, however
// the ending came (a close request, or a signal: the four that end the program). Each case
// runs in a process of its own: the ending exits it.
TEST_F(ApplicationTest, ABoundedEndingLeavesAStalledDemoThreadBehind) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signo : {0, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signo);
    static int raised;
    raised = signo;
    EXPECT_EXIT(
        {
          ProbeApp app;
          app.boundedEnding = true;
          app.endingFlush = [] { fputs("log flushed\n", stderr); };
          app.frame = [](ProbeApp& a) {
            if (a.framesStarted == 1) {
              if (raised != 0) {
                kill(getpid(), raised);
              } else {
                SDL_Event quit;
                SDL_zero(quit);
                quit.type = SDL_QUIT;
                Push(quit);
              }
              for (;;) pause();  // stalled for good
            }
          };
          const auto start = std::chrono::steady_clock::now();
          if (app.Initialize() == 1) app.Execute();
          fprintf(stderr, "Execute returned after %d ms\n",
                  static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count()));
          _exit(3);
        },
        ::testing::ExitedWithCode(1), "did not stop within a second(.|\n)*log flushed");
  }
}

}  // namespace

namespace {

TEST(WindowIcon, TheBuiltInIconIs32x32With16Colours) {
#include "resources/tessarin_icon.xpm"
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  const int lines = static_cast<int>(sizeof(tessarin_icon_xpm) / sizeof(tessarin_icon_xpm[0]));
  ASSERT_EQ(DecodeXpm(tessarin_icon_xpm, lines, pixels, w, h), 1);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  std::set<uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_LE(colours.size(), 16u);
  EXPECT_EQ(pixels[0], 0u);                        // transparent corner
  EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu);    // opaque centre

  // A row shorter than the width, or a colour that is not #RRGGBB, is refused.
  const char* const shortRow[] = {"2 1 1 1", ". c #000000", "."};
  EXPECT_EQ(DecodeXpm(shortRow, 3, pixels, w, h), 0);
  const char* const badColour[] = {"1 1 1 1", ". c red", "."};
  EXPECT_EQ(DecodeXpm(badColour, 3, pixels, w, h), 0);
}

}  // namespace
