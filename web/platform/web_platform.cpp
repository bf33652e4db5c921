// The framework's platform layer in a web page, where the page itself (web/*.js) owns the
// canvas, the sound and the keyboard. What is left to C++:
// - Application: no window and no demo thread; the page calls the frame loop's parts.
// - MusicPlayer: no song of its own. The page plays music.xm with libopenmpt and hands
//   the audible position to the demo (web/web_demo.cpp), so this player stays silent.
// - Presenters: none, so FrameSurface is plain memory the page reads from the wasm heap.
// - Message boxes and the dialog: the text goes to the page's console; the page's start
//   form takes the dialog's place.
#include <cstdio>
#include <memory>

#include "framework/application.h"
#include "framework/config_dialog.h"
#include "framework/message_box.h"
#include "framework/music_player.h"
#include "framework/presenters.h"

Application::~Application() = default;
int Application::Initialize() { return 1; }
int Application::Execute() { return 0; }

int Application::ShowLastError() { return ShowErrorText("Error"); }

int Application::ShowErrorText(const char* text) {
  std::fprintf(stderr, "Error: %s\n", text);
  return 1;
}

int ShowOwnedMessage(void* /*ownerWindow*/, const char* text) {
  std::fprintf(stderr, "Error: %s\n", text);
  return 1;
}

int ConfigDialog::Show(void* /*owner*/) { return 0; }  // the start page asks instead

std::unique_ptr<FramePresenter> MakeWindowPresenter() { return nullptr; }
std::unique_ptr<FramePresenter> MakeFullscreenPresenter() { return nullptr; }

struct MusicPlayer::Impl {};

MusicPlayer::MusicPlayer() = default;
MusicPlayer::~MusicPlayer() = default;
int MusicPlayer::Init(int /*channels*/, int /*mixingRate*/) { return 0; }
int MusicPlayer::InitOffline(int /*mixingRate*/) { return 0; }
int MusicPlayer::Load(const char* /*path*/) { return 0; }
void MusicPlayer::Play() {}
void MusicPlayer::Stop() {}
int MusicPlayer::Row() { return 0; }
int MusicPlayer::Order() { return 0; }
int MusicPlayer::TimeMs() { return 0; }
bool MusicPlayer::HasSong() const { return false; }
int MusicPlayer::Render(int16_t* interleaved, int frames) {
  for (int i = 0; i < 2 * frames; ++i) interleaved[i] = 0;
  return 0;
}
