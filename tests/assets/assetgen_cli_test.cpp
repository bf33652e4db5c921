// assetgen's command line: --help, options it does not know and names it refuses leave no
// folder behind and exit with the usage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_command.h"

namespace fs = std::filesystem;

namespace {

// Standard output only.
CommandResult RunAssetgen(const fs::path& cwd, const std::string& args) {
  return RunCommand("cd '" + cwd.string() + "' && '" ASSETGEN_EXE "' " + args + " 2>/dev/null");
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
    const CommandResult r = RunAssetgen(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output.find("usage: assetgen") != std::string::npos, c.usageOnStdout);
    EXPECT_TRUE(fs::is_empty(dir));
  }
  fs::remove_all(dir);
}

}  // namespace
