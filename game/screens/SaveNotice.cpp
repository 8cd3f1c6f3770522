/*
 * Words the message shown when saving fails and, on closing, destroys the whole object that
 * carries the notice, so a closed notice cannot be shown again.
 */
#include "game/screens/SaveNotice.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void SaveNotice::Describe(engine::TypeBuilder<SaveNotice>& t) {
  t.Op("Close", &SaveNotice::Close).Field("message", &SaveNotice::message);
}

std::string SaveNotice::Message(const std::string& why) {
  return "Progress cannot be saved: " + why + ". What was saved before is kept.";
}

void SaveNotice::Close() {
  engine::Engine::Current().Destroy(&gameObject());
}

}  // namespace game
