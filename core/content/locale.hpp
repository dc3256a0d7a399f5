#pragma once
// Locale files: a tree of messages by key, groups nesting to any depth. The page's message
// library looks texts up in it by dotted key; here the tree is only read and checked.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/schema.hpp"

namespace nook {

struct MessageEntry;

// One group of a locale file, keys in file order.
struct MessageTree {
  std::vector<MessageEntry> entries;

  const MessageEntry* find(std::string_view key) const;
  bool operator==(const MessageTree&) const = default;
};

// A message (its text) or a group of further entries.
struct MessageEntry {
  std::string key;
  std::variant<std::string, MessageTree> value;
  bool operator==(const MessageEntry&) const = default;
};

// Keys are non-empty texts; values are non-empty texts or groups of the same kind.
const schema::Schema<MessageTree>& localeSchema();

// The text at a dotted key ("cat.doing.sleep"), or null when there is none or it names a group.
const std::string* findMessage(const MessageTree& tree, std::string_view dottedKey);
// How many messages (texts, not groups) the tree holds at every depth.
std::size_t messageCount(const MessageTree& tree);

}  // namespace nook
