// tessarin_dialog: the modal GTK 3 dialog built from resources/config_dialog.ui, in a process
// of its own; framework/platform/config_dialog_helper.h gives its protocol.
#include <gtk/gtk.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "framework/config_dialog.h"
#include "framework/platform/config_dialog_helper.h"
#include "resources/config_dialog_ui.h"  // kConfigDialogUi, generated from the UI file

namespace {

void RespondOk(GtkButton*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), ConfigDialog::kOk);
}

void RespondCancel(GtkButton*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), ConfigDialog::kCancel);
}

// Enter on the closed "MixingRate" list ends with OK, as anywhere else in the dialog; GTK
// would open the list instead. An open list has a window of its own and keeps its Enter.
gboolean EnterOnRateList(GtkWidget* dialog, GdkEventKey* key, gpointer rate) {
  if (key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter &&
      key->keyval != GDK_KEY_ISO_Enter) {
    return FALSE;
  }
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  GtkWidget* list = GTK_WIDGET(rate);
  if (focus == nullptr || (focus != list && !gtk_widget_is_ancestor(focus, list))) return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), ConfigDialog::kOk);
  return TRUE;
}

// Lets the dialog's window actually leave the screen before the main window comes.
void Drain() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// The entry of the "MixingRate" list whose text is `rate` exactly; -1 for any other text.
int RateEntry(const char* rate) {
  for (int i = 0; i < ConfigDialog::kRateCount; ++i) {
    if (std::strcmp(rate, ConfigDialog::kRateTexts[i]) == 0) return i;
  }
  return -1;
}

// Runs the dialog, opening with the controls `initial`; returns ConfigDialog::kOk or kCancel
// with the controls as they were at the end, or 0 when no dialog can be shown (a line goes
// to standard error then).
int RunDialog(const char* title, const ConfigDialogControls& initial,
              ConfigDialogControls& controls) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: no display to show the dialog on.\n", title);
    return 0;
  }
  GtkBuilder* builder = gtk_builder_new();
  GError* error = nullptr;
  if (!gtk_builder_add_from_string(builder, kConfigDialogUi, -1, &error)) {
    std::fprintf(stderr, "%s: %s\n", title, error ? error->message : "bad dialog layout");
    if (error) g_error_free(error);
    g_object_unref(builder);
    return 0;
  }
  GtkWidget* dialog = GTK_WIDGET(gtk_builder_get_object(builder, "dialog"));
  GtkToggleButton* fullscreen = GTK_TOGGLE_BUTTON(gtk_builder_get_object(builder, "fullscreen"));
  GtkToggleButton* windowed = GTK_TOGGLE_BUTTON(gtk_builder_get_object(builder, "window"));
  GtkComboBoxText* rate = GTK_COMBO_BOX_TEXT(gtk_builder_get_object(builder, "rate"));
  GtkWidget* ok = GTK_WIDGET(gtk_builder_get_object(builder, "ok"));
  GtkWidget* cancel = GTK_WIDGET(gtk_builder_get_object(builder, "cancel"));

  gtk_toggle_button_set_active(windowed, initial.windowMarked);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  for (int i = 0; i < ConfigDialog::kRateCount; ++i) {
    gtk_combo_box_text_append_text(rate, ConfigDialog::kRateTexts[i]);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(rate), initial.rateEntry);

  g_signal_connect(ok, "clicked", G_CALLBACK(RespondOk), dialog);
  g_signal_connect(cancel, "clicked", G_CALLBACK(RespondCancel), dialog);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(EnterOnRateList), rate);
  // Enter ends with OK: it is the default, which a focused radio button passes Enter on to;
  // a focused Cancel takes it for itself. Escape and the window manager's close end with
  // Cancel.
  gtk_widget_grab_default(ok);
  gtk_widget_grab_focus(ok);

  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  controls.fullscreenMarked = gtk_toggle_button_get_active(fullscreen);
  controls.windowMarked = gtk_toggle_button_get_active(windowed);
  controls.rateEntry = gtk_combo_box_get_active(GTK_COMBO_BOX(rate));

  gtk_widget_destroy(dialog);
  g_object_unref(builder);
  Drain();
  return response == ConfigDialog::kOk ? ConfigDialog::kOk : ConfigDialog::kCancel;
}

}  // namespace

int main(int argc, char** argv) {
  ConfigDialogControls initial;
  if (argc == 3) initial.rateEntry = RateEntry(argv[2]);
  if ((argc != 2 && argc != 3) || initial.rateEntry < 0) {
    std::fprintf(stderr, "usage: %s <title> [16000|22050|44100]\n", kDialogHelperName);
    return 2;
  }
  // The dialog belongs to the program that started it: it ends when that program does
  // (killed, say), and never shows when the program is already gone.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 1;
  g_set_prgname("tessarin");  // the dialog's window class, as the program's own
  ConfigDialogControls controls;
  const int response = RunDialog(argv[1], initial, controls);
  if (response == 0) return 1;
  std::printf("%d %d %d %d\n", response, controls.fullscreenMarked, controls.windowMarked,
              controls.rateEntry);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
