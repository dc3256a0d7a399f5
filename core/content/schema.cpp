#include "content/schema.hpp"

#include <limits>

namespace nook::schema {

Json issuesToJson(const std::vector<Issue>& issues) {
  Json list = Json::array();
  for (const auto& issue : issues) {
    Json path = Json::array();
    for (const auto& item : issue.path) {
      if (item.isIndex) path.push_back(item.index);
      else path.push_back(item.key);
    }
    list.push_back(Json{{"code", issue.code}, {"message", issue.message}, {"path", std::move(path)}});
  }
  return list;
}

std::string issuesText(const std::vector<Issue>& issues) { return prettyJson(issuesToJson(issues)); }

ValidationError::ValidationError(std::vector<Issue> issues)
    : Error(issuesText(issues)), issues_(std::move(issues)) {}

std::string describeType(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unknown value";
  }
}

Json numberToJson(double x) {
  // Whole numbers are written without a fraction, as they were most likely read.
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= 9007199254740992.0)
    return static_cast<std::int64_t>(x);
  return x;
}

namespace {

using detail::Node;
using detail::NodePtr;

template <class T>
const T& as(const void* p) {
  return *static_cast<const T*>(p);
}
template <class T>
T& as(void* p) {
  return *static_cast<T*>(p);
}

// JSON numbers that overflow a double parse as infinity; they are not numbers content can use.
std::optional<double> readNumber(const Json& v, Context& c) {
  if (!v.is_number()) {
    c.report("invalid_type", "expected a number, got " + describeType(v));
    return std::nullopt;
  }
  const double x = v.get<double>();
  if (!std::isfinite(x)) {
    c.report("invalid_type", "expected a finite number");
    return std::nullopt;
  }
  return x;
}

std::string numberText(double x) { return numberToJson(x).dump(); }

// A finite number within [least, greatest], or above `least` when the lower end is open.
class NumberNode final : public Node {
 public:
  NumberNode(double least, bool leastOpen, double greatest, std::string code, std::string message)
      : least_(least), greatest_(greatest), leastOpen_(leastOpen), code_(std::move(code)), message_(std::move(message)) {}
  bool read(const Json& v, Context& c, void* out) const override {
    auto x = readNumber(v, c);
    if (!x) return false;
    if ((leastOpen_ ? !(*x > least_) : !(*x >= least_)) || !(*x <= greatest_)) {
      c.report(code_, message_);
      return false;
    }
    as<double>(out) = *x;
    return true;
  }
  Json write(const void* in) const override { return numberToJson(as<double>(in)); }

 private:
  double least_, greatest_;
  bool leastOpen_;
  std::string code_, message_;
};

Schema<double> numberWhere(double least, bool leastOpen, double greatest, std::string code, std::string message) {
  return Schema<double>(std::make_shared<const NumberNode>(least, leastOpen, greatest, std::move(code), std::move(message)));
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

class IntegerNode final : public Node {
 public:
  IntegerNode(std::int64_t least, std::int64_t greatest) : least_(least), greatest_(greatest) {}
  bool read(const Json& v, Context& c, void* out) const override {
    auto x = readNumber(v, c);
    if (!x) return false;
    // Beyond 2^53 a double no longer tells neighbouring integers apart.
    constexpr double exact = 9007199254740992.0;
    if (std::trunc(*x) != *x || std::fabs(*x) > exact) {
      c.report("invalid_type", "expected an integer");
      return false;
    }
    // Integers parsed as such keep their exact value; a float form is whole by now.
    const auto n = v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                   : v.is_number_integer() ? v.get<std::int64_t>()
                                           : static_cast<std::int64_t>(*x);
    if (n < least_ || n > greatest_) {
      c.report("out_of_range", "expected an integer from " + std::to_string(least_) + " to " + std::to_string(greatest_));
      return false;
    }
    as<std::int64_t>(out) = n;
    return true;
  }
  Json write(const void* in) const override { return Json(as<std::int64_t>(in)); }

 private:
  std::int64_t least_, greatest_;
};

class BooleanNode final : public Node {
 public:
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_boolean()) {
      c.report("invalid_type", "expected a boolean, got " + describeType(v));
      return false;
    }
    as<bool>(out) = v.get<bool>();
    return true;
  }
  Json write(const void* in) const override { return Json(as<bool>(in)); }
};

class NonEmptyTextNode final : public Node {
 public:
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_string()) {
      c.report("invalid_type", "expected a text, got " + describeType(v));
      return false;
    }
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty()) {
      c.report("too_small", "expected a non-empty text");
      return false;
    }
    as<std::string>(out) = s;
    return true;
  }
  Json write(const void* in) const override { return Json(as<std::string>(in)); }
};

