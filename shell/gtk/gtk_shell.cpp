// The GTK 3 + WebKitGTK 4.1 window system: implements runWindowSystem().
//
//  - GtkHost            nook::shell::Application: the main-thread queue, the window list, the
//                       default URL handler, exit
//  - serveAppFile       the app-local scheme: embedded files with content types and the policy,
//                       answered at once, their bodies decompressed by file workers
//  - message handling   the command channel's transport: a script message handler with replies
//  - runWindowSystem    services, window, page, event loop
//
// Supported: one window with one web view, keyboard accelerators for quit (Ctrl+Q), close window
// (Ctrl+W) and full screen (F11); edit shortcuts stay with the web view. There is no store
// review facility here, so requestStoreReview does nothing.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/channel.hpp"
#include "app/crash_reloads.hpp"
#include "app/csp.hpp"
#include "app/engine_settings.hpp"
#include "app/failure_text.hpp"
#include "app/content_type.hpp"
#include "app/file_answer.hpp"
#include "app/main_queue.hpp"
#include "app/private_directory.hpp"
#include "app/shader_cache.hpp"
#include "app/startup.hpp"
#include "app/task_pool.hpp"
#include "base/error.hpp"
#include "gtk/compat.hpp"
#include "gtk/deferred_stream.hpp"
#include "gtk/gl_display.hpp"
#include "gtk/gtk_window.hpp"
#include "gtk/page_links.hpp"
#include "gtk/startup_message.hpp"
#include "gtk/web_process_watch.hpp"

namespace nook::shell {
namespace {

constexpr const char* kChannelHandler = "orrin";

// ---------------------------------------------------------------------------------------------
// GtkHost

class GtkHost final : public Application {
 public:
  explicit GtkHost(GtkApplication* app) : app_(app), queue_(makeQueue()) {}

  std::optional<std::string> post(std::function<void()> task) override {
    return queue_->post(std::move(task));
  }

  std::vector<std::shared_ptr<Window>> windows() const override {
    std::lock_guard lock(mutex_);
    return {windows_.begin(), windows_.end()};
  }

  // Launched here rather than by gtk_show_uri_on_window: given a parent window, GTK 3.24
  // launches asynchronously and answers success before it knows (no handler for the scheme, an
  // address too long to pass on), showing the failure only as a warning.
  std::optional<std::string> openWithDefaultHandler(const std::string& url) override {
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
    gdk_app_launch_context_set_timestamp(context, gtk_get_current_event_time());
    GError* error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(context), &error);
    g_object_unref(context);
    if (launched) return std::nullopt;
    std::string text = error ? error->message : "no handler";
    g_clear_error(&error);
    return text;
  }

  void requestStoreReview() override {}

  void watchFile(const std::filesystem::path& file, std::function<void()> changed) override {
    GFile* watched = g_file_new_for_path(file.c_str());
    // Saves rename a new file over the old one: with moves watched, that is one event.
    GFileMonitor* monitor = g_file_monitor_file(watched, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(watched);
    if (!monitor) return;  // nothing tells this instance of the others' saves; its reads still see them
    g_signal_connect_data(
        monitor, "changed",
        G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer callback) {
          if (event != G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED) (*static_cast<std::function<void()>*>(callback))();
        }),
        new std::function<void()>(std::move(changed)),
        [](gpointer callback, GClosure*) { delete static_cast<std::function<void()>*>(callback); },
        GConnectFlags{});
    monitors_.push_back(monitor);  // kept for the process's life, like the callback
  }

  void exit(int status) override {
    status_ = status;
    g_application_quit(G_APPLICATION(app_));
  }

  void addWindow(std::shared_ptr<GtkShellWindow> window) {
    std::lock_guard lock(mutex_);
    windows_.push_back(std::move(window));
  }

