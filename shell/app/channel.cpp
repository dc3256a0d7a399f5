/*
 * Carries commands from the page to the services' handlers and their answers back. A message is
 * parsed into a command name and arguments, looked up, checked against the window's permissions,
 * and then run on the main thread, the shared pool or the service's own worker. Background results
 * return through app_.post, so answers are given on the main thread. The services list and the
 * count of messages being read are used there without locks, and workers touch only what their
 * task captured and app_. Services must be added before commands for them arrive.
 */
#include "app/channel.hpp"

#include <utility>

#include "base/error.hpp"

namespace nook::shell {

std::optional<CommandName> parseCommandName(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  std::size_t bar = name.find('|');
  // Both halves must be non-empty: "plugin:|x" has the bar at 0, and "plugin:window|" has nothing
  // after it.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
  std::string_view service = name.substr(0, bar), command = name.substr(bar + 1);
  if (command.find('|') != std::string_view::npos) return std::nullopt;
  return CommandName{std::string(service), std::string(command)};
}

std::string Outcome::envelope() const {
  Json out = Json::object();
  out[ok ? "ok" : "error"] = value;
  // Written as the page's JSON writes: a lone surrogate the page stored comes back as itself.
  return jsonText(out);
}

Channel::Channel(PermissionTable permissions, Application& app, unsigned poolThreads)
    : permissions_(std::move(permissions)),
      app_(app),
      pool_(std::make_unique<TaskPool>(poolThreads)),
      reader_(std::make_unique<TaskPool>(1)) {}

// Services hear of the closing first, so their hooks run before the remaining work is finished.
// The pools are then ended one by one while app_ and the other members their tasks use still
// exist.
Channel::~Channel() {
  close();
  reader_.reset();
  serial_.clear();
  pool_.reset();
}

void Channel::close() {
  // An explicit close followed by the destructor's own must call the hooks once.
  if (std::exchange(closed_, true)) return;
  for (const Service& service : services_) {
    if (service.closing) service.closing();
  }
}

void Channel::add(Service service) {
  for (const auto& [name, command] : service.commands) {
    // One worker per service name, made on the first serial command, keeps that service's commands
    // in order. dispatch relies on it being there when it calls serial_.at.
    if (command.runs == Runs::serial && !serial_.contains(service.name)) {
      serial_[service.name] = std::make_unique<TaskPool>(1);
    }
  }
  services_.push_back(std::move(service));
}

namespace {

// Turns a handler's exception into an error answer, so that the caller gets a reply and the
// exception does not leave a worker's task.
Outcome run(const Handler& handler, const Call& call) {
  try {
    return Outcome::result(handler(call));
  } catch (const std::exception& e) {
    return Outcome::error(e.what());
  }
}

}  // namespace

void Channel::dispatch(std::string_view windowLabel, std::shared_ptr<Window> window,
                       std::string_view command, Json args, Respond respond) {
  std::optional<CommandName> name = parseCommandName(command);
  const Service::Command* found = nullptr;
  const Service* owner = nullptr;
  if (name) {
    // The search goes on after a match, so if two services share a name and a command, the one
    // added later is used.
    for (const Service& service : services_) {
      if (service.name != name->service) continue;
      auto it = service.commands.find(name->command);
      if (it != service.commands.end()) {
        found = &it->second;
        owner = &service;
      }
    }
  }
  // Existence is checked before permission, so the "not allowed" text is given only for commands
  // that some service has.
  if (!found) return respond(Outcome::error("unknown command " + std::string(command)));
  if (!permissions_.permits(windowLabel, name->service + "|" + name->command)) {
    return respond(Outcome::error("command " + std::string(command) + " is not allowed in window " +
                                  std::string(windowLabel)));
  }
  // Null stands for no arguments, and handlers can then count on an object.
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    return respond(Outcome::error("arguments of " + name->command + " must be a JSON object"));
  }

  if (found->runs == Runs::here) {
    // The call refers to the local args, which is enough because the handler finishes before
    // dispatch returns.
    Call call{name->command, args, app_, std::move(window)};
    return respond(run(found->handler, call));
  }
  TaskPool& pool = found->runs == Runs::serial ? *serial_.at(name->service) : *pool_;
  // The hook must come before the submit, which moves args into the task.
  if (owner->queued) owner->queued(name->command, args);
  // Background work never sees the window; it reaches the window only through app.post.
  pool.submit([this, handler = found->handler, command = name->command, args = std::move(args),
               respond = std::move(respond)]() mutable {
    // The views and references in this call point at the task's own copies, since dispatch has
    // long returned.
    Call call{command, args, app_, nullptr};
    Outcome outcome = run(handler, call);
    app_.post([respond = std::move(respond), outcome = std::move(outcome)]() mutable {
      respond(std::move(outcome));
    });
  });
}

