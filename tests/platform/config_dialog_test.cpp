// The configuration dialog's OK/Cancel handling, and Show without a display.
#include "framework/config_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
  EXPECT_EQ(dialog.Show(nullptr), 0);
  EXPECT_EQ(dialog.screenMode, 0);
  EXPECT_EQ(dialog.mixingRate, 0);
}

}  // namespace
