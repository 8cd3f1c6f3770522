#pragma once
// What every menu screen does with sound when it starts: full volume and the menu tune on the
// music holder's loop source, left running when it already plays.

namespace game {

class MenuMusic {
 public:
  MenuMusic() = delete;
  static void Play();
};

}  // namespace game
