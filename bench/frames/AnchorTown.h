#pragma once
// The anchors' town (../shared/anchors/sdl_anchor.c) made of the engine's own objects: a ground
// slab and 200 boxes on a 20 x 10 grid in four colours, one directional light, the camera over
// the town looking down the grid. The anchor's world is right-handed and the engine's is
// left-handed, so every z is mirrored: the picture is the anchor's, not its mirror image.

namespace engine {
class Engine;
}

namespace frames {

// Builds into the engine's current scene; shadows turns the sun's shadows on.
void BuildAnchorTown(engine::Engine& engine, bool shadows);

}  // namespace frames
