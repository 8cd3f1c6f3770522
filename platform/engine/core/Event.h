#pragma once
// Event<Args...>: handlers added and removed by owner and handler, so that a removal takes away
// exactly the handler that was added. Raising runs over a snapshot, so handlers may add or
// remove handlers (the change counts from the next raise). A handler whose owner is a scene
// object or component is skipped, and dropped, once that owner is destroyed.

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
 public:
  // A member function of owner: Add(this, &GameManager::OnReward).
  template <class T>
  void Add(T* owner, void (T::*method)(Args...)) {
    Entry e = MakeEntry(owner, method);
    e.fn = [owner, method](Args... a) { (owner->*method)(a...); };
    entries_.push_back(std::move(e));
  }
  template <class T>
  void Remove(T* owner, void (T::*method)(Args...)) {
    RemoveMatching(MakeEntry(owner, method));
  }
  // A callable named by a key of the owner's choosing.
  void Add(const void* owner, std::string key, std::function<void(Args...)> fn, ObjectHandle life = {}) {
    Entry e;
    e.owner = owner;
    e.key = std::move(key);
    e.life = life;
    e.fn = std::move(fn);
    entries_.push_back(std::move(e));
  }
  void Remove(const void* owner, std::string_view key) {
    Entry probe;
    probe.owner = owner;
    probe.key = std::string(key);
    RemoveMatching(probe);
  }
  void RemoveAll(const void* owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
  }
  void Clear() { entries_.clear(); }

  void Raise(Args... args) {
    std::vector<Entry> snapshot = entries_;
    bool dead = false;
    for (auto& e : snapshot) {
      if (e.life && !ObjectTable::Resolve(e.life)) {
        dead = true;
        continue;
      }
      e.fn(args...);
    }
    if (dead) std::erase_if(entries_, [](const Entry& e) { return e.life && !ObjectTable::Resolve(e.life); });
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    const void* owner = nullptr;
    std::string key;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    std::type_index type = typeid(void);
    ObjectHandle life;
    std::function<void(Args...)> fn;
    bool Same(const Entry& o) const {
      return owner == o.owner && key == o.key && method == o.method && type == o.type;
    }
  };
  template <class T>
  static Entry MakeEntry(T* owner, void (T::*method)(Args...)) {
    static_assert(sizeof(method) <= 2 * sizeof(void*));
    Entry e;
    e.owner = owner;
    std::memcpy(e.method.data(), &method, sizeof(method));
    e.type = typeid(T);
    if constexpr (std::is_base_of_v<Object, T>) e.life = static_cast<const Object*>(owner)->handle();
    return e;
  }
  // Takes away the last matching handler, as a delegate removal does.
  void RemoveMatching(const Entry& probe) {
    for (size_t i = entries_.size(); i-- > 0;)
      if (entries_[i].Same(probe)) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  std::vector<Entry> entries_;
};

}  // namespace engine
