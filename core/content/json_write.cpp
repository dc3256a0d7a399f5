// Writing JSON text. Containers and texts are written here; numbers, booleans and null go
// through nlohmann's own serializer, so they read exactly as they always have (shortest
// round-trip doubles, infinity as null).
#include <cstdio>

#include "content/json.hpp"

namespace nook {
namespace {

class Writer {
 public:
  Writer(std::string& out, int indent)
      : out_(out),
        indent_(indent),
        scalars_(nlohmann::detail::output_adapter<char, std::string>(out), ' ', Json::error_handler_t::replace) {}

  void value(const Json& v, int level) {
    switch (v.type()) {
      case Json::value_t::object: return object(v, level);
      case Json::value_t::array: return array(v, level);
      case Json::value_t::string: return string(v.get_ref<const std::string&>());
      case Json::value_t::binary: {  // the checked text of a deep stored value
        const auto& text = v.get_binary();
        out_.append(text.begin(), text.end());
        return;
      }
      default: scalars_.dump(v, false, false, 0);
    }
  }

 private:
  void newline(int level) {
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(level * indent_), ' ');
  }

  void object(const Json& v, int level) {
    if (v.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : v.get_ref<const Json::object_t&>()) {
      if (!first) out_ += ',';
      first = false;
      newline(level + 1);
      string(key);
      out_ += indent_ < 0 ? ":" : ": ";
      value(member, level + 1);
    }
    newline(level);
    out_ += '}';
  }

  void array(const Json& v, int level) {
    if (v.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const Json& element : v) {
      if (!first) out_ += ',';
      first = false;
      newline(level + 1);
      value(element, level + 1);
    }
    newline(level);
    out_ += ']';
  }

  void escape(unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out_ += buffer;
  }

  // Length of the UTF-8 sequence at `p` (surrogates included, which only the parser's escapes
  // put there), or 0 for a byte that starts none.
  static std::size_t sequenceLength(const unsigned char* p, std::size_t left) {
    auto tail = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
      return i < left && p[i] >= lo && p[i] <= hi;
    };
    const unsigned char b = p[0];
    if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
    if (b == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if (b >= 0xE1 && b <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
    if (b == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    if (b == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
  }

  void string(const std::string& text) {
    out_ += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
      const unsigned char c = p[i];
      if (c >= 0x80) {
        const std::size_t n = sequenceLength(p + i, size - i);
        if (n == 0) {
          out_ += "\xEF\xBF\xBD";
          ++i;
        } else if (c == 0xED && p[i + 1] >= 0xA0) {
          escape(0xD000u | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu));
          i += n;
        } else {
          out_.append(text, i, n);
          i += n;
        }
        continue;
      }
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (c < 0x20) escape(c);
          else out_ += static_cast<char>(c);
      }
      ++i;
    }
    out_ += '"';
  }

  std::string& out_;
  int indent_;
  nlohmann::detail::serializer<Json> scalars_;
};

std::string write(const Json& value, int indent) {
  std::string out;
  Writer(out, indent).value(value, 0);
  return out;
}

}  // namespace

std::string jsonText(const Json& value) { return write(value, -1); }

std::string prettyJson(const Json& value) { return write(value, 2); }

}  // namespace nook
