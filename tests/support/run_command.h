// RunCommand: runs a command line through the shell and returns its exit status (-1 when it
// did not exit normally or could not start) with all it wrote to standard output; add "2>&1"
// to the command to collect standard error too.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandResult {
  int status;
  std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult r{-1, std::string()};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[512];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, got);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
