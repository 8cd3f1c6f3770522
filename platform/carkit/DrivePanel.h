#pragma once
// The on-screen driving controls: steering arrows under the left thumb, brake and accelerator
// under the right one, each a button held down for as long as the thumb rests on it. The
// children carry DriveInput's names, so DriveInput::BindPanel finds them.

#include <string>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"

namespace carkit {

struct DrivePanel {
  // Canvas units of each button's side at the 1920x1080 reference: about 1.5 cm on a phone.
  static constexpr float kButtonSize = 230;
  static constexpr float kMargin = 40;

  // A full-screen panel under the canvas object `canvas` with the four buttons. The panel
  // itself lets touches through between its buttons.
  static engine::GameObject* Create(engine::Transform& canvas, std::string name);
};

}  // namespace carkit
