#include "gtk/page_links.hpp"

namespace nook::shell {

void PageLinks::addMessageHandler(WebKitUserContentManager* content, const std::string& name, GCallback handler,
                                  gpointer data) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
  const gulong id =
      g_signal_connect(content, ("script-message-with-reply-received::" + name).c_str(), handler, data);
  messageHandlers_.push_back({WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content)), name, id});
}

void PageLinks::connect(gpointer instance, const char* signal, GCallback handler, gpointer data) {
  auto connection = std::make_unique<Connection>();
  g_weak_ref_init(&connection->instance, instance);
  connection->id = g_signal_connect(instance, signal, handler, data);
  connections_.push_back(std::move(connection));
}

gpointer PageLinks::schemeTarget(void* data) {
  auto target = std::make_shared<SchemeTarget>(SchemeTarget{data});
  schemeTargets_.push_back(target);
  return new std::shared_ptr<SchemeTarget>(std::move(target));
}

void PageLinks::releaseSchemeTarget(gpointer target) { delete static_cast<std::shared_ptr<SchemeTarget>*>(target); }

void* PageLinks::schemeData(gpointer target) { return (*static_cast<std::shared_ptr<SchemeTarget>*>(target))->data; }

void PageLinks::cut() {
  for (MessageHandler& handler : messageHandlers_) {
    g_signal_handler_disconnect(handler.content, handler.id);
    webkit_user_content_manager_unregister_script_message_handler(handler.content, handler.name.c_str());
    g_object_unref(handler.content);
  }
  messageHandlers_.clear();
  for (const std::unique_ptr<Connection>& connection : connections_) {
    if (gpointer instance = g_weak_ref_get(&connection->instance)) {
      g_signal_handler_disconnect(instance, connection->id);
      g_object_unref(instance);
    }
    g_weak_ref_clear(&connection->instance);
  }
  connections_.clear();
  for (const std::shared_ptr<SchemeTarget>& target : schemeTargets_) target->data = nullptr;
  schemeTargets_.clear();
}

}  // namespace nook::shell
