/*
 * Gives each Object a slot and a generation when it is constructed, and turns such handles back
 * into pointers. The destructor frees the slot and raises its generation, so older handles resolve
 * to null even after the slot is taken again.
 */
#include "platform/engine/core/Object.h"

#include <cassert>

namespace engine {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays null
  std::vector<uint32_t> free;
  size_t live = 0;
};
Table& TheTable() {
  // Built on first use, so an Object constructed during static initialisation still finds a table.
  static Table table;
  return table;
}
uint64_t g_nextInstanceId = 1;
}  // namespace

ObjectHandle ObjectTable::Register(Object* object) {
  Table& t = TheTable();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = object;
  ++t.live;
  return {index, t.slots[index].generation};
}

void ObjectTable::Unregister(ObjectHandle handle) {
  Table& t = TheTable();
  if (handle.index == 0 || handle.index >= t.slots.size()) return;
  Slot& s = t.slots[handle.index];
  // A stale or repeated call stops here, so a slot cannot enter the free list twice.
  if (s.generation != handle.generation || s.object == nullptr) return;
  s.object = nullptr;
  // Once slot 5 moves from generation 1 to 2, a handle {5, 1} no longer matches.
  ++s.generation;
  t.free.push_back(handle.index);
  --t.live;
}

Object* ObjectTable::Resolve(ObjectHandle handle) {
  Table& t = TheTable();
  if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[handle.index];
  return s.generation == handle.generation ? s.object : nullptr;
}

size_t ObjectTable::LiveCount() { return TheTable().live; }

Object::Object() : handle_(ObjectTable::Register(this)), instanceId_(g_nextInstanceId++) {}

Object::~Object() { ObjectTable::Unregister(handle_); }

}  // namespace engine
