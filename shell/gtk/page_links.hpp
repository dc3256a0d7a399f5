#pragma once
// Everything through which the page reaches the shell: script message handlers on the content
// manager, signal handlers on the web view and its context, and the target the app-local scheme
// serves from. The shell cuts them all at once on its way out, before the parts they lead to go;
// a message or a request that arrives afterwards finds nothing of the shell.
#include <memory>
#include <string>
#include <vector>

#include "gtk/compat.hpp"

namespace nook::shell {

class PageLinks {
 public:
  PageLinks() = default;
  PageLinks(const PageLinks&) = delete;
  PageLinks& operator=(const PageLinks&) = delete;
  ~PageLinks() { cut(); }

  // Registers `name` as a script message handler with replies on `content` and connects
  // `handler` to its messages with `data`. Holds `content` until the cut.
  void addMessageHandler(WebKitUserContentManager* content, const std::string& name, GCallback handler,
                         gpointer data);

  // Connects `handler` to `signal` of `instance` with `data`. The instance may be finalised
  // before the cut (the user closed the window); then there is nothing left to disconnect.
  void connect(gpointer instance, const char* signal, GCallback handler, gpointer data);

  // The user data for a URI scheme callback, with its destroy notify: schemeData() of it is
  // `data` until the cut, then null. It stays valid for as long as the web context keeps it.
  gpointer schemeTarget(void* data);
  static void releaseSchemeTarget(gpointer target);
  static void* schemeData(gpointer target);

  // Disconnects and unregisters everything; the scheme's target is cleared. Safe to repeat.
  void cut();

 private:
  struct MessageHandler {
    WebKitUserContentManager* content;  // a reference of ours
    std::string name;
    gulong id;
  };
  struct Connection {
    GWeakRef instance;
    gulong id;
  };
  struct SchemeTarget {
    void* data;
  };

  std::vector<MessageHandler> messageHandlers_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<std::shared_ptr<SchemeTarget>> schemeTargets_;
};

}  // namespace nook::shell