  void removeWindow(const GtkShellWindow* window) {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [&](const auto& w) { return w.get() == window; });
  }

  // The event loop has ended: later posts fail and their work is dropped.
  void closeQueue() { queue_->close("the event loop is not running"); }

  int status() const { return status_; }

 private:
  // Each wake-up holds the queue, not the host, so one that fires after the host is gone finds
  // a closed, empty queue.
  static std::shared_ptr<MainQueue> makeQueue() {
    auto self = std::make_shared<std::weak_ptr<MainQueue>>();
    auto queue = std::make_shared<MainQueue>([self] {
      if (std::shared_ptr<MainQueue> q = self->lock()) {
        g_idle_add_full(G_PRIORITY_DEFAULT, drain, new std::shared_ptr<MainQueue>(std::move(q)),
                        [](gpointer p) { delete static_cast<std::shared_ptr<MainQueue>*>(p); });
      }
    });
    *self = queue;
    return queue;
  }

  static gboolean drain(gpointer queue) {
    (*static_cast<std::shared_ptr<MainQueue>*>(queue))->drain();
    return G_SOURCE_REMOVE;
  }

  GtkApplication* app_;
  std::shared_ptr<MainQueue> queue_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<GtkShellWindow>> windows_;
  std::vector<GFileMonitor*> monitors_;  // main thread only
  std::atomic<int> status_{0};
};

// ---------------------------------------------------------------------------------------------
// The app-local scheme

struct Shell {
  Shell(const AppDescription& d, const ProbeHooks& h, ShaderCache& s)
      : description(d), hooks(h), shaderCache(s), files(*d.files, d.policy) {}

  const AppDescription& description;
  const ProbeHooks& hooks;
  ShaderCache& shaderCache;
  FileResponder files;
  GtkApplication* app = nullptr;
  std::unique_ptr<GtkHost> host;
  std::unique_ptr<Channel> channel;
  std::shared_ptr<GtkShellWindow> window;
  // The web view does not keep its context alive; the shell holds it for the process's life.
  WebKitWebContext* webContext = nullptr;
  // Cut before the channel and the window go. The scheme's target is kept by WebKit for as long
  // as the web context lives, which may be longer than the shell.
  PageLinks links;
  CrashReloads crashes;
  WebProcessWatch webProcesses;
  CrashReloads::Clock::time_point loadStarted = CrashReloads::Clock::now();
  // Decompresses the files the page asks for, so that the window never waits on it. Declared
  // last: it finishes what is queued before anything it uses goes.
  TaskPool fileWorkers{2};
};

void finishWithStatus(WebKitURISchemeRequest* request, guint status, const char* reason) {
  GInputStream* empty = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(empty);
}

// The answer's status and headers with `stream` for its body, which holds `answer.length` bytes.
void finishWithStream(WebKitURISchemeRequest* request, const FileAnswer& answer, GInputStream* stream) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.contentType.c_str());
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.length));
  webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.contentType.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// An answer whose body is there already; the bytes are handed over without a copy.
