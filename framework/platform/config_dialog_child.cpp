// ConfigDialog::Show: starts the dialog's helper program with a pipe on its standard output,
// reads its one line, waits for it to end, then applies the answer with Command.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "framework/config_dialog.h"
#include "framework/paths.h"
#include "framework/platform/config_dialog_helper.h"

extern char** environ;

namespace {

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The helper beside the program, else in the installed layout's libexec folder; empty when
// neither is there.
std::string FindHelper() {
  const std::string folder = ExecutableDirectory(nullptr);
  if (folder.empty()) return std::string();
  for (const std::string& path : {folder + "/" + kDialogHelperName,
                                  folder + "/../libexec/tessarin/" + kDialogHelperName}) {
    if (IsExecutable(path)) return path;
  }
  return std::string();
}

// Runs `program` with `title` and, when not empty, `rate`; returns what it wrote on standard output (at most a few
// bytes are expected) and sets `exitStatus` (-1 when it did not exit normally). Returns
// false when it could not be started.
bool RunHelper(const std::string& program, const char* title, const std::string& rate,
               std::string& output, int& exitStatus) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(title),
                  rate.empty() ? nullptr : const_cast<char*>(rate.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  char buffer[64];
  for (;;) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got > 0 && output.size() < 256) output.append(buffer, static_cast<size_t>(got));
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace

// `owner` would be an SDL window; the dialog runs before any exists, so it has no parent.
int ConfigDialog::Show(void* /*owner*/) {
  const std::string program = helperProgram ? std::string(helperProgram) : FindHelper();
  if (program.empty()) {
    std::fprintf(stderr, "%s: the dialog program %s is not installed beside the program.\n",
                 GetTitle(), kDialogHelperName);
    return 0;
  }
  std::string output;
  int exitStatus = -1;
  const std::string rate = initialRate ? std::to_string(initialRate) : std::string();
  if (!RunHelper(program, GetTitle(), rate, output, exitStatus)) {
    std::fprintf(stderr, "%s: cannot start %s.\n", GetTitle(), program.c_str());
    return 0;
  }
  int response = 0;
  ConfigDialogControls controls;
  if (exitStatus == 1) return 0;  // no display: the helper has said so
  if (exitStatus != 0 ||
      std::sscanf(output.c_str(), "%d %d %d %d", &response, &controls.fullscreenMarked,
                  &controls.windowMarked, &controls.rateEntry) != 4) {
    std::fprintf(stderr, "%s: %s ended without an answer.\n", GetTitle(), program.c_str());
    return 0;
  }
  return Command(response == kOk ? kOk : kCancel, controls) == kOk ? 1 : 0;
}