class TextNode final : public Node {
 public:
  TextNode(std::function<bool(const std::string&)> test, std::string what) : test_(std::move(test)), what_(std::move(what)) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_string()) {
      c.report("invalid_type", "expected " + what_ + ", got " + describeType(v));
      return false;
    }
    const auto& s = v.get_ref<const std::string&>();
    if (test_ && !test_(s)) {
      c.report("invalid_format", "expected " + what_);
      return false;
    }
    as<std::string>(out) = s;
    return true;
  }
  Json write(const void* in) const override { return Json(as<std::string>(in)); }

 private:
  std::function<bool(const std::string&)> test_;
  std::string what_;
};

class IntegerLiteralNode final : public Node {
 public:
  explicit IntegerLiteralNode(std::int64_t value) : value_(value) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_number() || v.get<double>() != static_cast<double>(value_)) {
      c.report("invalid_literal", "expected exactly " + std::to_string(value_));
      return false;
    }
    as<std::int64_t>(out) = value_;
    return true;
  }
  Json write(const void* in) const override { return Json(as<std::int64_t>(in)); }

 private:
  std::int64_t value_;
};

class TextLiteralNode final : public Node {
 public:
  explicit TextLiteralNode(std::string value) : value_(std::move(value)) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_string() || v.get_ref<const std::string&>() != value_) {
      c.report("invalid_literal", "expected exactly \"" + value_ + "\"");
      return false;
    }
    as<std::string>(out) = value_;
    return true;
  }
  Json write(const void* in) const override { return Json(as<std::string>(in)); }

 private:
  std::string value_;
};

class WordsNode final : public Node {
 public:
  WordsNode(std::vector<std::string> words, std::vector<std::int64_t> values, const detail::EnumOps& ops)
      : words_(std::move(words)), values_(std::move(values)), ops_(ops) {
    for (const auto& word : words_) list_ += (list_.empty() ? "" : ", ") + word;
  }
  bool read(const Json& v, Context& c, void* out) const override {
    if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      for (std::size_t i = 0; i < words_.size(); ++i)
        if (words_[i] == s) {
          ops_.store(out, values_[i]);
          return true;
        }
    }
    c.report("invalid_value", "expected one of " + list_);
    return false;
  }
  Json write(const void* in) const override {
    const auto n = ops_.load(in);
    for (std::size_t i = 0; i < words_.size(); ++i)
      if (values_[i] == n) return words_[i];
    return nullptr;
  }

 private:
  std::vector<std::string> words_;
  std::vector<std::int64_t> values_;
  const detail::EnumOps& ops_;
  std::string list_;
};

class ArrayNode final : public Node {
 public:
  ArrayNode(NodePtr item, const detail::VectorOps& ops, std::size_t least, std::size_t greatest)
      : item_(std::move(item)), ops_(ops), least_(least), greatest_(greatest) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_array()) {
      c.report("invalid_type", "expected an array, got " + describeType(v));
      return false;
    }
    bool ok = true;
    if (v.size() < least_) {
      c.report("too_small", "expected at least " + std::to_string(least_) + " items");
      ok = false;
    }
    if (v.size() > greatest_) {
      c.report("too_big", "expected at most " + std::to_string(greatest_) + " items");
      ok = false;
    }
    ops_.resize(out, v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto scope = c.enter(i);
      ok = item_->read(v[i], c, ops_.at(out, i)) && ok;
    }
    return ok;
  }
  Json write(const void* in) const override {
    Json out = Json::array();
    const std::size_t n = ops_.size(in);
    for (std::size_t i = 0; i < n; ++i) out.push_back(item_->write(ops_.atConst(in, i)));
    return out;
  }

 private:
  NodePtr item_;
  const detail::VectorOps& ops_;
  std::size_t least_, greatest_;
};

class TupleNode final : public Node {
 public:
  TupleNode(NodePtr item, std::size_t count, std::size_t stride) : item_(std::move(item)), count_(count), stride_(stride) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_array()) {
      c.report("invalid_type", "expected an array of " + std::to_string(count_) + ", got " + describeType(v));
      return false;
    }
    if (v.size() != count_) {
      c.report(v.size() < count_ ? "too_small" : "too_big", "expected exactly " + std::to_string(count_) + " items");
      return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < count_; ++i) {
      auto scope = c.enter(i);
      ok = item_->read(v[i], c, static_cast<char*>(out) + i * stride_) && ok;
    }
    return ok;
  }
  Json write(const void* in) const override {
    Json out = Json::array();
    for (std::size_t i = 0; i < count_; ++i) out.push_back(item_->write(static_cast<const char*>(in) + i * stride_));
    return out;
  }

 private:
  NodePtr item_;
  std::size_t count_, stride_;
};

