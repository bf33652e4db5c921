// The configuration dialog's helper program, tessarin_dialog: it shows the GTK dialog in a
// process of its own, so the demo's process never loads GTK, Pango or fontconfig.
//
//   tessarin_dialog <title> [<rate>]
// Shows the modal dialog titled <title>, its "MixingRate" list on <rate> (one of
// ConfigDialog::kRateTexts, written alike; default 22050). Other arguments: the usage on
// standard error, exit 2, no dialog. When it ends (OK, Cancel, Escape, a close), writes
// one line to standard output, "<response> <fullscreenMarked> <windowMarked> <rateEntry>",
// response ConfigDialog::kOk or kCancel and the controls as ConfigDialogControls holds them,
// and exits 0. Without a display, exits 1 with one line on standard error and nothing on
// standard output. ConfigDialog::Show starts it, reads that line and applies Command.
#pragma once

// The helper's file name; it is looked for beside the program, then in
// <program dir>/../libexec/tessarin (the installed layout).
constexpr const char* kDialogHelperName = "tessarin_dialog";
