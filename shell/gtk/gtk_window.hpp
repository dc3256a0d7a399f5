#pragma once
// The window `main` with its web view: GTK's side of nook::shell::Window.
#include <functional>
#include <memory>
#include <string>

#include "app/app_description.hpp"
#include "app/host.hpp"
#include "gtk/compat.hpp"

namespace nook::shell {

class GtkShellWindow final : public Window {
 public:
  // Creates the GTK window and its web view (not yet shown, nothing loaded).
  GtkShellWindow(GtkApplication* app, const WindowDescription& description, WebKitWebView* view,
                 const std::vector<Icon>& icons);

  const std::string& label() const override { return label_; }
  void setAppearance(Appearance appearance) override;
  void setBackgroundColor(Rgba color) override;
  void setWebViewBackgroundColor(Rgba color) override;
  bool isFullscreen() const override { return fullscreen_; }
  void setFullscreen(bool on) override;
  void setTitle(const std::string& title) override;
  void close() override;
  void sendPageEvent(const std::string& name) override;

  GtkWindow* gtkWindow() const { return window_; }
  WebKitWebView* webView() const { return view_; }
  bool isOpen() const { return window_ != nullptr; }

  // Called once when GTK destroys the window.
  void onDestroyed(std::function<void()> callback) { destroyed_ = std::move(callback); }

 private:
  static void handleDestroy(GtkWidget*, gpointer self);
  static gboolean handleWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void handleRealize(GtkWidget*, gpointer self);
  void applyBackground();

  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkCssProvider* css_ = nullptr;
  Rgba background_;
  bool fullscreen_ = false;
  std::function<void()> destroyed_;
};

GdkRGBA toGdk(Rgba color);

}  // namespace nook::shell
