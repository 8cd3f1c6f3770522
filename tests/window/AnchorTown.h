#pragma once
// The anchors' town (what the bare SDL2 floor program of tools/bench-side-by-side draws) made of
// the engine's own objects: a ground slab and 200 boxes on a 20 x 10 grid in four colours, one
// directional light, the camera over the town looking down the grid. The floor's world is
// right-handed and the engine's left-handed, so every z is mirrored: the picture is the floor's,
// not its mirror image. kc-frames times it; the look test holds its picture to a reference.

namespace engine {
class Engine;
}

namespace anchor {

// Builds into the engine's current scene; shadows turns the sun's shadows on.
void BuildAnchorTown(engine::Engine& engine, bool shadows);

}  // namespace anchor
