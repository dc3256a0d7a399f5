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

Json writeNumber(const double& x) { return numberToJson(x); }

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

Schema<double> numberWhere(std::function<bool(double)> test, std::string code, std::string message) {
  return Schema<double>(
      [test, code, message](const Json& v, Context& c) -> std::optional<double> {
        auto x = readNumber(v, c);
        if (!x) return std::nullopt;
        if (!test(*x)) {
          c.report(code, message);
          return std::nullopt;
        }
        return x;
      },
      writeNumber);
}

std::string numberText(double x) { return writeNumber(x).dump(); }

}  // namespace

Schema<double> number() {
  return numberWhere([](double) { return true; }, "", "");
}
Schema<double> positiveNumber() {
  return numberWhere([](double x) { return x > 0; }, "too_small", "expected a number greater than 0");
}
Schema<double> nonNegativeNumber() {
  return numberWhere([](double x) { return x >= 0; }, "too_small", "expected a number of 0 or more");
}
Schema<double> fraction() {
  return numberWhere([](double x) { return x >= 0 && x <= 1; }, "out_of_range", "expected a number from 0 to 1");
}
Schema<double> numberInRange(double least, double greatest) {
  return numberWhere([least, greatest](double x) { return x >= least && x <= greatest; }, "out_of_range",
                     "expected a number from " + numberText(least) + " to " + numberText(greatest));
}

Schema<std::int64_t> integer(std::int64_t least, std::int64_t greatest) {
  return Schema<std::int64_t>(
      [least, greatest](const Json& v, Context& c) -> std::optional<std::int64_t> {
        auto x = readNumber(v, c);
        if (!x) return std::nullopt;
        // Beyond 2^53 a double no longer tells neighbouring integers apart.
        constexpr double exact = 9007199254740992.0;
        if (std::trunc(*x) != *x || std::fabs(*x) > exact) {
          c.report("invalid_type", "expected an integer");
          return std::nullopt;
        }
        // Integers parsed as such keep their exact value; a float form is whole by now.
        const auto n = v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                       : v.is_number_integer() ? v.get<std::int64_t>()
                                               : static_cast<std::int64_t>(*x);
        if (n < least || n > greatest) {
          c.report("out_of_range",
                   "expected an integer from " + std::to_string(least) + " to " + std::to_string(greatest));
          return std::nullopt;
        }
        return n;
      },
      [](const std::int64_t& n) { return Json(n); });
}

Schema<bool> boolean() {
  return Schema<bool>(
      [](const Json& v, Context& c) -> std::optional<bool> {
        if (!v.is_boolean()) {
          c.report("invalid_type", "expected a boolean, got " + describeType(v));
          return std::nullopt;
        }
        return v.get<bool>();
      },
      [](const bool& b) { return Json(b); });
}

Schema<std::string> anyText() {
  return textWhere([](const std::string&) { return true; }, "a text");
}

Schema<std::string> nonEmptyText() {
  return Schema<std::string>(
      [](const Json& v, Context& c) -> std::optional<std::string> {
        if (!v.is_string()) {
          c.report("invalid_type", "expected a text, got " + describeType(v));
          return std::nullopt;
        }
        if (v.get_ref<const std::string&>().empty()) {
          c.report("too_small", "expected a non-empty text");
          return std::nullopt;
        }
        return v.get<std::string>();
      },
      [](const std::string& s) { return Json(s); });
}

Schema<std::string> textWhere(std::function<bool(const std::string&)> test, const std::string& what) {
  return Schema<std::string>(
      [test, what](const Json& v, Context& c) -> std::optional<std::string> {
        if (!v.is_string()) {
          c.report("invalid_type", "expected " + what + ", got " + describeType(v));
          return std::nullopt;
        }
        const auto& s = v.get_ref<const std::string&>();
        if (!test(s)) {
          c.report("invalid_format", "expected " + what);
          return std::nullopt;
        }
        return s;
      },
      [](const std::string& s) { return Json(s); });
}

Schema<std::int64_t> literal(std::int64_t value) {
  return Schema<std::int64_t>(
      [value](const Json& v, Context& c) -> std::optional<std::int64_t> {
        if (!v.is_number() || v.get<double>() != static_cast<double>(value)) {
          c.report("invalid_literal", "expected exactly " + std::to_string(value));
          return std::nullopt;
        }
        return value;
      },
      [](const std::int64_t& n) { return Json(n); });
}

Schema<std::string> literal(const std::string& value) {
  return Schema<std::string>(
      [value](const Json& v, Context& c) -> std::optional<std::string> {
        if (!v.is_string() || v.get_ref<const std::string&>() != value) {
          c.report("invalid_literal", "expected exactly \"" + value + "\"");
          return std::nullopt;
        }
        return value;
      },
      [](const std::string& s) { return Json(s); });
}

KeyRule anyKey() {
  return {[](const std::string&) { return true; }, "any text"};
}

}  // namespace nook::schema
