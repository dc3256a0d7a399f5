#include "content/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/error.hpp"

namespace nook {
namespace {

// A recursive-descent reader over the whole text. Recursion is bounded by kMaxJsonDepth: past it a
// value is refused, or, for stored records, read without recursion and kept as its text.
class Reader {
 public:
  Reader(std::string_view text, bool keepDeep)
      : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), keepDeep_(keepDeep) {}

  Json document() {
    if (end_ - at_ >= 3 && std::string_view(at_, 3) == "\xEF\xBB\xBF") at_ += 3;
    skipSpace();
    Json value = this->value(0);
    skipSpace();
    if (at_ != end_) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(std::string_view what) const {
    int line = 1, column = 1;
    for (const char* p = begin_; p < at_ && p < end_; ++p) {
      if (*p == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw Error("invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                std::string(what));
  }

  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool take(char c) {
    if (at_ != end_ && *at_ == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void expectWord(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) {
      fail("invalid literal");
    }
    at_ += word.size();
  }

  Json value(int depth) {
    if (at_ == end_) fail("expected a value, found the end of the text");
    if (keepDeep_ && depth >= kMaxJsonDepth && (*at_ == '{' || *at_ == '[')) return deepValue();
    switch (*at_) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': return Json(string());
      case 't': expectWord("true"); return Json(true);
      case 'f': expectWord("false"); return Json(false);
      case 'n': expectWord("null"); return Json(nullptr);
      default:
        if (*at_ == '-' || (*at_ >= '0' && *at_ <= '9')) return number();
        fail("expected a value");
    }
  }

  void enter(int depth) {
    if (depth >= kMaxJsonDepth) throw Error("json nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }

  Json object(int depth) {
    enter(depth);
    ++at_;
    Json out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    skipSpace();
    if (take('}')) return out;
    while (true) {
      if (at_ == end_ || *at_ != '"') fail("expected a key in quotes");
      std::string key = string();
      skipSpace();
      if (!take(':')) fail("expected ':' after a key");
      skipSpace();
      Json member = value(depth + 1);
      // A repeated key keeps its first place and takes the last value.
      auto [it, added] = members.emplace(std::move(key), std::move(member));
      if (!added) it->second = std::move(member);
      skipSpace();
      if (take('}')) return out;
      if (!take(',')) fail("expected ',' or '}' in an object");
      skipSpace();
    }
  }

  Json array(int depth) {
    enter(depth);
    ++at_;
    Json out = Json::array();
    skipSpace();
    if (take(']')) return out;
    while (true) {
      out.push_back(value(depth + 1));
      skipSpace();
      if (take(']')) return out;
      if (!take(',')) fail("expected ',' or ']' in an array");
      skipSpace();
    }
  }

  void key() {
    if (at_ == end_ || *at_ != '"') fail("expected a key in quotes");
    string();
    skipSpace();
    if (!take(':')) fail("expected ':' after a key");
    skipSpace();
  }

  // A container at the depth limit, checked as strictly as any other value but with its open
  // brackets on a list instead of the stack, and kept as its compact text.
  Json deepValue() {
    const char* start = at_;
    std::string closers;
    while (true) {
      if (*at_ == '{' || *at_ == '[') {
        const bool isObject = *at_ == '{';
        closers += isObject ? '}' : ']';
        ++at_;
        skipSpace();
        if (!take(closers.back())) {
          if (isObject) key();
          if (at_ == end_) fail("expected a value, found the end of the text");
          continue;
        }
        closers.pop_back();
      } else {
        value(0);  // a scalar: no recursion
      }
      // After a value: close what ends here, then a comma leads to the next value.
      while (true) {
        if (closers.empty()) return Json::binary(compact(start, at_));
        skipSpace();
        if (take(closers.back())) {
          closers.pop_back();
          continue;
        }
        if (!take(',')) fail(closers.back() == '}' ? "expected ',' or '}' in an object" : "expected ',' or ']' in an array");
        skipSpace();
        if (closers.back() == '}') key();
        if (at_ == end_) fail("expected a value, found the end of the text");
        break;
      }
    }
  }

  // Checked JSON text without the white space between its tokens.
  static std::vector<std::uint8_t> compact(const char* from, const char* to) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(to - from));
    bool inText = false;
    for (const char* p = from; p < to; ++p) {
      const char c = *p;
      if (inText) {
        out.push_back(static_cast<std::uint8_t>(c));
        if (c == '\\') out.push_back(static_cast<std::uint8_t>(*++p));
        else if (c == '"') inText = false;
      } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
        out.push_back(static_cast<std::uint8_t>(c));
        inText = c == '"';
      }
    }
    return out;
  }

  static void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {  // lone surrogates land here too, as their generalised form
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  std::uint32_t hex4() {
    if (end_ - at_ < 4) fail("expected four hex digits after \\u");
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = *at_;
      unit <<= 4;
      if (c >= '0' && c <= '9') unit |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') unit |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') unit |= static_cast<std::uint32_t>(c - 'A' + 10);
      else fail("expected four hex digits after \\u");
    }
    return unit;
  }

  // Length of the well-formed UTF-8 sequence at at_, or 0. Raw surrogates are not well formed:
  // only an escape can carry a lone one.
  std::size_t utf8Length() const {
    const auto* p = reinterpret_cast<const unsigned char*>(at_);
    const std::size_t left = static_cast<std::size_t>(end_ - at_);
    auto tail = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
      return i < left && p[i] >= lo && p[i] <= hi;
    };
    const unsigned char b = p[0];
    if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
    if (b == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if (b == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    if (b >= 0xE1 && b <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
    if (b == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    if (b == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
  }

  std::string string() {
    ++at_;  // the opening quote
    std::string out;
    while (true) {
      const char* run = at_;
      while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20 &&
             static_cast<unsigned char>(*at_) < 0x80) {
        ++at_;
      }
      out.append(run, at_);
      if (at_ == end_) fail("unterminated text");
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c < 0x20) fail("control character in text");
      if (c >= 0x80) {
        const std::size_t n = utf8Length();
        if (n == 0) fail("text that is not UTF-8");
        out.append(at_, n);
        at_ += n;
        continue;
      }
      ++at_;  // the backslash
      if (at_ == end_) fail("unterminated text");
      switch (*at_++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t unit = hex4();
          // A high surrogate directly followed by an escaped low one is one code point.
          if (unit >= 0xD800 && unit <= 0xDBFF && end_ - at_ >= 6 && at_[0] == '\\' && at_[1] == 'u') {
            const char* back = at_;
            at_ += 2;
            const std::uint32_t low = hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
              at_ = back;
            }
          }
          appendUtf8(out, unit);
          break;
        }
        default: --at_; fail("invalid escape in text");
      }
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  Json number() {
    const char* start = at_;
    const bool negative = take('-');
    if (at_ == end_ || !isDigit(*at_)) fail("expected a digit");
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    bool whole = true;
    if (take('.')) {
      whole = false;
      if (at_ == end_ || !isDigit(*at_)) fail("expected a digit after the decimal point");
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (!take('+')) take('-');
      if (at_ == end_ || !isDigit(*at_)) fail("expected a digit in the exponent");
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    const std::string_view text(start, static_cast<std::size_t>(at_ - start));
    // Whole numbers stay exact integers while they fit, as the rest of the core expects.
    if (whole) {
      if (negative) {
        std::int64_t i = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        if (ec == std::errc() && end == text.data() + text.size()) return Json(i);
      } else {
        std::uint64_t u = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u);
        if (ec == std::errc() && end == text.data() + text.size()) return Json(u);
      }
    }
    return Json(toDouble(text));
  }

  // The nearest double; beyond its range ±infinity, below it ±0, as JSON.parse reads them.
  static double toDouble(std::string_view text) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    double x = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    if (ec == std::errc()) return x;
    const bool negative = text.front() == '-';
    const double magnitude = overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
#else
    // Without from_chars for doubles (the page's build): strtod, whose locale there is always
    // "C", already gives ±HUGE_VAL (infinity) and ±0 out of range.
    return std::strtod(std::string(text).c_str(), nullptr);
#endif
  }

  // Whether a number out of a double's range is too large (rather than too small): the place of
  // its first non-zero digit, shifted by the exponent, is above the units.
  [[maybe_unused]] static bool overflows(std::string_view text) {
    std::size_t i = text.front() == '-' ? 1 : 0;
    long long place = 0;
    bool seen = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      if (text[i] != '0') seen = true;
      if (seen) ++place;
    }
    if (i < text.size() && text[i] == '.') {
      for (++i; i < text.size() && isDigit(text[i]); ++i) {
        if (seen) continue;
        if (text[i] != '0') seen = true;
        else --place;
      }
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      ++i;
      const bool down = text[i] == '-';
      if (text[i] == '-' || text[i] == '+') ++i;
      for (; i < text.size(); ++i) exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
      if (down) exponent = -exponent;
    }
    return place + exponent > 0;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
  bool keepDeep_;
};

}  // namespace

Json parseJson(std::string_view text) { return Reader(text, false).document(); }

Json parseStoredJson(std::string_view text) { return Reader(text, true).document(); }

Json parseJson(std::span<const std::uint8_t> bytes) {
  return parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace nook
