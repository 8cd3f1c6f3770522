#pragma once
// A reference to a scene object or component that reads as null once the target is destroyed
// (from the end of the frame in which Destroy was called). Keep these, never raw pointers,
// across frames.

#include <type_traits>

#include "platform/engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  T* get() const {
    Object* o = ObjectTable::Resolve(handle_);
    // Slots are never reused under the same generation, so a live slot still holds the T that
    // this reference was made from.
    return static_cast<T*>(o);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  ObjectHandle handle() const { return handle_; }
  void reset() { handle_ = {}; }

 private:
  ObjectHandle handle_;
};

}  // namespace engine
