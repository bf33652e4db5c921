// Progress of a capture on stderr. On a terminal: one bar redrawn in place (frames done,
// frames per second, time left), at most ten times a second. Otherwise: a plain line at
// every tenth of the work, so logs stay short.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class Progress {
 public:
  // `total`: frames to run; `enabled` false draws nothing. `terminal`: draw the bar.
  Progress(int total, bool enabled, bool terminal);

  void Update(int done);
  void Finish(int done);  // ends the bar's line
  double Seconds() const;  // since construction

  // "1:05" / "1:02:03" for a number of seconds.
  static std::string Clock(double seconds);

 private:
  using Steady = std::chrono::steady_clock;

  std::string Text(int done) const;

  int total_;
  bool enabled_, terminal_;
  Steady::time_point start_, lastDraw_;
  int nextTenth_ = 1;
  bool drawn_ = false;
};
