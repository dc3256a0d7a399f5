#include "render/draw_batches.hpp"

#include <array>
#include <cstring>
#include <unordered_map>

namespace nook {
namespace {

using VertexBytes = std::array<std::uint32_t, kVertexFloats>;

struct HashBytes {
  std::size_t operator()(const VertexBytes& v) const {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the words
    for (const std::uint32_t w : v) h = (h ^ w) * 1099511628211ull;
    return std::size_t(h);
  }
};

}  // namespace

std::vector<std::vector<std::size_t>> groupIntoBatches(const std::vector<BatchItem>& items) {
  std::vector<std::vector<std::size_t>> batches;
  std::unordered_map<std::string, std::size_t> byKey;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].alone) {
      batches.push_back({i});
      continue;
    }
    const auto [it, fresh] = byKey.try_emplace(items[i].key, batches.size());
    if (fresh) batches.emplace_back();
    batches[it->second].push_back(i);
  }
  return batches;
}

MeshData mergeMeshes(const std::vector<const MeshData*>& parts, std::vector<std::size_t>* starts) {
  MeshData out;
  std::size_t total = 0;
  for (const MeshData* part : parts) total += part->indices.empty() ? part->vertexCount() : part->indices.size();
  out.indices.reserve(total);
  // Keyed by the vertex's bytes: equal floats fold, and -0 stays apart from 0 as the GPU would
  // see them.
  std::unordered_map<VertexBytes, std::uint32_t, HashBytes> seen;
  seen.reserve(total);
  auto vertexIndex = [&](const float* v) {
    VertexBytes key;
    std::memcpy(key.data(), v, sizeof key);
    const auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(out.vertexCount()));
    if (fresh) out.vertices.insert(out.vertices.end(), v, v + kVertexFloats);
    return it->second;
  };
  // A triangle with two corners at the same place covers no pixel: it is left out. (A box
  // rounded by nothing folds most of its grid into such triangles.)
  auto samePlace = [](const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; };
  if (starts) starts->clear();
  for (const MeshData* part : parts) {
    if (starts) starts->push_back(out.indices.size());
    const float* base = part->vertices.data();
    const std::size_t count = part->indices.empty() ? part->vertexCount() : part->indices.size();
    auto corner = [&](std::size_t k) {
      return base + (part->indices.empty() ? k : std::size_t(part->indices[k])) * kVertexFloats;
    };
    for (std::size_t k = 0; k + 2 < count; k += 3) {
      const float *a = corner(k), *b = corner(k + 1), *c = corner(k + 2);
      if (samePlace(a, b) || samePlace(b, c) || samePlace(a, c)) continue;
      out.indices.insert(out.indices.end(), {vertexIndex(a), vertexIndex(b), vertexIndex(c)});
    }
  }
  if (starts) starts->push_back(out.indices.size());
  return out;
}

}  // namespace nook
