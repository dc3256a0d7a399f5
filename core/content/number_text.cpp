#include "content/number_text.hpp"

#include <cmath>
#include <cstdlib>

#include "content/json.hpp"

namespace nook {

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  // The JSON writer gives the shortest round-trip digits; only their layout is re-done here.
  const std::string shortest = Json(std::fabs(value)).dump();
  std::string digits;
  int point = -1, exponent = 0;
  for (std::size_t i = 0; i < shortest.size(); ++i) {
    const char ch = shortest[i];
    if (ch == '.') point = int(digits.size());
    else if (ch == 'e' || ch == 'E') {
      exponent = std::atoi(shortest.c_str() + i + 1);
      break;
    } else digits += ch;
  }
  if (point < 0) point = int(digits.size());
  // Leading and trailing zeros say nothing; n is where the point goes: value = 0.digits × 10^n.
  std::size_t lead = 0;
  while (lead + 1 < digits.size() && digits[lead] == '0') ++lead, --point;
  digits.erase(0, lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = int(digits.size()), n = point + exponent;
  std::string out = value < 0 ? "-" : "";
  if (k <= n && n <= 21) return out + digits + std::string(std::size_t(n - k), '0');
  if (0 < n && n <= 21) return out + digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
  if (-6 < n && n <= 0) return out + "0." + std::string(std::size_t(-n), '0') + digits;
  const int e = n - 1;
  out += digits.substr(0, 1);
  if (k > 1) out += "." + digits.substr(1);
  return out + "e" + (e < 0 ? "-" : "+") + std::to_string(std::abs(e));
}

}  // namespace nook
