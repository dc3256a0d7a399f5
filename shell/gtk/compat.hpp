#pragma once
// Version differences of GTK and WebKitGTK, gathered in one place.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Replies to script messages (the command channel's answers) arrived in WebKitGTK 2.40;
// older versions would need answers delivered by evaluating a callback with JSON data.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the shell needs WebKitGTK 2.40 or newer (script message replies)"
#endif

namespace nook::shell::compat {

// GTK 3 paints a window's CSS background only when it first draws; until then the X server
// shows whatever the window's own background is, which defaults to nothing (often white
// behind a compositor). Setting the GdkWindow background makes the server fill it at once.
// Deprecated in GTK 3.22 with no replacement in GTK 3; drop this when moving to GTK 4.
inline void setNativeWindowBackground(GtkWidget* window, const GdkRGBA& color) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (GdkWindow* native = gtk_widget_get_window(window)) gdk_window_set_background_rgba(native, &color);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace nook::shell::compat
