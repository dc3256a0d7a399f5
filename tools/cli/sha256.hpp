#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace nook::cli {
// Lower-case hexadecimal SHA-256 digest.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
}  // namespace nook::cli
