#pragma once
// The platform seam. Services are written against these two interfaces; shell/gtk/ implements
// them with GTK and WebKitGTK, and another window system gets its own folder beside it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/color.hpp"

namespace nook::shell {

enum class Appearance { light, dark };

// A window with its web view. Every method runs on the main thread; a window that has closed
// ignores them.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual void setAppearance(Appearance appearance) = 0;
  virtual void setBackgroundColor(Rgba color) = 0;
  virtual void setWebViewBackgroundColor(Rgba color) = 0;
  virtual bool isFullscreen() const = 0;
  virtual void setFullscreen(bool on) = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void close() = 0;
  // Dispatches a plain DOM event named `name` on the page's window object.
  virtual void sendPageEvent(const std::string& name) = 0;
};

// The running application as the services see it.
class Application {
 public:
  virtual ~Application() = default;

  // Any thread. Queues `task` for the main thread; tasks run in the order they were posted.
  // Gives the error text when the event loop is gone and the task was dropped.
  virtual std::optional<std::string> post(std::function<void()> task) = 0;

  // Any thread. The windows that have a web view.
  virtual std::vector<std::shared_ptr<Window>> windows() const = 0;

  // Main thread. Hands a URL to the system's default handler; gives its error text on failure.
  virtual std::optional<std::string> openWithDefaultHandler(const std::string& url) = 0;

  // Main thread. Asks the system's store to consider showing its rating prompt; does nothing
  // where there is no store review facility.
  virtual void requestStoreReview() = 0;

  // Main thread. Calls `changed` on the main thread, for the process's life, whenever `file`
  // may have been written or replaced (also by another process); `changed` sorts out what did.
  virtual void watchFile(const std::filesystem::path& file, std::function<void()> changed) = 0;

  // Main thread. Ends the event loop; the process exits with `status`.
  virtual void exit(int status) = 0;
};

}  // namespace nook::shell
