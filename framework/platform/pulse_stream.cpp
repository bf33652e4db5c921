// EndOwnPulseStreams over libpulse's plain main loop, polled with a deadline.
#include "framework/platform/pulse_stream.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Search {
  const char* name;
  std::vector<uint32_t> found;  // sink input indices
  bool done = false;
};

void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* user) {
  Search* search = static_cast<Search*>(user);
  if (eol != 0 || info == nullptr) {
    search->done = true;
    return;
  }
  const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  const char* name = pa_proplist_gets(info->proplist, PA_PROP_MEDIA_NAME);
  if (pid != nullptr && name != nullptr && std::atoi(pid) == static_cast<int>(getpid()) &&
      std::strcmp(name, search->name) == 0) {
    search->found.push_back(info->index);
  }
}

void OnKilled(pa_context*, int success, void* user) {
  int* ended = static_cast<int*>(user);
  if (success) ++*ended;
}

}  // namespace

int EndOwnPulseStreams(const char* streamName, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return 0;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "stream closer");
  if (context == nullptr) {
    pa_mainloop_free(loop);
    return 0;
  }
  // Runs the loop until `finished` holds or the deadline passes; false on timeout or when
  // the connection failed.
  auto runUntil = [&](auto finished) {
    while (!finished()) {
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return false;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0) {
        return false;
      }
    }
    return true;
  };

  int ended = 0;
  Search search;
  search.name = streamName;
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
      runUntil([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; })) {
    pa_operation* list = pa_context_get_sink_input_info_list(context, OnSinkInput, &search);
    if (list != nullptr) {
      runUntil([&] { return search.done; });
      pa_operation_unref(list);
    }
    for (uint32_t index : search.found) {
      pa_operation* kill = pa_context_kill_sink_input(context, index, OnKilled, &ended);
      if (kill == nullptr) continue;
      runUntil([&] { return pa_operation_get_state(kill) != PA_OPERATION_RUNNING; });
      pa_operation_unref(kill);
    }
  }
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return ended;
}
