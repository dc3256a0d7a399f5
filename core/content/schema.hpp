#pragma once
// Schema layer: turns JSON into typed records and back.
//
// Sections:
//   Issues and context   - what a failed check reports, and where
//   Schema<T>            - a reader (JSON -> T, collecting issues) paired with a writer (T -> JSON)
//   Primitives           - numbers, integers, booleans, texts, patterns, literals, choices
//   Containers           - arrays, tuples, maps with key rules, fixed and partial key lists
//   Combinators          - transforms, whole-value rules, alternatives, recursive shapes
//   Objects              - records built field by field, with whole-record rules
//   Validation           - the throwing and the non-throwing entry points
//
// A reader reports every issue it finds and returns no value when any issue was found inside it,
// so one pass over a file yields the complete issue list. Fields a schema does not list are
// dropped without complaint.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "content/json.hpp"

namespace nook::schema {

// ---------------------------------------------------------------------------------------------
// Issues and context

// One step of a path: a field name or an array position.
struct PathItem {
  PathItem(std::string name) : key(std::move(name)) {}        // NOLINT: paths read as lists of steps
  PathItem(const char* name) : key(name) {}                   // NOLINT
  PathItem(std::size_t position) : index(position), isIndex(true) {}  // NOLINT
  std::string key;
  std::size_t index = 0;
  bool isIndex = false;
};
using Path = std::vector<PathItem>;

struct Issue {
  std::string code;
  std::string message;
  Path path;
};

// The issue list as JSON: [{ "code", "message", "path" }, ...].
Json issuesToJson(const std::vector<Issue>& issues);
// The failure text: the issue list with two-space indentation.
std::string issuesText(const std::vector<Issue>& issues);

class ValidationError : public Error {
 public:
  explicit ValidationError(std::vector<Issue> issues);
  const std::vector<Issue>& issues() const { return issues_; }

