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
//
// Every shape is a node that reads JSON into a value it is handed and writes JSON from one, with
// the value's type erased. The nodes for numbers, texts, arrays, maps and records are plain
// classes compiled once; a Schema<T> is a typed handle on one, so a record costs a table of
// fields rather than code of its own for every field.

namespace detail {

// No member is defined out of line: units built with and without type information both use it.
class Node {
 public:
  virtual ~Node() = default;
  // Reads `v` into `*out`, a freshly made value of the node's type; false when any issue was
  // found inside it, and the value is then to be dropped.
  virtual bool read(const Json& v, Context& c, void* out) const = 0;
  virtual Json write(const void* in) const = 0;
};
using NodePtr = std::shared_ptr<const Node>;

// What the shared nodes do with values of types they do not know. One table per type.
struct ValueOps {
  void (*reset)(void* value);  // back to a freshly made value
  void (*assign)(void* value, const void* from);
  void* (*emplace)(void* optional);          // makes an optional<T> hold a fresh value
  const void* (*get)(const void* optional);  // the value an optional<T> holds, or null
};
template <class T>
inline constexpr ValueOps kValueOps = {
    [](void* v) { *static_cast<T*>(v) = T{}; },
    [](void* v, const void* from) { *static_cast<T*>(v) = *static_cast<const T*>(from); },
    [](void* o) -> void* { return &static_cast<std::optional<T>*>(o)->emplace(); },
    [](const void* o) -> const void* {
      const auto& x = *static_cast<const std::optional<T>*>(o);
      return x ? &*x : nullptr;
    }};

// A whole-value rule with its type erased.
class Check {
 public:
  virtual ~Check() = default;
  virtual void run(const void* value, Context& c) const = 0;
};
using CheckPtr = std::shared_ptr<const Check>;

template <class T, class F>
class CheckOf final : public Check {
 public:
  explicit CheckOf(F f) : f_(std::move(f)) {}
  void run(const void* value, Context& c) const override { f_(*static_cast<const T*>(value), c); }

 private:
  F f_;
};

template <class T, class F>
CheckPtr checkOf(F f) {
  return std::make_shared<const CheckOf<T, F>>(std::move(f));
}

}  // namespace detail

template <class T>
class Schema {
 public:
  using Value = T;

  // A shape with its own reader (JSON -> std::optional<T>, reporting through the context) and
  // writer (T -> JSON).
  template <class Read, class Write>
  Schema(Read reader, Write writer)
      : node_(std::make_shared<const Custom<Read, Write>>(std::move(reader), std::move(writer))) {}
  explicit Schema(detail::NodePtr node) : node_(std::move(node)) {}

  std::optional<T> read(const Json& value, Context& context) const {
    std::optional<T> out(std::in_place);
    if (!node_->read(value, context, &*out)) out.reset();
    return out;
  }
  Json write(const T& value) const { return node_->write(&value); }
  const detail::NodePtr& node() const { return node_; }

 private:
  template <class Read, class Write>
  class Custom final : public detail::Node {
   public:
    Custom(Read reader, Write writer) : reader_(std::move(reader)), writer_(std::move(writer)) {}
    bool read(const Json& v, Context& c, void* out) const override {
      auto r = reader_(v, c);
      if (!r) return false;
      *static_cast<T*>(out) = std::move(*r);
      return true;
    }
    Json write(const void* in) const override { return writer_(*static_cast<const T*>(in)); }

   private:
    Read reader_;
    Write writer_;
  };