class MembersNode final : public Node {
 public:
  MembersNode(std::shared_ptr<const std::vector<std::string>> listed, std::optional<KeyRule> key, NodePtr value,
              const detail::MapOps& ops)
      : listed_(std::move(listed)), key_(std::move(key)), value_(std::move(value)), ops_(ops) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_object()) {
      c.report("invalid_type", "expected an object, got " + describeType(v));
      return false;
    }
    bool ok = true;
    for (const auto& [k, item] : v.items()) {
      if (listed_ && std::find(listed_->begin(), listed_->end(), k) == listed_->end()) continue;
      auto scope = c.enter(k);
      if (key_ && !key_->test(k)) {
        c.report("invalid_key", "expected a key that is " + key_->what);
        ok = false;
        continue;
      }
      ok = value_->read(item, c, ops_.append(out, k)) && ok;
    }
    return ok;
  }
  Json write(const void* in) const override {
    Json out = Json::object();
    const std::size_t n = ops_.size(in);
    for (std::size_t i = 0; i < n; ++i) out[ops_.keyAt(in, i)] = value_->write(ops_.valueAt(in, i));
    return out;
  }

 private:
  std::shared_ptr<const std::vector<std::string>> listed_;
  std::optional<KeyRule> key_;
  NodePtr value_;
  const detail::MapOps& ops_;
};

class FixedKeysNode final : public Node {
 public:
  FixedKeysNode(std::vector<const char*> keys, NodePtr value, std::size_t stride)
      : keys_(std::move(keys)), value_(std::move(value)), stride_(stride) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_object()) {
      c.report("invalid_type", "expected an object, got " + describeType(v));
      return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      auto scope = c.enter(std::string(keys_[i]));
      auto it = v.find(keys_[i]);
      if (it == v.end()) {
        c.report("missing", "required field is missing");
        ok = false;
        continue;
      }
      ok = value_->read(*it, c, static_cast<char*>(out) + i * stride_) && ok;
    }
    return ok;
  }
  Json write(const void* in) const override {
    Json out = Json::object();
    for (std::size_t i = 0; i < keys_.size(); ++i)
      out[keys_[i]] = value_->write(static_cast<const char*>(in) + i * stride_);
    return out;
  }

 private:
  std::vector<const char*> keys_;
  NodePtr value_;
  std::size_t stride_;
};

class RefineNode final : public Node {
 public:
  RefineNode(NodePtr inner, detail::CheckPtr check) : inner_(std::move(inner)), check_(std::move(check)) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!inner_->read(v, c, out)) return false;
    const auto before = c.issueCount();
    check_->run(out, c);
    return c.issueCount() == before;
  }
  Json write(const void* in) const override { return inner_->write(in); }

 private:
  NodePtr inner_;
  detail::CheckPtr check_;
};

class ObjectNode final : public Node {
 public:
  ObjectNode(std::vector<detail::Field> fields, std::vector<detail::CheckPtr> rules)
      : fields_(std::move(fields)), rules_(std::move(rules)) {}
  bool read(const Json& v, Context& c, void* out) const override {
    if (!v.is_object()) {
      c.report("invalid_type", "expected an object, got " + describeType(v));
      return false;
    }
    bool ok = true;
    for (const auto& f : fields_) ok = readField(f, v, static_cast<char*>(out) + f.offset, c) && ok;
    if (!ok) return false;
    const auto before = c.issueCount();
    for (const auto& rule : rules_) rule->run(out, c);
    return c.issueCount() == before;
  }
  Json write(const void* in) const override {
    Json out = Json::object();
    for (const auto& f : fields_) {
      const void* at = static_cast<const char*>(in) + f.offset;
      if (f.presence != detail::Presence::optional) out[f.name] = f.node->write(at);
      else if (const void* value = f.ops->get(at)) out[f.name] = f.node->write(value);
    }
    return out;
  }

 private:
  static bool readField(const detail::Field& f, const Json& obj, void* at, Context& c) {
    if (f.presence == detail::Presence::optional) {
      auto it = obj.find(f.name);
      if (it == obj.end()) return true;
      auto scope = c.enter(std::string(f.name));
      return f.node->read(*it, c, f.ops->emplace(at));
    }
    auto scope = c.enter(std::string(f.name));
    auto it = obj.find(f.name);
    if (it == obj.end()) {
      if (f.presence == detail::Presence::defaulted) {
        f.ops->assign(at, f.fallback.get());
        return true;
      }
      c.report("missing", "required field is missing");
      return false;
    }
    // The member is read as a value of its own, not on top of the record's default for it.
    f.ops->reset(at);
    return f.node->read(*it, c, at);
  }

