// The scene's props: objects built into groups of their own that are placed from outside.
#include "render/scene_parts.hpp"

#include <algorithm>
#include <cmath>

#include "render/draw_batches.hpp"

namespace nook {

using gpu::U;
using namespace scene_parts;

int Scene::addProp(const RoomObject& object) {
  const std::size_t first = nodes_.size(), firstTexture = textures_.size();
  buildNodes(object, false, identity(), {});
  const int group = propGroups_++;
  for (std::size_t n = first; n < nodes_.size(); ++n) {
    Node& node = nodes_[n];
    node.prop = true;
    node.group = group;
    node.visible = false;
    node.castsLamp = node.castsSun = false;
    node.batch = batches_.size();
    batches_.push_back({n});
  }
  if (gpu_) {
    for (std::size_t t = firstTexture; t < textures_.size(); ++t) uploadLayerTexture(*gpu_, textures_[t]);
    for (std::size_t n = first; n < nodes_.size(); ++n) {
      std::vector<std::size_t> starts;
      gpu_->meshes.emplace_back("prop " + object.id, mergeMeshes({&meshData_[nodes_[n].mesh]}, &starts));
      setDrawRange(nodes_[n], starts[0], starts[1]);
    }
  }
  prepareCulling();
  return group;
}

void Scene::placeProp(int group, const Vec3& at, double yaw, bool shown) {
  const Mat4 m = translation(toRenderer(at)) * rotation({0, 1, 0}, yaw);
  for (auto& node : nodes_)
    if (node.prop && node.group == group) {
      node.visible = shown;
      if (shown && node.model != m) setNodeTransform(node, m);
    }
}

}  // namespace nook