  detail::NodePtr node_;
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

namespace detail {
struct EnumOps {
  void (*store)(void* value, std::int64_t n);
  std::int64_t (*load)(const void* value);
};
template <class E>
inline constexpr EnumOps kEnumOps = {
    [](void* v, std::int64_t n) { *static_cast<E*>(v) = static_cast<E>(n); },
    [](const void* v) { return static_cast<std::int64_t>(*static_cast<const E*>(v)); }};
NodePtr wordsNode(std::vector<std::string> words, std::vector<std::int64_t> values, const EnumOps& ops);
}  // namespace detail

// One of the listed words, read as the matching value.
template <class E>
Schema<E> oneOfWords(std::vector<std::pair<std::string, E>> words) {
  static_assert(std::is_enum_v<E>, "words are read as the values of an enumeration");
  std::vector<std::string> names;
  std::vector<std::int64_t> values;
  names.reserve(words.size());
  values.reserve(words.size());
  for (auto& [word, value] : words) {
    names.push_back(std::move(word));
    values.push_back(static_cast<std::int64_t>(value));
  }
  return Schema<E>(detail::wordsNode(std::move(names), std::move(values), detail::kEnumOps<E>));
}

// ---------------------------------------------------------------------------------------------
// Containers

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
  // A new last entry holding a fresh value, to be filled in place.
  V& append(std::string key) { return entries_.emplace_back(std::move(key), V{}).second; }
  const Entry& entryAt(std::size_t i) const { return entries_[i]; }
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
struct VectorOps {
  void (*resize)(void* list, std::size_t n);
  std::size_t (*size)(const void* list);
  void* (*at)(void* list, std::size_t i);
  const void* (*atConst)(const void* list, std::size_t i);
};
template <class T>
inline constexpr VectorOps kVectorOps = {
    [](void* l, std::size_t n) { static_cast<std::vector<T>*>(l)->resize(n); },
    [](const void* l) { return static_cast<const std::vector<T>*>(l)->size(); },
    [](void* l, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(l))[i]; },
    [](const void* l, std::size_t i) -> const void* { return &(*static_cast<const std::vector<T>*>(l))[i]; }};

struct MapOps {
  void* (*append)(void* map, const std::string& key);
  std::size_t (*size)(const void* map);
  const std::string& (*keyAt)(const void* map, std::size_t i);
  const void* (*valueAt)(const void* map, std::size_t i);
};
template <class V>
inline constexpr MapOps kMapOps = {
    [](void* m, const std::string& key) -> void* { return &static_cast<OrderedMap<V>*>(m)->append(key); },
    [](const void* m) { return static_cast<const OrderedMap<V>*>(m)->size(); },
    [](const void* m, std::size_t i) -> const std::string& {
      return static_cast<const OrderedMap<V>*>(m)->entryAt(i).first;
    },
    [](const void* m, std::size_t i) -> const void* { return &static_cast<const OrderedMap<V>*>(m)->entryAt(i).second; }};

NodePtr arrayNode(NodePtr item, const VectorOps& ops, std::size_t least, std::size_t greatest);
// `count` items laid out `stride` bytes apart, as in a std::array.
NodePtr tupleNode(NodePtr item, std::size_t count, std::size_t stride);
// The members of an object in file order, each read with `value`: with `listed`, keys not in it
// are dropped unread; a kept key that breaks `key` is reported at its path.
NodePtr membersNode(std::shared_ptr<const std::vector<std::string>> listed, std::optional<KeyRule> key,
                    NodePtr value, const MapOps& ops);
NodePtr fixedKeysNode(std::vector<const char*> keys, NodePtr value, std::size_t stride);
}  // namespace detail

template <class T>
Schema<std::vector<T>> arrayOf(Schema<T> item, std::size_t least = 0, std::size_t greatest = SIZE_MAX) {
  static_assert(!std::is_same_v<T, bool>, "items are read in place, which a vector of bool does not allow");
  return Schema<std::vector<T>>(detail::arrayNode(item.node(), detail::kVectorOps<T>, least, greatest));
}

// An array of exactly N items of one kind (the vectors).
template <class T, std::size_t N>
Schema<std::array<T, N>> tupleOf(Schema<T> item) {
  static_assert(sizeof(std::array<T, N>) == N * sizeof(T));
  return Schema<std::array<T, N>>(detail::tupleNode(item.node(), N, sizeof(T)));
}

