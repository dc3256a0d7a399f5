#include "content/value_types.hpp"

namespace nook {
namespace {

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool lowerHex(char c) { return digit(c) || (c >= 'a' && c <= 'f'); }

bool allOf(std::string_view s, bool (*test)(char)) {
  for (char c : s)
    if (!test(c)) return false;
  return true;
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

std::string_view stripZeros(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return s;
}

}  // namespace

std::string_view dayStageName(DayStage stage) { return kDayStageNames[static_cast<std::size_t>(stage)]; }

bool isIdentifier(std::string_view s) {
  return !s.empty() && lower(s[0]) && allOf(s.substr(1), [](char c) { return lower(c) || digit(c) || c == '-'; });
}

bool isColourName(std::string_view s) {
  return !s.empty() && lower(s[0]) && allOf(s.substr(1), [](char c) { return lower(c) || upper(c) || digit(c); });
}

bool isHexColour(std::string_view s) { return s.size() == 7 && s[0] == '#' && allOf(s.substr(1), lowerHex); }

bool isLocaleTag(std::string_view s) {
  return s.size() == 5 && lower(s[0]) && lower(s[1]) && s[2] == '-' && upper(s[3]) && upper(s[4]);
}

bool isVersion(std::string_view s) {
  int parts = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (i == start) return false;
      ++parts;
      start = i + 1;
    } else if (!digit(s[i])) {
      return false;
    }
  }
  return parts == 3;
}

bool isBundlePath(std::string_view s) {
  if (s.empty() || s.find("..") != std::string_view::npos) return false;
  bool segmentStart = true;
  for (char c : s) {
    if (c == '/') {
      if (segmentStart) return false;  // leading slash or empty segment
      segmentStart = true;
    } else if (segmentStart) {
      if (!lower(c) && !digit(c)) return false;
      segmentStart = false;
    } else if (!lower(c) && !digit(c) && c != '_' && c != '.' && c != '-') {
      return false;
    }
  }
  return !segmentStart;  // no trailing slash
}

bool isSha256(std::string_view s) { return s.size() == 64 && allOf(s, lowerHex); }

std::optional<Instant> parseTimestamp(std::string_view s) {
  // YYYY-MM-DDTHH:MM:SS[.f+]Z
  if (s.size() < 20) return std::nullopt;
  auto digitsAt = [&](std::size_t at, std::size_t n) {
    for (std::size_t i = at; i < at + n; ++i)
      if (!digit(s[i])) return false;
    return true;
  };
  if (!digitsAt(0, 4) || s[4] != '-' || !digitsAt(5, 2) || s[7] != '-' || !digitsAt(8, 2) || s[10] != 'T' ||
      !digitsAt(11, 2) || s[13] != ':' || !digitsAt(14, 2) || s[16] != ':' || !digitsAt(17, 2))
    return std::nullopt;
  std::string_view rest = s.substr(19);
  std::string fraction;
  if (rest.front() == '.') {
    std::size_t n = 1;
    while (n < rest.size() && digit(rest[n])) ++n;
    if (n == 1) return std::nullopt;
    fraction = std::string(rest.substr(1, n - 1));
    rest.remove_prefix(n);
  }
  if (rest != "Z") return std::nullopt;

  const int year = number(s.substr(0, 4)), month = number(s.substr(5, 2)), day = number(s.substr(8, 2));
  const int hour = number(s.substr(11, 2)), minute = number(s.substr(14, 2)), second = number(s.substr(17, 2));
  static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const int daysInMonth = monthDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
  if (day > daysInMonth || hour > 23 || minute > 59 || second > 59) return std::nullopt;

  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return Instant{days * 86400 + hour * 3600 + minute * 60 + second, std::move(fraction)};
}

