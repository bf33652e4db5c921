// Progress bar and progress lines.
#include "tools/capture/progress.h"

#include <cstdint>

// Reports how far a run has come, with speed and time left estimated from the average rate since
// construction. Update is called with the running count and decides whether a redraw or a new line
// is due; Finish draws the last state and ends the bar's line. A total below 1 becomes 1, so the
// divisions by it are defined.
Progress::Progress(int total, bool enabled, bool terminal)
    : total_(total > 0 ? total : 1), enabled_(enabled), terminal_(terminal),
      start_(Steady::now()), lastDraw_(start_) {}

double Progress::Seconds() const {
  return std::chrono::duration<double>(Steady::now() - start_).count();
}

std::string Progress::Clock(double seconds) {
  // Rounds to the nearest second: 64.6 becomes 65, shown as "1:05".
  long s = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

std::string Progress::Text(int done) const {
  const double elapsed = Seconds();
  const double fps = elapsed > 0 ? done / elapsed : 0;
  const std::string left = fps > 0 ? Clock((total_ - done) / fps) : "?";
  char text[160];
  if (terminal_) {
    constexpr int kWidth = 30;
    char bar[kWidth + 1];
    // Widened to 64 bits before multiplying; 450 of 600 frames fill 450 * 30 / 600 = 22 cells.
    const int filled = static_cast<int>(int64_t(done) * kWidth / total_);
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::snprintf(text, sizeof text, "\r[%s] %d/%d frames  %.0f fps  %s left \x1b[K", bar, done,
                  total_, fps, left.c_str());
  } else {
    std::snprintf(text, sizeof text, "capture: %d/%d frames (%d%%), %.0f fps, %s left\n", done,
                  total_, static_cast<int>(int64_t(done) * 100 / total_), fps, left.c_str());
  }
  return text;
}

void Progress::Update(int done) {
  if (!enabled_) return;
  if (terminal_) {
    const Steady::time_point now = Steady::now();
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    drawn_ = true;
    std::fputs(Text(done).c_str(), stderr);
    std::fflush(stderr);
  } else if (int64_t(done) * 10 >= int64_t(nextTenth_) * total_ && nextTenth_ < 10) {
    while (nextTenth_ < 10 && int64_t(done) * 10 >= int64_t(nextTenth_) * total_) ++nextTenth_;
    // One line even if a step crosses several tenths: 5 of 20 frames moves nextTenth_ from 1 to 3.
    std::fputs(Text(done).c_str(), stderr);
  }
}

void Progress::Finish(int done) {
  if (!enabled_ || !terminal_) return;
  std::fputs(Text(done).c_str(), stderr);
  std::fputs("\n", stderr);
  drawn_ = false;
}