template <class V>
Schema<OrderedMap<V>> mapOf(KeyRule key, Schema<V> value) {
  return Schema<OrderedMap<V>>(detail::membersNode(nullptr, std::move(key), value.node(), detail::kMapOps<V>));
}

// An object whose keys are exactly the listed ones, all required, read in list order.
template <class V, std::size_t N>
Schema<std::array<V, N>> fixedKeys(std::array<const char*, N> keys, Schema<V> value) {
  static_assert(sizeof(std::array<V, N>) == N * sizeof(V));
  return Schema<std::array<V, N>>(
      detail::fixedKeysNode(std::vector<const char*>(keys.begin(), keys.end()), value.node(), sizeof(V)));
}

// An object that may hold any of the listed keys; other keys are dropped. Read in file order.
template <class V>
Schema<OrderedMap<V>> partialKeys(std::vector<std::string> keys, Schema<V> value) {
  return Schema<OrderedMap<V>>(
      detail::membersNode(std::make_shared<const std::vector<std::string>>(std::move(keys)), std::nullopt,
                          value.node(), detail::kMapOps<V>));
}

// ---------------------------------------------------------------------------------------------
// Combinators

namespace detail {
template <class U, class T, class To, class From>
class TransformNode final : public Node {
 public:
  TransformNode(NodePtr inner, To to, From from) : inner_(std::move(inner)), to_(std::move(to)), from_(std::move(from)) {}
  bool read(const Json& v, Context& c, void* out) const override {
    T value{};
    if (!inner_->read(v, c, &value)) return false;
    *static_cast<U*>(out) = to_(std::move(value));
    return true;
  }
  Json write(const void* in) const override {
    const T value = from_(*static_cast<const U*>(in));
    return inner_->write(&value);
  }

 private:
  NodePtr inner_;
  To to_;
  From from_;
};

NodePtr refineNode(NodePtr inner, CheckPtr check);
}  // namespace detail

// The same JSON shape read as another type: `to` turns a T into a U, `from` a U back into a T.
template <class U, class T, class To, class From>
Schema<U> transform(Schema<T> inner, To to, From from) {
  return Schema<U>(std::make_shared<const detail::TransformNode<U, T, To, From>>(inner.node(), std::move(to),
                                                                                 std::move(from)));
}

// A rule over a whole value that passed its shape; `check` reports through the context, at the
// value's path or below it.
template <class T, class F>
Schema<T> refine(Schema<T> inner, F check) {
  return Schema<T>(detail::refineNode(inner.node(), detail::checkOf<T>(std::move(check))));
}

namespace detail {
template <class... Ts>
class FirstOfNode final : public Node {
  using V = std::variant<Ts...>;

 public:
  FirstOfNode(std::string what, std::array<NodePtr, sizeof...(Ts)> shapes)
      : what_(std::move(what)), shapes_(std::move(shapes)) {}

  bool read(const Json& v, Context& c, void* out) const override {
    bool found = false;
    std::string firstMessages;
    // By position, so that shapes of the same type stay apart in the variant.
    auto attempt = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
      if (found) return;
      Context trial = c.trial();
      std::variant_alternative_t<I, V> value{};
      if (shapes_[I]->read(v, trial, &value) && trial.issueCount() == 0) {
        static_cast<V*>(out)->template emplace<I>(std::move(value));
        found = true;
        return;
      }
      auto issues = trial.takeIssues();
      if (!issues.empty()) firstMessages += (firstMessages.empty() ? "" : "; ") + issues.front().message;
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (attempt(std::integral_constant<std::size_t, I>{}), ...);
    }(std::index_sequence_for<Ts...>{});
    if (!found) c.report("invalid_union", "expected " + what_ + " (" + firstMessages + ")");
    return found;
  }
  Json write(const void* in) const override {
    const V& value = *static_cast<const V*>(in);
    return shapes_[value.index()]->write(std::visit([](const auto& x) -> const void* { return &x; }, value));
  }