 private:
  std::vector<Issue> issues_;
};

class Context {
 public:
  void report(std::string code, std::string message) {
    issues_.push_back({std::move(code), std::move(message), path_});
  }
  // Reports at a path relative to the current one (whole-record rules).
  void reportAt(const Path& relative, std::string code, std::string message) {
    Path at = path_;
    at.insert(at.end(), relative.begin(), relative.end());
    issues_.push_back({std::move(code), std::move(message), std::move(at)});
  }
  std::size_t issueCount() const { return issues_.size(); }
  std::vector<Issue> takeIssues() { return std::move(issues_); }
  void adopt(std::vector<Issue> more) {
    issues_.insert(issues_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  const Path& path() const { return path_; }

  class Scope {
   public:
    Scope(Context& c, PathItem item) : c_(c) { c_.path_.push_back(std::move(item)); }
    ~Scope() { c_.path_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Context& c_;
  };
  Scope enter(PathItem item) { return Scope(*this, std::move(item)); }

  // A fresh context at the same path, for trying an alternative without committing its issues.
  Context trial() const {
    Context c;
    c.path_ = path_;
    return c;
  }

 private:
  Path path_;
  std::vector<Issue> issues_;
};

// ---------------------------------------------------------------------------------------------
// Schema<T>

template <class T>
class Schema {
 public:
  using Value = T;
  using Reader = std::function<std::optional<T>(const Json&, Context&)>;
  using Writer = std::function<Json(const T&)>;

  Schema(Reader reader, Writer writer)
      : impl_(std::make_shared<const Impl>(Impl{std::move(reader), std::move(writer)})) {}

  std::optional<T> read(const Json& value, Context& context) const { return impl_->reader(value, context); }
  Json write(const T& value) const { return impl_->writer(value); }

 private:
  struct Impl {
    Reader reader;
    Writer writer;
  };
  std::shared_ptr<const Impl> impl_;
};

std::string describeType(const Json& value);
// A number as JSON: whole numbers without a fraction, so records read back as they were written.
Json numberToJson(double x);

// ---------------------------------------------------------------------------------------------
// Primitives

Schema<double> number();
Schema<double> positiveNumber();
Schema<double> nonNegativeNumber();
Schema<double> fraction();
Schema<double> numberInRange(double least, double greatest);
// A whole number that a double holds exactly, within [least, greatest].
Schema<std::int64_t> integer(std::int64_t least = -(std::int64_t{1} << 53), std::int64_t greatest = std::int64_t{1} << 53);
Schema<bool> boolean();
Schema<std::string> anyText();
Schema<std::string> nonEmptyText();
// A text that passes `test`; `what` names the expected kind in the message. Value-type patterns
// are matched by hand-written scanners: a backtracking regex engine can exhaust the stack on long
// input.
Schema<std::string> textWhere(std::function<bool(const std::string&)> test, const std::string& what);
Schema<std::int64_t> literal(std::int64_t value);
Schema<std::string> literal(const std::string& value);

// One of the listed words, read as the matching value.
template <class E>
Schema<E> oneOfWords(std::vector<std::pair<std::string, E>> words) {
  auto shared = std::make_shared<const std::vector<std::pair<std::string, E>>>(std::move(words));
  std::string list;
  for (const auto& [word, _] : *shared) list += (list.empty() ? "" : ", ") + word;
  return Schema<E>(
      [shared, list](const Json& v, Context& c) -> std::optional<E> {
        if (v.is_string()) {
          const auto& s = v.get_ref<const std::string&>();
          for (const auto& [word, value] : *shared)
            if (word == s) return value;
        }
        c.report("invalid_value", "expected one of " + list);
        return std::nullopt;
      },
      [shared](const E& e) -> Json {
        for (const auto& [word, value] : *shared)
          if (value == e) return word;
        return nullptr;
      });
}

// ---------------------------------------------------------------------------------------------
// Containers

template <class T>
Schema<std::vector<T>> arrayOf(Schema<T> item, std::size_t least = 0, std::size_t greatest = SIZE_MAX) {
  return Schema<std::vector<T>>(
      [item, least, greatest](const Json& v, Context& c) -> std::optional<std::vector<T>> {
        if (!v.is_array()) {
          c.report("invalid_type", "expected an array, got " + describeType(v));
          return std::nullopt;
        }
        bool ok = true;
        if (v.size() < least) {
          c.report("too_small", "expected at least " + std::to_string(least) + " items");
          ok = false;
        }
        if (v.size() > greatest) {
          c.report("too_big", "expected at most " + std::to_string(greatest) + " items");
          ok = false;
        }
        std::vector<T> out;
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
          auto scope = c.enter(i);
          auto r = item.read(v[i], c);
          if (r) out.push_back(std::move(*r));
          else ok = false;
        }
        if (!ok) return std::nullopt;
        return out;
      },
      [item](const std::vector<T>& values) {
        Json out = Json::array();
        for (const auto& x : values) out.push_back(item.write(x));
        return out;
      });
}

// An array of exactly N items of one kind (the vectors).
template <class T, std::size_t N>
Schema<std::array<T, N>> tupleOf(Schema<T> item) {
  return Schema<std::array<T, N>>(
      [item](const Json& v, Context& c) -> std::optional<std::array<T, N>> {
        if (!v.is_array()) {
          c.report("invalid_type", "expected an array of " + std::to_string(N) + ", got " + describeType(v));
          return std::nullopt;
        }
        if (v.size() != N) {
          c.report(v.size() < N ? "too_small" : "too_big", "expected exactly " + std::to_string(N) + " items");
          return std::nullopt;
        }
        std::array<T, N> out{};
        bool ok = true;
        for (std::size_t i = 0; i < N; ++i) {
          auto scope = c.enter(i);
          auto r = item.read(v[i], c);
          if (r) out[i] = std::move(*r);
          else ok = false;
        }
        if (!ok) return std::nullopt;
        return out;
      },
      [item](const std::array<T, N>& values) {
        Json out = Json::array();
        for (const auto& x : values) out.push_back(item.write(x));
        return out;
      });
}

// An object read as a map. Key order is kept: it carries meaning in several descriptions.
template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;
  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) : entries_(entries) {}

