#include "gtk/page_links.hpp"

#include <gtest/gtest.h>

namespace nook::shell {
namespace {

// What a handler saw: how often it ran, and with which data.
struct Seen {
  int calls = 0;
};

gboolean countMessage(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer data) {
  ++static_cast<Seen*>(data)->calls;
  return TRUE;
}

void countActivate(GSimpleAction*, GVariant*, gpointer data) { ++static_cast<Seen*>(data)->calls; }

bool emitMessage(WebKitUserContentManager* content, const char* name) {
  gboolean handled = FALSE;
  g_signal_emit_by_name(content, (std::string("script-message-with-reply-received::") + name).c_str(), nullptr,
                        nullptr, &handled);
  return handled;
}

bool messageHandlerPending(WebKitUserContentManager* content, const char* name) {
  const guint signal = g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
  return g_signal_has_handler_pending(content, signal, g_quark_from_string(name), FALSE);
}

TEST(PageLinks, MessagesStopReachingTheHandlerAndTheNameIsFreeAfterTheCut) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  Seen seen;
  {
    PageLinks links;
    links.addMessageHandler(content, "orrin", G_CALLBACK(countMessage), &seen);
    EXPECT_TRUE(emitMessage(content, "orrin"));
    EXPECT_EQ(seen.calls, 1);
    // Still registered: a second registration of the name is refused.
    EXPECT_FALSE(webkit_user_content_manager_register_script_message_handler_with_reply(content, "orrin", nullptr));

    links.cut();
    EXPECT_FALSE(messageHandlerPending(content, "orrin"));
    EXPECT_FALSE(emitMessage(content, "orrin"));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(webkit_user_content_manager_register_script_message_handler_with_reply(content, "orrin", nullptr));
    webkit_user_content_manager_unregister_script_message_handler(content, "orrin");
    links.cut();  // a second cut finds nothing left
  }
  // The links held their own reference: the manager outlived them, and this is the last one.
  g_object_unref(content);
}

TEST(PageLinks, DestroyingTheLinksCutsThem) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GSimpleAction* action = g_simple_action_new("probe", nullptr);
  Seen seen;
  {
    PageLinks links;
    links.addMessageHandler(content, "orrin", G_CALLBACK(countMessage), &seen);
    links.connect(action, "activate", G_CALLBACK(countActivate), &seen);
  }
  EXPECT_FALSE(emitMessage(content, "orrin"));
  g_action_activate(G_ACTION(action), nullptr);
  EXPECT_EQ(seen.calls, 0);
  g_object_unref(action);
  g_object_unref(content);
}

TEST(PageLinks, SignalsAreDisconnectedAndAGoneInstanceIsLeftAlone) {
  // Disconnecting from a finalised instance is a GLib critical: make it end the test run.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  GSimpleAction* kept = g_simple_action_new("kept", nullptr);
  GSimpleAction* gone = g_simple_action_new("gone", nullptr);
  Seen seen;
  PageLinks links;
  links.connect(kept, "activate", G_CALLBACK(countActivate), &seen);
  links.connect(gone, "activate", G_CALLBACK(countActivate), &seen);
  g_action_activate(G_ACTION(kept), nullptr);
  g_action_activate(G_ACTION(gone), nullptr);
  EXPECT_EQ(seen.calls, 2);
  g_object_unref(gone);  // as a web view goes with a window the user closed

  links.cut();
  EXPECT_FALSE(g_signal_has_handler_pending(kept, g_signal_lookup("activate", G_TYPE_SIMPLE_ACTION), 0, FALSE));
  g_action_activate(G_ACTION(kept), nullptr);
  EXPECT_EQ(seen.calls, 2);
  g_object_unref(kept);
}

TEST(PageLinks, TheSchemeTargetIsClearedByTheCutWhicheverGoesFirst) {
  int shell = 0;
  PageLinks links;
  gpointer releasedFirst = links.schemeTarget(&shell);
  gpointer keptByWebKit = links.schemeTarget(&shell);
  EXPECT_EQ(PageLinks::schemeData(keptByWebKit), &shell);
  PageLinks::releaseSchemeTarget(releasedFirst);  // the web context went before the shell

  links.cut();
  // A request that arrives now finds no shell to serve from (and is answered 503).
  EXPECT_EQ(PageLinks::schemeData(keptByWebKit), nullptr);
  PageLinks::releaseSchemeTarget(keptByWebKit);
}

}  // namespace
}  // namespace nook::shell