int compareInstants(const Instant& a, const Instant& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  // Trailing zeros are stripped, so comparing digit strings compares the fractions.
  const int c = a.fraction.compare(b.fraction);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compareVersions(std::string_view a, std::string_view b) {
  for (int part = 0; part < 3; ++part) {
    const auto ea = a.find('.'), eb = b.find('.');
    const auto na = stripZeros(a.substr(0, ea)), nb = stripZeros(b.substr(0, eb));
    // Numbers of any length compare exactly: by digit count, then digit by digit.
    if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
    if (const int c = na.compare(nb); c != 0) return c < 0 ? -1 : 1;
    a = ea == std::string_view::npos ? std::string_view{} : a.substr(ea + 1);
    b = eb == std::string_view::npos ? std::string_view{} : b.substr(eb + 1);
  }
  return 0;
}

namespace types {
using namespace schema;

// The tests are passed as plain function pointers (the unary +), so that every text kind shares
// one wrapper.

Schema<std::string> identifier() {
  return textWhere(+[](const std::string& s) { return isIdentifier(s); }, "an identifier (lower-case letters, digits, hyphens)");
}
Schema<std::string> colourName() {
  return textWhere(+[](const std::string& s) { return isColourName(s); }, "a colour name (camel case)");
}
Schema<std::string> hexColour() {
  return textWhere(+[](const std::string& s) { return isHexColour(s); }, "a hex colour such as #a0b1c2");
}
Schema<std::string> localeTag() {
  return textWhere(+[](const std::string& s) { return isLocaleTag(s); }, "a locale tag such as en-US");
}
Schema<std::string> version() {
  return textWhere(+[](const std::string& s) { return isVersion(s); }, "a version such as 1.0.2");
}
Schema<std::string> bundlePath() {
  return textWhere(+[](const std::string& s) { return isBundlePath(s); }, "a bundle path such as textures/t000.png");
}
Schema<std::string> sha256() {
  return textWhere(+[](const std::string& s) { return isSha256(s); }, "64 lower-case hexadecimal digits");
}
Schema<std::string> timestamp() {
  return textWhere(+[](const std::string& s) { return parseTimestamp(s).has_value(); },
                   "a UTC timestamp such as 2026-01-31T12:00:00.000Z");
}
Schema<Vec2> vec2() { return tupleOf<double, 2>(number()); }
Schema<Vec3> vec3() { return tupleOf<double, 3>(number()); }
Schema<Vec4> vec4() { return tupleOf<double, 4>(number()); }

Schema<Vec3> axis() {
  return refine<Vec3>(vec3(), [](const Vec3& v, Context& c) {
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) c.report("custom", "an axis needs a direction, not zero length");
  });
}

Schema<LocalText> text() {
  auto byLocale = mapOf(localeTagKey(), nonEmptyText());
  auto plain = nonEmptyText();
  return Schema<LocalText>(
      [plain, byLocale](const Json& v, Context& c) -> std::optional<LocalText> {
        if (v.is_object()) {
          auto m = byLocale.read(v, c);
          if (!m) return std::nullopt;
          if (!m->contains("en-US")) {
            c.report("custom", "a text needs its en-US version");
            return std::nullopt;
          }
          return LocalText(std::move(*m));
        }
        if (v.is_string()) {
          auto s = plain.read(v, c);
          if (!s) return std::nullopt;
          return LocalText(std::move(*s));
        }
        c.report("invalid_type", "expected a text or texts by locale tag, got " + describeType(v));
        return std::nullopt;
      },
      [plain, byLocale](const LocalText& t) {
        if (const auto* s = std::get_if<std::string>(&t)) return plain.write(*s);
        return byLocale.write(std::get<OrderedMap<std::string>>(t));
      });
}

Schema<DayStage> dayStage() {
  std::vector<std::pair<std::string, DayStage>> words;
  for (std::size_t i = 0; i < kDayStageNames.size(); ++i) words.emplace_back(kDayStageNames[i], static_cast<DayStage>(i));
  return oneOfWords(std::move(words));
}

}  // namespace types
}  // namespace nook

namespace nook::schema {
KeyRule identifierKey() {
  return {+[](const std::string& s) { return isIdentifier(s); }, "an identifier"};
}
KeyRule localeTagKey() {
  return {+[](const std::string& s) { return isLocaleTag(s); }, "a locale tag"};
}
KeyRule colourNameKey() {
  return {+[](const std::string& s) { return isColourName(s); }, "a colour name"};
}
}  // namespace nook::schema
