// ConfigDialog: the OK/Cancel handling of the configuration dialog, apart from its toolkit.
#include "framework/config_dialog.h"

const char* const ConfigDialog::kRateTexts[kRateCount] = {"16000", "22050", "44100"};
const int ConfigDialog::kRates[kRateCount] = {16000, 22050, 44100};

int ConfigDialog::Command(int id, const ConfigDialogControls& controls) {
  if (id == kOk) {
    if (controls.fullscreenMarked) {
      screenMode = 1;
    } else if (controls.windowMarked) {
      screenMode = 0;
    }
    // The list is not editable, so its entry is one of the three; anything else keeps the rate.
    if (controls.rateEntry >= 0 && controls.rateEntry < kRateCount) {
      mixingRate = kRates[controls.rateEntry];
    }
    return kOk;
  }
  if (id == kCancel) return kCancel;
  return 0;
}
