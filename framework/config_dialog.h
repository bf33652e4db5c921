// ConfigDialog: the settings asked for before the main window exists: screen mode and
// mixing rate. Show runs the modal GTK dialog in a helper process (framework/platform); the
// OK/Cancel handling lives here, apart from GTK, so it can be driven without a display.
#pragma once

// What the dialog's controls hold when a command arrives.
struct ConfigDialogControls {
  int fullscreenMarked = 0;  // "Fullscreen DirectDraw"
  int windowMarked = 1;      // "Standard Windows GUI", marked when the dialog opens
  int rateEntry = 1;         // selected entry of the "MixingRate" list: 0, 1 or 2
};

class ConfigDialog {
 public:
  enum { kOk = 1, kCancel = 2 };  // command ids; also the dialog's end results

  // Entries of the "MixingRate" list, in order.
  static constexpr int kRateCount = 3;
  static const char* const kRateTexts[kRateCount];  // "16000", "22050", "44100"
  static const int kRates[kRateCount];

  virtual const char* GetTitle() { return "Configration"; }

  // Runs the dialog modally on `owner` (a window handle, may be null), in a child process
  // (framework/platform/config_dialog_helper.h), and waits for it to end. Returns 1 when it
  // ended with OK, 0 on Cancel, on closing it, or when no dialog can be shown (no display,
  // no helper program; a line goes to standard error then).
  int Show(void* owner);

  // Handles a command of the dialog. OK stores the marked screen mode and the chosen rate;
  // Cancel changes nothing. Returns the end result (kOk, kCancel), or 0 for any other id
  // (the dialog goes on).
  int Command(int id, const ConfigDialogControls& controls);

  int screenMode = 0;  // 1: fullscreen; 0: window
  int mixingRate = 0;  // 16000, 22050 or 44100 after OK
  // The rate the "MixingRate" list opens on (one of kRates); 0: its first choice, 22050.
  int initialRate = 0;
  // The helper program Show starts; null: the one installed with the program.
  const char* helperProgram = nullptr;
};
