// The configuration dialog's OK/Cancel handling, Show's exchange with its helper program, the
// helper's arguments, and Show without a display.
#include "framework/config_dialog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ConfigDialog, CommandsSetTheChoices) {
  const struct {
    const char* name;
    int id;
    ConfigDialogControls controls;
    int result, screenMode, mixingRate;
  } cases[] = {
      {"OK untouched", ConfigDialog::kOk, ConfigDialogControls{}, 1, 0, 22050},
      {"OK fullscreen 44100", ConfigDialog::kOk, {1, 0, 2}, 1, 1, 44100},
      {"OK window 16000", ConfigDialog::kOk, {0, 1, 0}, 1, 0, 16000},
      {"Cancel after choosing", ConfigDialog::kCancel, {1, 0, 2}, 2, 0, 0},
      {"other control", 1007, {1, 0, 2}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ConfigDialog dialog;
    EXPECT_EQ(dialog.Command(c.id, c.controls), c.result) << c.name;
    EXPECT_EQ(dialog.screenMode, c.screenMode) << c.name;
    EXPECT_EQ(dialog.mixingRate, c.mixingRate) << c.name;
  }
}

TEST(ConfigDialog, OkWithNoModeMarkedKeepsTheEarlierMode) {
  ConfigDialog dialog;
  dialog.screenMode = 1;
  EXPECT_EQ(dialog.Command(ConfigDialog::kOk, {0, 0, 1}), 1);
  EXPECT_EQ(dialog.screenMode, 1);
  EXPECT_EQ(dialog.mixingRate, 22050);
}

TEST(ConfigDialog, TitleAndEntries) {
  struct Named : ConfigDialog {
    const char* GetTitle() override { return "Named - Configration"; }
  };
  Named named;
  ConfigDialog& base = named;
  EXPECT_STREQ(ConfigDialog().GetTitle(), "Configration");
  EXPECT_STREQ(base.GetTitle(), "Named - Configration");
  EXPECT_STREQ(ConfigDialog::kRateTexts[0], "16000");
  EXPECT_STREQ(ConfigDialog::kRateTexts[1], "22050");
  EXPECT_STREQ(ConfigDialog::kRateTexts[2], "44100");
}

TEST(ConfigDialog, ShowWithoutDisplayIsCancel) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ConfigDialog dialog;
  dialog.helperProgram = DIALOG_HELPER;
  EXPECT_EQ(dialog.Show(nullptr), 0);
  EXPECT_EQ(dialog.screenMode, 0);
  EXPECT_EQ(dialog.mixingRate, 0);
}

// The helper program checks its arguments before it looks for a display: a bad rate or
// count is its usage (exit 2); good ones reach the display check (exit 1 here).
TEST(ConfigDialog, HelperChecksItsArguments) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const struct {
    const char* arguments;
    int exitStatus;
  } cases[] = {
      {"T", 1},          {"T 16000", 1},   {"T 22050", 1}, {"T 44100", 1},
      {"", 2},           {"T 12345", 2},   {"T 4410", 2},  {"T 44100x", 2},
      {"T ' 44100'", 2}, {"T 044100", 2}, {"T ''", 2},    {"T 44100 44100", 2},
  };
  for (const auto& c : cases) {
    const std::string command =
        std::string("'") + DIALOG_HELPER + "' " + c.arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << c.arguments;
  }
}

// Show takes the helper's one line and exit status: stand-in helpers answer as the dialog
// would, or break the protocol.
TEST(ConfigDialog, ShowAppliesTheHelpersAnswer) {
  const std::string dir = ::testing::TempDir() + "tessarin_dialog_helpers";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    const char* script;  // the stand-in helper's body
    int initialRate, shown, screenMode, mixingRate;
  } cases[] = {
      {"ok-fullscreen-44100", "echo 1 1 0 2", 0, 1, 1, 44100},
      {"ok-untouched", "echo 1 0 1 1", 0, 1, 0, 22050},
      {"cancel", "echo 2 1 0 2", 0, 0, 0, 0},
      {"no-display", "echo no display >&2; exit 1", 0, 0, 0, 0},
      {"half-answer", "echo 1 1", 0, 0, 0, 0},
      {"answer-then-failure", "echo 1 1 0 2; exit 3", 0, 0, 0, 0},
      {"title-argument", "[ $# = 1 ] && [ \"$1\" = Configration ] && echo 1 1 0 0", 0, 1, 1, 16000},
      // The preset rate goes to the helper; the answer, not the preset, is what counts.
      {"rate-argument", "[ $# = 2 ] && [ \"$2\" = 44100 ] && echo 1 0 1 0", 44100, 1, 0, 16000},
      {"refused-rate", "echo usage >&2; exit 2", 11025, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    std::ofstream(path) << "#!/bin/sh\n" << c.script << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    ConfigDialog dialog;
    dialog.helperProgram = path.c_str();
    dialog.initialRate = c.initialRate;
    EXPECT_EQ(dialog.Show(nullptr), c.shown);
    EXPECT_EQ(dialog.screenMode, c.screenMode);
    EXPECT_EQ(dialog.mixingRate, c.mixingRate);
  }
  ConfigDialog missing;
  const std::string none = dir + "/none";
  missing.helperProgram = none.c_str();
  EXPECT_EQ(missing.Show(nullptr), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