void finishWithAnswer(WebKitURISchemeRequest* request, FileAnswer answer) {
  if (answer.status == 500) {
    g_printerr("%s\n", answer.failure.c_str());
    return finishWithStatus(request, 500, "Internal Server Error");
  }
  const std::string_view body = answer.body();
  auto* holder = new std::shared_ptr<const std::string>(answer.bytes);
  GBytes* bytes = g_bytes_new_with_free_func(body.data(), body.size(), [](gpointer p) {
    delete static_cast<std::shared_ptr<const std::string>*>(p);
  }, holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finishWithStream(request, answer, stream);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serveAppFile(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(PageLinks::schemeData(data));
  if (!shell) return finishWithStatus(request, 503, "Service Unavailable");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    return finishWithStatus(request, 405, "Method Not Allowed");
  }
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  bool ours = uri && g_strcmp0(g_uri_get_host(uri), std::string(kAppHost).c_str()) == 0 &&
              g_uri_get_port(uri) == -1 && !g_uri_get_userinfo(uri);
  std::optional<std::string> path = ours ? decodeUrlPath(g_uri_get_path(uri)) : std::nullopt;
  if (uri) g_uri_unref(uri);
  if (!path) return finishWithStatus(request, 404, "Not Found");

  const EmbeddedEntry* entry = shell->description.files->lookup(*path);
  if (!entry) return finishWithStatus(request, 404, "Not Found");
  // HTML is small, and its body makes its policy: answered whole, here.
  if (isHtmlPath(entry->path)) return finishWithAnswer(request, shell->files.answer(*entry, ""));
  SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
  const char* rangeHeader = asked ? soup_message_headers_get_one(asked, "Range") : nullptr;
  std::string range = rangeHeader ? rangeHeader : "";

  // The answer goes to WebKit at once; a file worker decompresses its body meanwhile, and the
  // stream gives it to WebKit when it is there.
  const FileAnswer head = shell->files.head(*entry, range);
  if (head.length == 0) return finishWithAnswer(request, head);
  auto [stream, body] = DeferredBytes::make();
  finishWithStream(request, head, stream);
  g_object_unref(stream);
  shell->fileWorkers.submit([shell, entry, range = std::move(range), body = body, offset = head.offset,
                             length = head.length] {
    try {
      body->deliver(shell->files.contents(*entry, range), offset, length);
    } catch (const std::exception& e) {
      g_printerr("%s\n", e.what());
      body->fail(e.what());
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Command channel transport

bool isAppPage(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && g_str_has_prefix(uri, (std::string(kAppOrigin) + "/").c_str());
}

// A reply the page waits for. Sent once, on the main thread; one that is dropped because the
// event loop is gone is left to the process exit rather than freed off the main thread.
// The answer is made in the context of the message it answers: a JSC context of the shell's own
// (jsc_context_new) would start a second JavaScript VM in this process, and with one present
// WebKitGTK 2.50 never starts loading the page.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  void send(const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(std::exchange(reply, nullptr));
    g_object_unref(std::exchange(context, nullptr));
  }
};

gboolean handleCommandMessage(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  auto pending = std::make_shared<PendingReply>(PendingReply{
      webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
  Respond respond = [pending](Outcome outcome) { pending->send(outcome.envelope()); };
  std::shared_ptr<GtkShellWindow> window = shell->window;
  if (!shell->channel || !window || !isAppPage(window->webView()) || !jsc_value_is_string(value)) {
    respond(Outcome::error("malformed command message"));
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  shell->channel->dispatchMessage(window->label(), window, message, std::move(respond));
  return TRUE;
}

gboolean handleProbeMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*,
                            gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  char* text = jsc_value_to_string(value);
  if (shell->hooks.onMessage) shell->hooks.onMessage(text ? text : "", *shell->host);
  g_free(text);
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Web view policy: the window shows the app origin only and opens nothing by itself.

gboolean handleDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !g_str_has_prefix(uri, (std::string(kAppOrigin) + "/").c_str())) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean handlePermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

GtkWidget* handleCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Nothing the page offers is saved to disk behind the store's back.
void cancelDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

// The context menu keeps only editing: no reload, navigation, link or image items.
gboolean trimContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* at = items; at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        break;
      default:
        webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0;  // TRUE: show no menu at all
}

void setEnvironment(const char* name, const char* value) { g_setenv(name, value, TRUE); }

// Made before WebKit and Mesa put anything there, so that what they create is the user's alone.
// One that cannot be made is reported; whoever writes there later reports its own failure.
void makeApplicationDirectories(std::initializer_list<std::filesystem::path> directories) {
  for (const std::filesystem::path& dir : directories) {
    if (std::error_code ec = makeApplicationDirectory(dir)) {
      g_printerr("cannot make %s private: %s\n", dir.c_str(), ec.message().c_str());
    }
  }
}

// The web process of a page is known once its load has begun; a death is judged by how long
// after that it came.
void handleLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (event == WEBKIT_LOAD_STARTED) shell->loadStarted = CrashReloads::Clock::now();
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) shell->webProcesses.watchNew();
}

const char* describe(WebProcessEnd end) {
  switch (end) {
    case WebProcessEnd::crashSignal: return "crashed";
    case WebProcessEnd::killed: return "killed or exited";
    case WebProcessEnd::unknown: break;
  }
  return "ended unseen";
}

// A page whose web process died is blank for good; it is loaded again, and when it keeps dying
// the window says so in plain text.
void handleTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // WebKit's "crashed" is any end it did not ask for, a kill from outside too.
  const bool crashed = reason == WEBKIT_WEB_PROCESS_CRASHED;
  const WebProcessEnd end = crashed ? shell->webProcesses.lastEnd(std::chrono::milliseconds(250)) : WebProcessEnd::killed;
  g_printerr("the page's web process ended (%s)\n", crashed ? describe(end) : "out of memory or terminated");
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (crashed) {
    try {
      if (shell->shaderCache.afterWebProcessDeath(end, CrashReloads::Clock::now() - shell->loadStarted,
                                                  setEnvironment)) {
        g_printerr("Mesa's shader disk cache is off from now on for this version\n");
      }
    } catch (const Error& e) {
      g_printerr("Mesa's shader disk cache is off for this run; %s\n", e.what());
    }
  }
  const std::string page = shell->description.pageUrl();
  if (shell->crashes.reloadAfterCrashAt(CrashReloads::Clock::now())) {
    webkit_web_view_load_uri(view, page.c_str());
    return;
  }
  g_printerr("the page keeps ending; showing the failure text\n");
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  const std::string text = stoppedWorkingText(*shell->description.files, languageTagsOf(names),
                                              shell->description.productName);
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  const std::string html = std::string("<!doctype html><meta charset=\"utf-8\"><body style=\"background:#121214;"
                                       "color:#e8e8ea;font:16px sans-serif;margin:2em\"><p>") +
                           escaped + "</p>";
  g_free(escaped);
  webkit_web_view_load_html(view, html.c_str(), page.c_str());
}

// ---------------------------------------------------------------------------------------------
// Start-up

WebKitWebView* createWebView(Shell& shell) {
  const AppDescription& d = shell.description;
  gchar* dataDir = g_build_filename(d.dataDirectory.c_str(), "webkit", nullptr);
  gchar* cacheDir = g_build_filename(g_get_user_cache_dir(), d.applicationId.c_str(), "webkit", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dataDir, "base-cache-directory", cacheDir, nullptr);
  g_free(dataDir);
  g_free(cacheDir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // One page and no history: keep WebKit's caches small.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serveAppFile, shell.links.schemeTarget(&shell),
                                         PageLinks::releaseSchemeTarget);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure: module scripts, crypto.subtle; CORS-enabled: fetch of /bundle/ and the wasm file.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  shell.links.addMessageHandler(content, kChannelHandler, G_CALLBACK(handleCommandMessage), &shell);
  std::vector<std::string> scripts{channelPageScript(kChannelHandler)};
  for (const Service& service : shell.channel->services()) {
    scripts.insert(scripts.end(), service.pageScripts.begin(), service.pageScripts.end());
  }
  if (!shell.hooks.messageHandler.empty()) {
    shell.links.addMessageHandler(content, shell.hooks.messageHandler, G_CALLBACK(handleProbeMessage), &shell);
    scripts.insert(scripts.end(), shell.hooks.userScripts.begin(), shell.hooks.userScripts.end());
  }
  const std::string pattern = std::string(kAppOrigin) + "/*";
  const gchar* allow[] = {pattern.c_str(), nullptr};
  for (const std::string& source : scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  // The page is one small canvas scaled up without smoothing under a few controls. Composited,
  // WebKit scales the canvas's layer with smoothing (the pixels come out blurred) and composites
  // the whole window on every frame, which with software GL costs several times the CPU of
  // painting it and compiles the compositor's programs before the first paint.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, shell.hooks.consoleToStdout);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings,
                                            nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  shell.webContext = context;
  g_signal_connect(view, "decide-policy", G_CALLBACK(handleDecidePolicy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(handlePermissionRequest), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(handleCreate), nullptr);
  shell.links.connect(view, "web-process-terminated", G_CALLBACK(handleTerminated), &shell);
  shell.links.connect(view, "load-changed", G_CALLBACK(handleLoadChanged), &shell);
  g_signal_connect(view, "context-menu", G_CALLBACK(trimContextMenu), nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(cancelDownload), nullptr);
  return view;
}

void addAccelerators(Shell& shell) {
  auto* app = G_APPLICATION(shell.app);
  static const GActionEntry kAppActions[] = {
      {"quit", [](GSimpleAction*, GVariant*, gpointer a) { g_application_quit(G_APPLICATION(a)); },
       nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), kAppActions, 1, app);

  GtkWindow* window = shell.window->gtkWindow();
  static const GActionEntry kWindowActions[] = {
      {"close", [](GSimpleAction*, GVariant*, gpointer w) { gtk_window_close(GTK_WINDOW(w)); },
       nullptr, nullptr, nullptr, {}},
      {"fullscreen",
       [](GSimpleAction*, GVariant*, gpointer s) {
         auto* window = static_cast<GtkShellWindow*>(s);
         window->setFullscreen(!window->isFullscreen());
       },
       nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), &kWindowActions[0], 1, window);
  g_action_map_add_action_entries(G_ACTION_MAP(window), &kWindowActions[1], 1, shell.window.get());

  const gchar* quit[] = {"<Primary>q", nullptr};
  const gchar* close[] = {"<Primary>w", nullptr};
  const gchar* fullscreen[] = {"F11", nullptr};
  gtk_application_set_accels_for_action(shell.app, "app.quit", quit);
  gtk_application_set_accels_for_action(shell.app, "win.close", close);
  gtk_application_set_accels_for_action(shell.app, "win.fullscreen", fullscreen);
}

void activate(GtkApplication*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (shell.window) return;  // one window for the life of the process
  WebKitWebView* view = createWebView(shell);
  shell.window = std::make_shared<GtkShellWindow>(shell.app, shell.description.window, view,
                                                  shell.description.icons);
  shell.window->onDestroyed([&shell] { shell.host->removeWindow(shell.window.get()); });
  shell.host->addWindow(shell.window);
  addAccelerators(shell);
  webkit_web_view_load_uri(view, shell.description.pageUrl().c_str());
  gtk_widget_show_all(GTK_WIDGET(shell.window->gtkWindow()));
  gtk_window_present(shell.window->gtkWindow());
}

}  // namespace

int runWindowSystem(const AppDescription& description, std::vector<ServiceFactory> services,
                    const ProbeHooks& hooks) {
  // Before any GL and any web process, which inherits it.
  gchar* cacheDirectory = g_build_filename(g_get_user_cache_dir(), description.applicationId.c_str(), nullptr);
  makeApplicationDirectories({description.dataDirectory, cacheDirectory});
  ShaderCache shaderCache(cacheDirectory, description.version);
  g_free(cacheDirectory);
  shaderCache.setUp(g_getenv, setEnvironment);
  applyEngineSettings(g_getenv, setEnvironment, std::thread::hardware_concurrency());
  // The shell defines no options; GTK gets no arguments to read either.
  if (!gtk_init_check(nullptr, nullptr)) throw Error("cannot open the display");
  // The window's Wayland app id and both halves of its X11 WM_CLASS are the application id, the
  // name of the desktop entry, so docks and menus match the window to it. GTK would capitalise
  // the class.
  g_set_prgname(description.applicationId.c_str());
  gdk_set_program_class(description.applicationId.c_str());
  g_set_application_name(description.productName.c_str());
  // Without a GL display the web view would abort the process before any window: say why.
  if (std::optional<std::string> failure = glDisplayFailure()) {
    std::fprintf(stderr, "failed to start the game shell: %s\n", failure->c_str());
    showMissingGraphicsMessage(description.productName);
    return kFailureStatus;
  }

  Shell shell(description, hooks, shaderCache);
  // No application id: no single-instance guard and no session-bus registration.
  shell.app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  shell.host = std::make_unique<GtkHost>(shell.app);
  shell.channel = std::make_unique<Channel>(description.permissions, *shell.host);

  // Every service initialises in registration order before the window exists.
  for (const ServiceFactory& make : services) {
    Service service = make(description);
    if (service.initialize) service.initialize(*shell.host);
    shell.channel->add(std::move(service));
  }

  g_signal_connect(shell.app, "activate", G_CALLBACK(activate), &shell);
  int status = g_application_run(G_APPLICATION(shell.app), 0, nullptr);
  // Quit leaves the window standing: hide it first, so that it goes at once rather than
  // standing frozen while queued store writes finish.
  if (shell.window && shell.window->isOpen()) {
    gtk_widget_hide(GTK_WIDGET(shell.window->gtkWindow()));
    gdk_display_flush(gdk_display_get_default());
  }
  shell.links.cut();
  shell.host->closeQueue();
  shell.channel->close();  // superseded saves are skipped from here on
  shell.channel.reset();   // finishes queued store writes before the process ends
  // Take the window down while the objects its signals use exist.
  if (shell.window && shell.window->isOpen()) gtk_widget_destroy(GTK_WIDGET(shell.window->gtkWindow()));
  shell.window.reset();
  g_clear_object(&shell.webContext);
  g_object_unref(shell.app);
  if (status != 0) throw Error("the application did not run");
  return shell.host->status();
}

}  // namespace nook::shell
