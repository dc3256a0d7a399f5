#pragma once
// The command channel: the page sends (command name, JSON argument record) and gets a JSON result
// or an error text back. Names are "plugin:" + service + "|" + command; the window's permissions
// are checked before anything runs, and a refused or unknown command does nothing at all.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.hpp"
#include "app/permissions.hpp"
#include "app/task_pool.hpp"
#include "content/json.hpp"

namespace nook::shell {

struct CommandName {
  std::string service;
  std::string command;
};

// "plugin:<service>|<command>"; nothing for any other shape.
std::optional<CommandName> parseCommandName(std::string_view name);

struct Call {
  std::string_view command;  // the short name, for argument errors
  const Json& args;          // always an object
  Application& app;
  // The calling window; only handlers that run where commands are dispatched may use it.
  std::shared_ptr<Window> window;
};

// Handlers answer a JSON value or throw nook::Error, whose text is the page's error value.
using Handler = std::function<Json(const Call&)>;

enum class Runs {
  here,    // on the main thread, where commands are dispatched
  pool,    // on the shared background pool
  serial,  // on the service's own worker, one at a time in arrival order
};

struct Service {
  explicit Service(std::string serviceName) : name(std::move(serviceName)) {}

  std::string name;
  struct Command {
    Handler handler;
    Runs runs = Runs::here;
  };
  std::map<std::string, Command, std::less<>> commands;
  std::vector<std::string> pageScripts;  // installed in every page of the window
  std::function<void(Application&)> initialize;  // at start-up; throws when it cannot start
  // Main thread: a command of this service was queued for the pool or the service's worker.
  std::function<void(std::string_view command, const Json& args)> queued;
  // Main thread, once: the application is quitting; what is still queued runs next, unanswered.
  std::function<void()> closing;

  void add(std::string command, Runs runs, Handler handler) {
    commands[std::move(command)] = {std::move(handler), runs};
  }
};

struct Outcome {
  bool ok = true;
  Json value;  // the result, or the error text as a JSON string

  static Outcome result(Json v) { return {true, std::move(v)}; }
  static Outcome error(std::string text) { return {false, Json(std::move(text))}; }
  // The JSON text the page's invoke function reads: {"ok":value} or {"error":"text"}.
  std::string envelope() const;
};

// Called once per call, always on the main thread.
using Respond = std::function<void(Outcome)>;

class Channel {
 public:
  Channel(PermissionTable permissions, Application& app, unsigned poolThreads = 2);
  ~Channel();  // closes, then finishes queued work; its answers are dropped once the event loop is gone

  // Main thread. Tells every service that the application is quitting, so that queued work
  // that a later queued command supersedes can be skipped.
  void close();

  void add(Service service);
  const std::vector<Service>& services() const { return services_; }

  // Main thread.
  void dispatch(std::string_view windowLabel, std::shared_ptr<Window> window,
                std::string_view command, Json args, Respond respond);

  // Main thread. `message` is the JSON text {"command": name, "args": record} that the page's
  // invoke function sends. A large one is parsed on a worker, so the window never waits on it;
  // while any is being parsed there, later ones follow it, and commands keep their order.
  void dispatchMessage(std::string_view windowLabel, std::shared_ptr<Window> window,
                       std::string_view message, Respond respond);

 private:
  PermissionTable permissions_;
  Application& app_;
  std::vector<Service> services_;
  std::map<std::string, std::unique_ptr<TaskPool>, std::less<>> serial_;
  std::unique_ptr<TaskPool> pool_;
  std::unique_ptr<TaskPool> reader_;  // parses large messages, one at a time in arrival order
  int reading_ = 0;                   // main thread: messages handed to the reader, not yet dispatched
  bool closed_ = false;
};

// Errors of argument decoding name the command, the argument and the failure:
// "invalid argument payload of share: missing field text".
[[noreturn]] void throwArgumentError(std::string_view command, std::string_view argument,
                                     std::string_view failure);

// The argument `name` of the call; throws the argument error when it is missing.
const Json& requireArgument(const Call& call, std::string_view name);
std::string stringArgument(const Call& call, std::string_view name);

// Field `field` of the record argument `argument`, which must be a string.
std::string stringField(const Call& call, std::string_view argument, const Json& record,
                        std::string_view field);
// The record argument `name`: present and a JSON object.
const Json& recordArgument(const Call& call, std::string_view name);

// The script that puts the native-shell flag and the invoke function on the page's global
// object: window.__ORRIN_NATIVE__ === true and window.__ORRIN_INVOKE__(command, args).
std::string channelPageScript(std::string_view handlerName);

}  // namespace nook::shell
