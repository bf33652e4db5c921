// assetgen's command line: --help, options it does not know and names it refuses leave no
// folder behind and exit with the usage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string out;  // standard output only
};

Outcome RunAssetgen(const fs::path& cwd, const std::string& args) {
  const std::string command =
      "cd '" + cwd.string() + "' && '" ASSETGEN_EXE "' " + args + " 2>/dev/null";
  Outcome r{-1, std::string()};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[512];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, got);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(AssetgenCommandLine, HelpAndBadArgumentsWriteNothing) {
  const fs::path dir = fs::path(::testing::TempDir()) / "tessarin_assetgen_cli";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char* args;
    int status;
    bool usageOnStdout;
  } cases[] = {
      {"--help", 0, true},
      {"-h", 0, true},
      {"", 2, false},
      {"--out", 2, false},
      {"-", 2, false},
      {"''", 2, false},
      {"a b", 2, false},
      {"--contact-sheet", 2, false},
      {"--contact-sheet --help sheet.png", 2, false},
      {"--contact-sheet pack -o", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = RunAssetgen(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.find("usage: assetgen") != std::string::npos, c.usageOnStdout);
    EXPECT_TRUE(fs::is_empty(dir));
  }
  fs::remove_all(dir);
}

}  // namespace