namespace {

// Messages up to this size parse on the main thread in well under a millisecond.
constexpr std::size_t kParseHereBytes = 64 * 1024;

struct Message {
  std::string command;
  Json args;
};

std::optional<Message> parseMessage(std::string_view text) {
  Json parsed;
  try {
    parsed = parseJson(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // For anything but an object, end() stands in for "not found", so the next test covers both
  // cases without looking into an array or a number.
  auto command = parsed.is_object() ? parsed.find("command") : parsed.end();
  if (command == parsed.end() || !command->is_string()) return std::nullopt;
  auto args = parsed.find("args");
  // Missing args become an empty object here; an explicit null is passed on and replaced in
  // dispatch.
  return Message{command->get<std::string>(), args == parsed.end() ? Json::object() : std::move(*args)};
}

}  // namespace

void Channel::dispatchMessage(std::string_view windowLabel, std::shared_ptr<Window> window,
                              std::string_view message, Respond respond) {
  auto deliver = [this](const std::string& label, std::shared_ptr<Window> window, std::optional<Message> parsed,
                        Respond respond) {
    if (!parsed) return respond(Outcome::error("malformed command message"));
    dispatch(label, std::move(window), parsed->command, std::move(parsed->args), std::move(respond));
  };
  // Size alone does not decide: a 100-byte message sent while a large one is being parsed must
  // queue behind it, or it would run first.
  if (message.size() <= kParseHereBytes && reading_ == 0) {
    return deliver(std::string(windowLabel), std::move(window), parseMessage(message), std::move(respond));
  }
  ++reading_;
  // The label and text are copied because the caller's views need not last until the worker runs.
  reader_->submit([this, deliver, label = std::string(windowLabel), window = std::move(window),
                   text = std::string(message), respond = std::move(respond)]() mutable {
    std::optional<Message> parsed = parseMessage(text);
    app_.post([this, deliver, label = std::move(label), window = std::move(window), parsed = std::move(parsed),
               respond = std::move(respond)]() mutable {
      // The count drops in the posted step, not on the worker. Until the parsed message is about
      // to be dispatched, later ones still see a non-zero count and queue up, and the counter
      // stays on one thread.
      --reading_;
      deliver(label, std::move(window), std::move(parsed), std::move(respond));
    });
  });
}

void throwArgumentError(std::string_view command, std::string_view argument,
                        std::string_view failure) {
  throw Error("invalid argument " + std::string(argument) + " of " + std::string(command) + ": " +
              std::string(failure));
}

// The result refers into the call's arguments and lasts as long as they do. The thrower does not
// return, so the iterator is valid at the end.
const Json& requireArgument(const Call& call, std::string_view name) {
  auto it = call.args.find(name);
  if (it == call.args.end()) throwArgumentError(call.command, name, "missing");
  return *it;
}

std::string stringArgument(const Call& call, std::string_view name) {
  const Json& value = requireArgument(call, name);
  if (!value.is_string()) {
    throwArgumentError(call.command, name,
                       std::string("expected a string, found ") + value.type_name());
  }
  return value.get<std::string>();
}

const Json& recordArgument(const Call& call, std::string_view name) {
  const Json& value = requireArgument(call, name);
  if (!value.is_object()) {
    throwArgumentError(call.command, name,
                       std::string("expected an object, found ") + value.type_name());
  }
  return value;
}

// `argument` only labels the error; the lookup is in `record`, which the caller has already
// fetched, for example with recordArgument.
std::string stringField(const Call& call, std::string_view argument, const Json& record,
                        std::string_view field) {
  auto it = record.find(field);
  if (it == record.end()) throwArgumentError(call.command, argument, "missing field " + std::string(field));
  if (!it->is_string()) {
    throwArgumentError(call.command, argument,
                       "field " + std::string(field) + " expected a string, found " +
                           it->type_name());
  }
  return it->get<std::string>();
}

// Starting from a resolved promise turns a failure in JSON.stringify into a rejection instead of a
// direct throw. An "error" key in the answer rejects with its text; otherwise the promise gives
// the "ok" value.
std::string channelPageScript(std::string_view handlerName) {
  // The handler is captured before any page script runs, so the page cannot swap it out; answers
  // are JSON data, parsed and never evaluated.
  return R"JS((() => {
  const handler = window.webkit.messageHandlers[")JS" + std::string(handlerName) + R"JS("];
  const post = handler.postMessage.bind(handler);
  const invoke = (command, args = {}) =>
    Promise.resolve()
      .then(() => post(JSON.stringify({ command: String(command), args })))
      .then((text) => {
        const answer = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, 'error')) throw answer.error;
        return answer.ok;
      });
  const fixed = { writable: false, enumerable: false, configurable: false };
  Object.defineProperty(window, '__ORRIN_NATIVE__', { ...fixed, value: true });
  Object.defineProperty(window, '__ORRIN_INVOKE__', { ...fixed, value: Object.freeze(invoke) });
})();
)JS";
}

}  // namespace nook::shell
