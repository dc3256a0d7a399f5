/*
 * Builds a modal error dialog, blocks on it until the user responds, then destroys it and drains
 * GTK's pending events.
 */
#include "gtk/startup_message.hpp"

#include <gtk/gtk.h>

namespace nook::shell {

void showMissingGraphicsMessage(const std::string& productName) {
  // No parent window is needed; the name is passed as an argument, so a percent sign in it stays
  // literal.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s cannot start", productName.c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "The graphics driver it draws with could not be loaded. Installing Mesa's drivers "
      "(the package libgl1-mesa-dri) should fix this; then start %s again.",
      productName.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), productName.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // Runs its own nested main loop, so the application's need not be running.
  gtk_dialog_run(GTK_DIALOG(dialog));
  // gtk_dialog_run returns with the dialog still alive.
  gtk_widget_destroy(dialog);
  // Let the window go from the screen before the process ends.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace nook::shell
