#include "content/locale.hpp"

namespace nook {
using namespace schema;

namespace {

using MessageValue = std::variant<std::string, MessageTree>;

// Dispatches on the JSON type itself rather than trying each shape in turn, so that a fault deep
// inside a group is reported at its own path and not as "neither shape" at the group.
Schema<MessageValue> messageValue(const Schema<MessageTree>& group) {
  const Schema<std::string> text = nonEmptyText();
  return Schema<MessageValue>(
      [text, group](const Json& v, Context& c) -> std::optional<MessageValue> {
        if (v.is_string()) {
          auto r = text.read(v, c);
          if (!r) return std::nullopt;
          return MessageValue(std::in_place_index<0>, std::move(*r));
        }
        if (v.is_object()) {
          auto r = group.read(v, c);
          if (!r) return std::nullopt;
          return MessageValue(std::in_place_index<1>, std::move(*r));
        }
        c.report("invalid_type", "expected a message text or a group of messages, got " + describeType(v));
        return std::nullopt;
      },
      [text, group](const MessageValue& value) {
        return value.index() == 0 ? text.write(std::get<0>(value)) : group.write(std::get<1>(value));
      });
}

}  // namespace

const MessageEntry* MessageTree::find(std::string_view key) const {
  for (const auto& e : entries)
    if (e.key == key) return &e;
  return nullptr;
}

const Schema<MessageTree>& localeSchema() {
  static const Schema<MessageTree> schema = recursive<MessageTree>([](const Schema<MessageTree>& self) {
    const KeyRule nonEmptyKey{+[](const std::string& k) { return !k.empty(); }, "a non-empty text"};
    return transform<MessageTree, OrderedMap<MessageValue>>(
        mapOf(nonEmptyKey, messageValue(self)),
        [](OrderedMap<MessageValue> map) {
          MessageTree tree;
          tree.entries.reserve(map.size());
          for (const auto& [key, value] : map) tree.entries.push_back({key, value});
          return tree;
        },
        [](const MessageTree& tree) {
          OrderedMap<MessageValue> map;
          for (const auto& e : tree.entries) map.push(e.key, e.value);
          return map;
        });
  });
  return schema;
}

const std::string* findMessage(const MessageTree& tree, std::string_view dottedKey) {
  const MessageTree* group = &tree;
  while (true) {
    const auto dot = dottedKey.find('.');
    const MessageEntry* entry = group->find(dottedKey.substr(0, dot));
    if (!entry) return nullptr;
    if (dot == std::string_view::npos) return std::get_if<std::string>(&entry->value);
    group = std::get_if<MessageTree>(&entry->value);
    if (!group) return nullptr;
    dottedKey.remove_prefix(dot + 1);
  }
}

std::size_t messageCount(const MessageTree& tree) {
  std::size_t n = 0;
  for (const auto& e : tree.entries)
    n += e.value.index() == 0 ? 1 : messageCount(std::get<MessageTree>(e.value));
  return n;
}

}  // namespace nook
