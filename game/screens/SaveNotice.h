#pragma once
// The notice that progress cannot be saved, on the first screen and kept over the next ones
// until the player closes it: what was saved is still there, but nothing new will be kept, and
// the player must hear why (a full disk, a read-only save file) from the game itself.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/ui/Text.h"

namespace game {

class SaveNotice : public engine::Behaviour {
  KC_TYPE(SaveNotice)

 public:
  engine::Ref<engine::Text> message;

  // "Progress cannot be saved: the disk is full."
  static std::string Message(const std::string& why);
  void Close();

  static void Describe(engine::TypeBuilder<SaveNotice>& t);
};

}  // namespace game
