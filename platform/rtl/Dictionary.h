#pragma once
#include <string>
#include <utility>
#include <vector>

namespace rtl {

// String keys to values; keys unique, kept in the order they were added.
template <class K, class V>
class TDictionary {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool ContainsKey(const K& key) const { return Find(key) != nullptr; }
    // Adds a new key; a key already present throws EListError as the runtime library does.
    void Add(const K& key, V value);
    void AddOrSetValue(const K& key, V value) {
        if (auto* p = Find(key)) p->second = std::move(value); else items_.emplace_back(key, std::move(value));
    }
    void Remove(const K& key) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->first == key) { items_.erase(it); return; }
    }
    void Clear() { items_.clear(); }
    std::vector<std::pair<K, V>> ToArray() const { return items_; }

private:
    std::pair<K, V>* Find(const K& key) {
        for (auto& p : items_) if (p.first == key) return &p;
        return nullptr;
    }
    const std::pair<K, V>* Find(const K& key) const {
        for (auto& p : items_) if (p.first == key) return &p;
        return nullptr;
    }
    std::vector<std::pair<K, V>> items_;
};

}  // namespace rtl

#include "platform/rtl/Exceptions.h"

template <class K, class V>
void rtl::TDictionary<K, V>::Add(const K& key, V value) {
    if (ContainsKey(key)) throw EListError("Duplicates not allowed");
    items_.emplace_back(key, std::move(value));
}
