// nook-baseline: the floor the desktop window is measured against. A GTK 3 window with a
// WebKitGTK 4.1 view made as the game's shell makes it (its own data directories, the same
// cache model, the app scheme registered secure and CORS-enabled, the same settings, the same
// size and background, Mesa's shader cache on in Mesa's own place), whose page clears a 160 × 144 WebGL2 canvas
// scaled to the window every animation frame and does nothing else.
//
//   nook-baseline [probe.js]
//
// A probe script, when given, is injected at document start as the game's probe is, and every
// message it posts to the `probe` handler is printed as one line on standard output, after
// window.__PROBE_CONFIG__ = {"startedAt": <ms>} tells it when the process started.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/engine_settings.hpp"

namespace {

const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>baseline</title>
<style>html,body{margin:0;height:100%;background:#121214;overflow:hidden}
canvas{width:100%;height:100%;display:block;image-rendering:pixelated}</style></head>
<body><canvas width="160" height="144"></canvas>
<script>
const gl = document.querySelector('canvas').getContext('webgl2', { antialias: false });
const frame = () => {
  requestAnimationFrame(frame);
  // Not the window's colour, so that the window sampler sees the page's first paint.
  gl.clearColor(0.2, 0.2, 0.25, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
};
requestAnimationFrame(frame);
</script></body></html>)";

void servePage(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, -1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, -1, "text/html");
  g_object_unref(stream);
}

void printMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_to_string(value);
  std::printf("%s\n", text);
  std::fflush(stdout);
  g_free(text);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // The web process's engines set as the shell sets them, so both pages run alike.
  nook::shell::applyEngineSettings(g_getenv, [](const char* name, const char* value) { g_setenv(name, value, TRUE); },
                                   std::thread::hardware_concurrency());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "nook-baseline: cannot open the display\n");
    return 101;
  }
  std::string probe;
  if (argc > 1) {
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "nook-baseline: cannot read %s\n", argv[1]);
      return 2;
    }
    probe = "window.__PROBE_CONFIG__ = {\"startedAt\": " + std::to_string(started) + "};\n" + text.str();
  }

  gchar* dataDir = g_build_filename(g_get_user_data_dir(), "nook-baseline", "webkit", nullptr);
  gchar* cacheDir = g_build_filename(g_get_user_cache_dir(), "nook-baseline", "webkit", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dataDir, "base-cache-directory", cacheDir, nullptr);
  g_free(dataDir);
  g_free(cacheDir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "nook", servePage, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "nook");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "nook");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!probe.empty()) {
    webkit_user_content_manager_register_script_message_handler(content, "probe");
    g_signal_connect(content, "script-message-received::probe", G_CALLBACK(printMessage), nullptr);
    WebKitUserScript* script = webkit_user_script_new(probe.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Mossmellow baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 1600, 900);
  // #121214 from the moment it maps, as the shell's window is; otherwise the window sampler
  // would count the bare X window's other colour as a paint, and time only the mapping.
  static const GdkRGBA background{18 / 255.0, 18 / 255.0, 20 / 255.0, 1};
  webkit_web_view_set_background_color(view, &background);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #121214; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                     gdk_window_set_background_rgba(gtk_widget_get_window(w), &background);
                     G_GNUC_END_IGNORE_DEPRECATIONS
                   }), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "nook://app/baseline.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