  std::vector<detail::Field> fields_;
  std::vector<detail::CheckPtr> rules_;
};

// The handle a recursive shape holds on itself, weakly.
class RecursiveHandle final : public Node {
 public:
  explicit RecursiveHandle(std::weak_ptr<const Node> slot) : slot_(std::move(slot)) {}
  bool read(const Json& v, Context& c, void* out) const override { return slot_.lock()->read(v, c, out); }
  Json write(const void* in) const override { return slot_.lock()->write(in); }

 private:
  std::weak_ptr<const Node> slot_;
};

}  // namespace

namespace detail {

class RecursiveSlot final : public Node {
 public:
  bool read(const Json& v, Context& c, void* out) const override { return defined->read(v, c, out); }
  Json write(const void* in) const override { return defined->write(in); }
  NodePtr defined;
};

Recursion beginRecursion() {
  auto slot = std::make_shared<RecursiveSlot>();
  return {std::make_shared<const RecursiveHandle>(std::weak_ptr<const Node>(slot)), slot};
}

NodePtr finishRecursion(const std::shared_ptr<RecursiveSlot>& slot, NodePtr defined) {
  slot->defined = std::move(defined);
  return slot;
}

NodePtr wordsNode(std::vector<std::string> words, std::vector<std::int64_t> values, const EnumOps& ops) {
  return std::make_shared<const WordsNode>(std::move(words), std::move(values), ops);
}
NodePtr arrayNode(NodePtr item, const VectorOps& ops, std::size_t least, std::size_t greatest) {
  return std::make_shared<const ArrayNode>(std::move(item), ops, least, greatest);
}
NodePtr tupleNode(NodePtr item, std::size_t count, std::size_t stride) {
  return std::make_shared<const TupleNode>(std::move(item), count, stride);
}
NodePtr membersNode(std::shared_ptr<const std::vector<std::string>> listed, std::optional<KeyRule> key, NodePtr value,
                    const MapOps& ops) {
  return std::make_shared<const MembersNode>(std::move(listed), std::move(key), std::move(value), ops);
}
NodePtr fixedKeysNode(std::vector<const char*> keys, NodePtr value, std::size_t stride) {
  return std::make_shared<const FixedKeysNode>(std::move(keys), std::move(value), stride);
}
NodePtr refineNode(NodePtr inner, CheckPtr check) {
  return std::make_shared<const RefineNode>(std::move(inner), std::move(check));
}
void addField(std::vector<Field>& fields, const char* name, std::size_t offset, const NodePtr& node, Presence presence,
              std::shared_ptr<const void> fallback, const ValueOps& ops) {
  fields.push_back({name, offset, node, presence, std::move(fallback), &ops});
}
NodePtr objectNode(std::vector<Field> fields, std::vector<CheckPtr> rules) {
  return std::make_shared<const ObjectNode>(std::move(fields), std::move(rules));
}

}  // namespace detail

Schema<double> number() { return numberWhere(-kInfinity, false, kInfinity, "", ""); }
Schema<double> positiveNumber() { return numberWhere(0, true, kInfinity, "too_small", "expected a number greater than 0"); }
Schema<double> nonNegativeNumber() {
  return numberWhere(0, false, kInfinity, "too_small", "expected a number of 0 or more");
}
Schema<double> fraction() { return numberWhere(0, false, 1, "out_of_range", "expected a number from 0 to 1"); }
Schema<double> numberInRange(double least, double greatest) {
  return numberWhere(least, false, greatest, "out_of_range",
                     "expected a number from " + numberText(least) + " to " + numberText(greatest));
}

Schema<std::int64_t> integer(std::int64_t least, std::int64_t greatest) {
  return Schema<std::int64_t>(std::make_shared<const IntegerNode>(least, greatest));
}

Schema<bool> boolean() { return Schema<bool>(std::make_shared<const BooleanNode>()); }

Schema<std::string> anyText() { return Schema<std::string>(std::make_shared<const TextNode>(nullptr, "a text")); }

Schema<std::string> nonEmptyText() { return Schema<std::string>(std::make_shared<const NonEmptyTextNode>()); }

Schema<std::string> textWhere(std::function<bool(const std::string&)> test, const std::string& what) {
  return Schema<std::string>(std::make_shared<const TextNode>(std::move(test), what));
}

Schema<std::int64_t> literal(std::int64_t value) {
  return Schema<std::int64_t>(std::make_shared<const IntegerLiteralNode>(value));
}

Schema<std::string> literal(const std::string& value) {
  return Schema<std::string>(std::make_shared<const TextLiteralNode>(value));
}

KeyRule anyKey() {
  return {+[](const std::string&) { return true; }, "any text"};
}

}  // namespace nook::schema