  const V* find(const std::string& key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  V* find(const std::string& key) {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  bool contains(const std::string& key) const { return find(key) != nullptr; }
  void push(std::string key, V value) { entries_.emplace_back(std::move(key), std::move(value)); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

struct KeyRule {
  std::function<bool(const std::string&)> test;
  std::string what;
};
KeyRule anyKey();
KeyRule identifierKey();
KeyRule localeTagKey();
KeyRule colourNameKey();

namespace detail {
// The members of an object in file order, each read with `value`: those `keep` turns away are
// dropped unread, and a kept key that breaks `key` is reported at its path.
template <class V>
Schema<OrderedMap<V>> membersOf(std::function<bool(const std::string&)> keep, std::optional<KeyRule> key,
                                Schema<V> value) {
  return Schema<OrderedMap<V>>(
      [keep, key, value](const Json& v, Context& c) -> std::optional<OrderedMap<V>> {
        if (!v.is_object()) {
          c.report("invalid_type", "expected an object, got " + describeType(v));
          return std::nullopt;
        }
        OrderedMap<V> out;
        bool ok = true;
        for (const auto& [k, item] : v.items()) {
          if (!keep(k)) continue;
          auto scope = c.enter(k);
          if (key && !key->test(k)) {
            c.report("invalid_key", "expected a key that is " + key->what);
            ok = false;
            continue;
          }
          auto r = value.read(item, c);
          if (r) out.push(k, std::move(*r));
          else ok = false;
        }
        if (!ok) return std::nullopt;
        return out;
      },
      [value](const OrderedMap<V>& m) {
        Json out = Json::object();
        for (const auto& [k, x] : m) out[k] = value.write(x);
        return out;
      });
}
}  // namespace detail

template <class V>
Schema<OrderedMap<V>> mapOf(KeyRule key, Schema<V> value) {
  return detail::membersOf<V>([](const std::string&) { return true; }, std::move(key), std::move(value));
}

// An object whose keys are exactly the listed ones, all required, read in list order.
template <class V, std::size_t N>
Schema<std::array<V, N>> fixedKeys(std::array<const char*, N> keys, Schema<V> value) {
  return Schema<std::array<V, N>>(
      [keys, value](const Json& v, Context& c) -> std::optional<std::array<V, N>> {
        if (!v.is_object()) {
          c.report("invalid_type", "expected an object, got " + describeType(v));
          return std::nullopt;
        }
        std::array<V, N> out{};
        bool ok = true;
        for (std::size_t i = 0; i < N; ++i) {
          auto scope = c.enter(std::string(keys[i]));
          auto it = v.find(keys[i]);
          if (it == v.end()) {
            c.report("missing", "required field is missing");
            ok = false;
            continue;
          }
          auto r = value.read(*it, c);
          if (r) out[i] = std::move(*r);
          else ok = false;
        }
        if (!ok) return std::nullopt;
        return out;
      },
      [keys, value](const std::array<V, N>& values) {
        Json out = Json::object();
        for (std::size_t i = 0; i < N; ++i) out[keys[i]] = value.write(values[i]);
        return out;
      });
}

// An object that may hold any of the listed keys; other keys are dropped. Read in file order.
template <class V>
Schema<OrderedMap<V>> partialKeys(std::vector<std::string> keys, Schema<V> value) {
  auto listed = std::make_shared<const std::vector<std::string>>(std::move(keys));
  return detail::membersOf<V>(
      [listed](const std::string& k) { return std::find(listed->begin(), listed->end(), k) != listed->end(); },
      std::nullopt, std::move(value));
}

// ---------------------------------------------------------------------------------------------
// Combinators

// The same JSON shape read as another type.
template <class U, class T>
Schema<U> transform(Schema<T> inner, std::function<U(T)> to, std::function<T(const U&)> from) {
  return Schema<U>(
      [inner, to](const Json& v, Context& c) -> std::optional<U> {
        auto r = inner.read(v, c);
        if (!r) return std::nullopt;
        return to(std::move(*r));
      },
      [inner, from](const U& u) { return inner.write(from(u)); });
}

// A rule over a whole value that passed its shape; `check` reports through the context, at the
// value's path or below it.
template <class T>
Schema<T> refine(Schema<T> inner, std::function<void(const T&, Context&)> check) {
  return Schema<T>(
      [inner, check](const Json& v, Context& c) -> std::optional<T> {
        auto r = inner.read(v, c);
        if (!r) return std::nullopt;
        const auto before = c.issueCount();
        check(*r, c);
        if (c.issueCount() != before) return std::nullopt;
        return r;
      },
      [inner](const T& t) { return inner.write(t); });
}

template <class Tuple, class V, std::size_t... I>
Json writeAlternative(const Tuple& shapes, const V& value, std::index_sequence<I...>) {
  Json out;
  ((value.index() == I ? (out = std::get<I>(shapes).write(std::get<I>(value)), 0) : 0), ...);
  return out;
}

// Several shapes, read as a variant: the first that the value passes wins, having dropped its
// own unknown fields, so a value that fits two shapes is read as the earlier one.
template <class... Ts>
Schema<std::variant<Ts...>> firstOf(std::string what, Schema<Ts>... shapes) {
  using V = std::variant<Ts...>;
  auto all = std::make_shared<const std::tuple<Schema<Ts>...>>(std::move(shapes)...);
  return Schema<V>(
      [all, what](const Json& v, Context& c) -> std::optional<V> {
        std::optional<V> found;
        std::string firstMessages;
        // By position, so that shapes of the same type stay apart in the variant.
        auto attempt = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
          if (found) return;
          Context trial = c.trial();
          auto r = std::get<I>(*all).read(v, trial);
          if (r && trial.issueCount() == 0) {
            found.emplace(std::in_place_index<I>, std::move(*r));
            return;
          }
          auto issues = trial.takeIssues();
          if (!issues.empty()) firstMessages += (firstMessages.empty() ? "" : "; ") + issues.front().message;
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          (attempt(std::integral_constant<std::size_t, I>{}), ...);
        }(std::index_sequence_for<Ts...>{});
        if (!found) c.report("invalid_union", "expected " + what + " (" + firstMessages + ")");
        return found;
      },
      [all](const V& value) {
        return writeAlternative(*all, value, std::index_sequence_for<Ts...>{});
      });
}

// A shape that contains itself: `define` receives a handle to the schema being defined.
template <class T>
Schema<T> recursive(const std::function<Schema<T>(const Schema<T>&)>& define) {
  auto slot = std::make_shared<std::optional<Schema<T>>>();
  // The handle refers to the slot weakly so the finished schema does not own itself.
  std::weak_ptr<std::optional<Schema<T>>> weak = slot;
  Schema<T> handle([weak](const Json& v, Context& c) { return (*weak.lock())->read(v, c); },
                   [weak](const T& t) { return (*weak.lock())->write(t); });
  slot->emplace(define(handle));
  return Schema<T>([slot](const Json& v, Context& c) { return (*slot)->read(v, c); },
                   [slot](const T& t) { return (*slot)->write(t); });
}

// ---------------------------------------------------------------------------------------------
// Objects

template <class R>
class ObjectSchema {
 public:
  // A field that must be present.
  template <class F>
  ObjectSchema& field(const char* name, F R::*member, Schema<F> schema) {
    fields_.push_back(make(name, member, schema, Presence::required, std::optional<F>()));
    return *this;
  }
  // A field that takes `fallback` when absent; a present value, even null, must pass.
  template <class F>
  ObjectSchema& field(const char* name, F R::*member, Schema<F> schema, F fallback) {
    fields_.push_back(make(name, member, schema, Presence::defaulted, std::optional<F>(std::move(fallback))));
    return *this;
  }
  // A field that may be absent.
  template <class F>
  ObjectSchema& optional(const char* name, std::optional<F> R::*member, Schema<F> schema) {
    fields_.push_back(Field{
        name,
        [name, member, schema](const Json& obj, R& out, Context& c) {
          auto it = obj.find(name);
          if (it == obj.end()) return true;
          auto scope = c.enter(std::string(name));
          auto r = schema.read(*it, c);
          if (!r) return false;
          out.*member = std::move(*r);
          return true;
        },
        [name, member, schema](const R& in, Json& obj) {
          if (in.*member) obj[name] = schema.write(*(in.*member));
        }});
    return *this;
  }
  // A rule over the whole record, run once every field has passed.
  ObjectSchema& rule(std::function<void(const R&, Context&)> check) {
    rules_.push_back(std::move(check));
    return *this;
  }

  Schema<R> build() const {
    auto fields = std::make_shared<const std::vector<Field>>(fields_);
    auto rules = std::make_shared<const std::vector<std::function<void(const R&, Context&)>>>(rules_);
    return Schema<R>(
        [fields, rules](const Json& v, Context& c) -> std::optional<R> {
          if (!v.is_object()) {
            c.report("invalid_type", "expected an object, got " + describeType(v));
            return std::nullopt;
          }
          R out{};
          bool ok = true;
          for (const auto& f : *fields) ok = f.read(v, out, c) && ok;
          if (!ok) return std::nullopt;
          const auto before = c.issueCount();
          for (const auto& r : *rules) r(out, c);
          if (c.issueCount() != before) return std::nullopt;
          return out;
        },
        [fields](const R& in) {
          Json out = Json::object();
          for (const auto& f : *fields) f.write(in, out);
          return out;
        });
  }
  operator Schema<R>() const { return build(); }  // NOLINT: reads naturally at use sites

 private:
  enum class Presence { required, defaulted };
  struct Field {
    const char* name;
    std::function<bool(const Json&, R&, Context&)> read;
    std::function<void(const R&, Json&)> write;
  };

  template <class F>
  static Field make(const char* name, F R::*member, Schema<F> schema, Presence presence, std::optional<F> fallback) {
    return Field{
        name,
        [name, member, schema, presence, fallback](const Json& obj, R& out, Context& c) {
          auto scope = c.enter(std::string(name));
          auto it = obj.find(name);
          if (it == obj.end()) {
            if (presence == Presence::defaulted) {
              out.*member = *fallback;
              return true;
            }
            c.report("missing", "required field is missing");
            return false;
          }
          auto r = schema.read(*it, c);
          if (!r) return false;
          out.*member = std::move(*r);
          return true;
        },
        [name, member, schema](const R& in, Json& obj) { obj[name] = schema.write(in.*member); }};
  }

  std::vector<Field> fields_;
  std::vector<std::function<void(const R&, Context&)>> rules_;
};

template <class R>
ObjectSchema<R> object() {
  return ObjectSchema<R>();
}

// ---------------------------------------------------------------------------------------------
// Validation

template <class T>
struct Result {
  std::optional<T> value;
  std::vector<Issue> issues;
  bool ok() const { return value.has_value(); }
};

// Returns the record, or every issue found; never throws for bad content.
template <class T>
Result<T> check(const Schema<T>& schema, const Json& value) {
  Context c;
  auto r = schema.read(value, c);
  auto issues = c.takeIssues();
  if (!issues.empty()) r.reset();
  return Result<T>{std::move(r), std::move(issues)};
}

// Returns the record or throws a ValidationError holding every issue found.
template <class T>
T validate(const Schema<T>& schema, const Json& value) {
  auto r = check(schema, value);
  if (!r.value) throw ValidationError(std::move(r.issues));
  return std::move(*r.value);
}

}  // namespace nook::schema
