#include "gtk/gtk_window.hpp"

#include <cstdio>
#include <utility>

#include "content/json.hpp"

namespace nook::shell {

GdkRGBA toGdk(Rgba c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

GtkShellWindow::GtkShellWindow(GtkApplication* app, const WindowDescription& d, WebKitWebView* view,
                               const std::vector<Icon>& icons)
    : label_(d.label), view_(view), background_(d.background) {
  GtkWidget* widget = gtk_application_window_new(app);
  window_ = GTK_WINDOW(widget);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(widget), FALSE);
  gtk_window_set_title(window_, d.title.c_str());
  gtk_window_set_default_size(window_, d.width, d.height);
  gtk_window_set_resizable(window_, TRUE);
  GdkGeometry hints{};
  hints.min_width = d.minWidth;
  hints.min_height = d.minHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);

  GList* pixbufs = nullptr;
  for (const Icon& icon : icons) {
    // The pixel data is static and outlives the pixbufs, so it is not copied.
    pixbufs = g_list_append(pixbufs, gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB,
                                                              TRUE, 8, icon.size, icon.size,
                                                              icon.size * 4, nullptr, nullptr));
  }
  gtk_window_set_icon_list(window_, pixbufs);
  g_list_free_full(pixbufs, g_object_unref);

  css_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  applyBackground();
  GdkRGBA viewBackground = toGdk(background_);
  webkit_web_view_set_background_color(view_, &viewBackground);

  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view_));
  g_signal_connect(widget, "destroy", G_CALLBACK(handleDestroy), this);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(handleWindowState), this);
  g_signal_connect(widget, "realize", G_CALLBACK(handleRealize), this);
}

void GtkShellWindow::handleDestroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  w->window_ = nullptr;
  w->view_ = nullptr;
  g_clear_object(&w->css_);
  if (w->destroyed_) std::exchange(w->destroyed_, nullptr)();
}

gboolean GtkShellWindow::handleWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<GtkShellWindow*>(self)->fullscreen_ =
      (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

void GtkShellWindow::handleRealize(GtkWidget* widget, gpointer self) {
  compat::setNativeWindowBackground(widget, toGdk(static_cast<GtkShellWindow*>(self)->background_));
}

void GtkShellWindow::applyBackground() {
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%d, %d, %d, %g); }",
                background_.r, background_.g, background_.b, background_.a / 255.0);
  gtk_css_provider_load_from_data(css_, css, -1, nullptr);
  compat::setNativeWindowBackground(GTK_WIDGET(window_), toGdk(background_));
}

void GtkShellWindow::setAppearance(Appearance appearance) {
  if (!window_) return;
  // GTK 3 keeps the preference per screen; the shell has one window, so this is its theme.
  // WebKit follows it for the page's prefers-color-scheme as well.
  g_object_set(gtk_widget_get_settings(GTK_WIDGET(window_)), "gtk-application-prefer-dark-theme",
               appearance == Appearance::dark, nullptr);
}

void GtkShellWindow::setBackgroundColor(Rgba color) {
  if (!window_) return;
  background_ = color;
  applyBackground();
}

void GtkShellWindow::setWebViewBackgroundColor(Rgba color) {
  if (!view_) return;
  GdkRGBA rgba = toGdk(color);
  webkit_web_view_set_background_color(view_, &rgba);
}

void GtkShellWindow::setFullscreen(bool on) {
  if (!window_) return;
  if (on) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

void GtkShellWindow::setTitle(const std::string& title) {
  if (window_) gtk_window_set_title(window_, title.c_str());
}

void GtkShellWindow::sendPageEvent(const std::string& name) {
  if (!view_) return;
  // The name goes in as a JSON string, never as script text of its own.
  const std::string script = "window.dispatchEvent(new Event(" + jsonText(Json(name)) + "));";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShellWindow::close() {
  if (window_) gtk_window_close(window_);
}

}  // namespace nook::shell
