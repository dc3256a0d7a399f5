#include "room/room_description.hpp"

namespace nook {
using namespace schema;

const Schema<RoomDescription>& roomDescriptionSchema() {
  static const Schema<RoomDescription> schema = [] {
    Schema<std::vector<RoomScript>> scripts = arrayOf(roomScriptSchema());
    auto fields = object<RoomDescription>().field("scripts", &RoomDescription::scripts, scripts, {}).build();
    return Schema<RoomDescription>(
        [fields](const Json& v, Context& c) -> std::optional<RoomDescription> {
          auto r = fields.read(v, c);
          if (r) r->file = v;
          return r;
        },
        [fields](const RoomDescription& room) {
          Json out = room.file;
          out["scripts"] = fields.write(room)["scripts"];
          return out;
        });
  }();
  return schema;
}

}  // namespace nook
