#pragma once
// Every scene object and component is an Object with a generation-checked handle, so that
// references held across frames (Ref<T>) read as null once their target is destroyed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ObjectHandle {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t generation = 0;
  bool operator==(const ObjectHandle&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object;

// The slot table behind handles. Main thread only.
class ObjectTable {
 public:
  static ObjectHandle Register(Object* object);
  static void Unregister(ObjectHandle handle);
  static Object* Resolve(ObjectHandle handle);
  static size_t LiveCount();
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectHandle handle() const { return handle_; }
  // Unique for the whole run; never reused, unlike handle slots.
  uint64_t instanceId() const { return instanceId_; }
  // True from Destroy() on, before the object is actually gone at the end of the frame.
  bool isDestroyPending() const { return destroyPending_; }
  // The registered type name ("GameManager"); scene objects answer "GameObject".
  virtual std::string_view TypeName() const = 0;

 private:
  friend class Engine;
  ObjectHandle handle_;
  uint64_t instanceId_;
  bool destroyPending_ = false;
};

// Declares the type name of a component class; put it first in the class body.
#define KC_TYPE(T)                                             \
 public:                                                       \
  static constexpr std::string_view kTypeName = #T;            \
  std::string_view TypeName() const override { return #T; }

}  // namespace engine
