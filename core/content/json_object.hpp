#pragma once
// The object type behind nook::Json: members in insertion order (key order carries meaning in
// lights, variants and presets), found through a hash index once an object is large, so that
// reading an object of n keys costs O(n) rather than O(n²). Small objects keep a plain linear
// search: it is faster for them and costs no memory.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

namespace nook {

// The member list is a vector of (const key, value) like nlohmann's ordered_map, with the same
// lookup interface, so basic_json uses it in place of that map.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct IndexedOrderedMap : std::vector<std::pair<const Key, T>, Allocator> {
  using key_type = Key;
  using mapped_type = T;
  using Container = std::vector<std::pair<const Key, T>, Allocator>;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using size_type = typename Container::size_type;
  using value_type = typename Container::value_type;
  using key_compare = std::equal_to<>;

  IndexedOrderedMap() noexcept(noexcept(Container())) : Container{} {}
  explicit IndexedOrderedMap(const Allocator& alloc) noexcept(noexcept(Container(alloc))) : Container{alloc} {}
  template <class It>
  IndexedOrderedMap(It first, It last, const Allocator& alloc = Allocator()) : Container{alloc} {
    insert(first, last);
  }
  IndexedOrderedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
      : Container{alloc} {
    insert(init.begin(), init.end());
  }

  template <class K>
  iterator find(const K& key) {
    return this->begin() + position(std::string_view(key));
  }
  template <class K>
  const_iterator find(const K& key) const {
    return this->begin() + position(std::string_view(key));
  }
  template <class K>
  size_type count(const K& key) const {
    return find(key) == this->end() ? 0 : 1;
  }
  template <class K>
  bool contains(const K& key) const {
    return find(key) != this->end();
  }

  template <class K>
  T& at(const K& key) {
    auto it = find(key);
    if (it == this->end()) throw std::out_of_range("key not found");
    return it->second;
  }
  template <class K>
  const T& at(const K& key) const {
    auto it = find(key);
    if (it == this->end()) throw std::out_of_range("key not found");
    return it->second;
  }

  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T{}).first->second;
  }

  // Like a map: an existing key keeps its member (and place) and the new value is dropped.
  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    auto it = find(key);
    if (it != this->end()) return {it, false};
    Container::emplace_back(std::forward<K>(key), std::forward<V>(value));
    indexLast();
    return {std::prev(this->end()), true};
  }

  std::pair<iterator, bool> insert(value_type&& member) {
    return emplace(member.first, std::move(member.second));
  }
  std::pair<iterator, bool> insert(const value_type& member) {
    auto it = find(member.first);
    if (it != this->end()) return {it, false};
    Container::push_back(member);
    indexLast();
    return {std::prev(this->end()), true};
  }
  template <class InputIt,
            class = std::enable_if_t<std::is_convertible_v<
                typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) insert(*first);
  }

  template <class K, class = std::enable_if_t<!std::is_convertible_v<K, const_iterator>>>
  size_type erase(const K& key) {
    auto it = find(key);
    if (it == this->end()) return 0;
    erase(it);
    return 1;
  }
  iterator erase(iterator at) { return erase(at, std::next(at)); }
  iterator erase(iterator first, iterator last) {
    if (first == last) return first;
    const auto offset = first - this->begin();
    const auto removed = last - first;
    // Members cannot be assigned (their key is const), so the tail is rebuilt in place.
    for (auto it = first; it + removed != this->end(); ++it) {
      it->~value_type();
      new (&*it) value_type{std::move(*(it + removed))};
    }
    for (auto i = removed; i > 0; --i) Container::pop_back();
    rebuildIndex();
    return this->begin() + offset;
  }

  void clear() noexcept {
    Container::clear();
    slots_.clear();
  }

 private:
  // Objects up to this size are searched linearly and have no index.
  static constexpr size_type kLinearLimit = 8;
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  std::string_view keyAt(size_type i) const { return this->data()[i].first; }

  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

  // The position of `key`, or size() when absent.
  size_type position(std::string_view key) const {
    if (slots_.empty()) {
      for (size_type i = 0; i < this->size(); ++i) {
        if (keyAt(i) == key) return i;
      }
      return this->size();
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hashOf(key) & mask;; s = (s + 1) & mask) {
      const std::uint32_t at = slots_[s];
      if (at == kEmpty) return this->size();
      if (keyAt(at) == key) return at;
    }
  }

  void place(std::uint32_t at) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hashOf(keyAt(at)) & mask;
    while (slots_[s] != kEmpty) s = (s + 1) & mask;
    slots_[s] = at;
  }

  // The index is at most half full, so probes stay short.
  void indexLast() {
    if (this->size() <= kLinearLimit) return;
    if (slots_.size() < 2 * this->size()) return rebuildIndex();
    place(static_cast<std::uint32_t>(this->size() - 1));
  }

  void rebuildIndex() {
    slots_.clear();
    if (this->size() <= kLinearLimit) return;
    std::size_t capacity = 16;
    while (capacity < 4 * this->size()) capacity *= 2;
    slots_.assign(capacity, kEmpty);
    for (size_type i = 0; i < this->size(); ++i) place(static_cast<std::uint32_t>(i));
  }

  std::vector<std::uint32_t> slots_;
};

}  // namespace nook