 private:
  std::string what_;
  std::array<NodePtr, sizeof...(Ts)> shapes_;
};
}  // namespace detail

// Several shapes, read as a variant: the first that the value passes wins, having dropped its
// own unknown fields, so a value that fits two shapes is read as the earlier one.
template <class... Ts>
Schema<std::variant<Ts...>> firstOf(std::string what, Schema<Ts>... shapes) {
  return Schema<std::variant<Ts...>>(std::make_shared<const detail::FirstOfNode<Ts...>>(
      std::move(what), std::array<detail::NodePtr, sizeof...(Ts)>{shapes.node()...}));
}

namespace detail {
class RecursiveSlot;
struct Recursion {
  NodePtr handle;  // refers to the slot weakly, so the finished schema does not own itself
  std::shared_ptr<RecursiveSlot> slot;
};
Recursion beginRecursion();
NodePtr finishRecursion(const std::shared_ptr<RecursiveSlot>& slot, NodePtr defined);
}  // namespace detail

// A shape that contains itself: `define` receives a handle to the schema being defined.
template <class T, class Define>
Schema<T> recursive(const Define& define) {
  auto r = detail::beginRecursion();
  const Schema<T> defined = define(Schema<T>(r.handle));
  return Schema<T>(detail::finishRecursion(r.slot, defined.node()));
}

// ---------------------------------------------------------------------------------------------
// Objects

namespace detail {
enum class Presence { required, defaulted, optional };
struct Field {
  const char* name;
  std::size_t offset;  // of the member within the record
  NodePtr node;
  Presence presence;
  std::shared_ptr<const void> fallback;  // defaulted fields: the value taken when absent
  const ValueOps* ops;
};
void addField(std::vector<Field>& fields, const char* name, std::size_t offset, const NodePtr& node, Presence presence,
              std::shared_ptr<const void> fallback, const ValueOps& ops);
NodePtr objectNode(std::vector<Field> fields, std::vector<CheckPtr> rules);
}  // namespace detail

template <class R>
class ObjectSchema {
 public:
  // A field that must be present.
  template <class F>
  ObjectSchema& field(const char* name, F R::*member, Schema<F> schema) {
    detail::addField(fields_, name, offsetOf(member), schema.node(), detail::Presence::required, nullptr,
                     detail::kValueOps<F>);
    return *this;
  }
  // A field that takes `fallback` when absent; a present value, even null, must pass.
  template <class F>
  ObjectSchema& field(const char* name, F R::*member, Schema<F> schema, F fallback) {
    detail::addField(fields_, name, offsetOf(member), schema.node(), detail::Presence::defaulted,
                     std::make_shared<const F>(std::move(fallback)), detail::kValueOps<F>);
    return *this;
  }
  // A field that may be absent.
  template <class F>
  ObjectSchema& optional(const char* name, std::optional<F> R::*member, Schema<F> schema) {
    detail::addField(fields_, name, offsetOf(member), schema.node(), detail::Presence::optional, nullptr,
                     detail::kValueOps<F>);
    return *this;
  }
  // A rule over the whole record, run once every field has passed.
  template <class F>
  ObjectSchema& rule(F check) {
    rules_.push_back(detail::checkOf<R>(std::move(check)));
    return *this;
  }

  Schema<R> build() const { return Schema<R>(detail::objectNode(fields_, rules_)); }
  operator Schema<R>() const { return build(); }  // NOLINT: reads naturally at use sites

 private:
  // Measured on one record of the kind, made once for the purpose.
  template <class M>
  static std::size_t offsetOf(M R::*member) {
    const R& record = probe();
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(&(record.*member)) -
                                    reinterpret_cast<std::uintptr_t>(&record));
  }
  static const R& probe() {
    static const R record{};
    return record;
  }

  std::vector<detail::Field> fields_;
  std::vector<detail::CheckPtr> rules_;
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
