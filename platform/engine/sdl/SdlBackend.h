#pragma once
// The windowed backend: an SDL2 window with an OpenGL ES 3.0 context, the renderer drawing in
// Phase::Render, the sound device, and every device event fed to the input system.
//
// As on a phone, the game stops when it is not in front: losing focus, being minimized or going
// to the background suspends the loop (no frame advances, no GL call, sound paused) and sends
// OnApplicationPause(true); coming back resumes it and sends OnApplicationPause(false).

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/gl/GlRenderer.h"
#include "platform/engine/gl/Screenshot.h"
#include "platform/engine/render/DrawList.h"
#include "platform/engine/sdl/SdlAudioOutput.h"

namespace engine {

class Engine;

class SdlBackend {
 public:
  struct Config {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool audio = true;
    // SDL falls back to drawing off screen where there is no display. That suits a screenshot
    // run or a test; a player would get an invisible game, so it is refused unless allowed.
    bool allowOffscreen = false;
    // Off for a run that ends by itself: nobody is there to come back to it.
    bool suspendOnFocusLoss = true;
    std::string title = "Kitchen Courier";
  };
  enum class FrameResult { Drawn, Suspended, Quit };
  // Real time per frame is clamped to this, so a stall (a breakpoint, a slow disk) does not throw
  // the game a huge step.
  static constexpr double kMaxDelta = 0.1;

  // Opens the window, the context, the renderer (its sprites looked up in TextureLibrary), the
  // font and the sound device. Null, with *error, when there is no display or no GLES 3 context;
  // a missing font or sound device is logged and the game goes on without text or sound.
  static std::unique_ptr<SdlBackend> Create(Engine& engine, const Config& config,
                                            std::string* error);
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Handles the pending events; then, unless suspended, steps the engine by the real time since
  // the last frame, which draws it, and shows it. With capture, the frame is read back before
  // it is shown.
  FrameResult RunFrame(Screenshot* capture = nullptr);
  // The same, but the engine steps by `step` seconds whatever the clock says: a scripted run's
  // frames are the headless run's frames.
  FrameResult RunFixedFrame(double step, Screenshot* capture = nullptr);
  // Frames stepped while this is false draw nothing and show the last frame drawn: a long
  // scripted run on a display without a GPU draws only the frames it looks at.
  bool drawFrames = true;
  // Sleeps until an event arrives or the time is up; a suspended loop waits here.
  void WaitForEvent(int milliseconds);

  bool suspended() const { return suspendReasons_ != 0; }
  bool quitRequested() const { return quit_; }
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  GlRenderer& renderer() { return *renderer_; }
  SdlAudioOutput& audio() { return audio_; }
  SDL_Window* window() const { return window_; }
  int openControllers() const { return static_cast<int>(controllers_.size()); }

  // The GPU copies are dropped and made again on the next frame (what an Android context loss
  // forces).
  void ReleaseGpuResources(bool contextLost) { renderer_->ReleaseGpuResources(contextLost); }
  // A context taken away from outside (a browser's WebGL): the game is away, as in the
  // background, until it is given back; then the GPU copies are made again.
  void SetGpuLost(bool lost);

 private:
  enum SuspendReason : unsigned { kUnfocused = 1, kMinimized = 2, kBackground = 4, kGpuLost = 8 };

  SdlBackend(Engine& engine, const Config& config);
  bool Open(std::string* error);
  void HandleEvent(const SDL_Event& e);
  void SetSuspended(unsigned reason, bool on);
  void UpdateDrawableSize();
  void Render();
  // A negative step: the real time since the last frame, clamped to kMaxDelta.
  FrameResult Frame(double step, Screenshot* capture);
  // Window points (origin top-left) to screen pixels (origin bottom-left).
  Vector2 FromWindow(float x, float y) const;
  int FingerSlot(SDL_FingerID id, bool allocate);

  Engine& engine_;
  Config config_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlStarted_ = false;
  std::unique_ptr<GlRenderer> renderer_;
  SdlAudioOutput audio_;
  DrawList drawList_;
  int renderHandler_ = 0;
  int drawableWidth_ = 0, drawableHeight_ = 0;
  int windowWidth_ = 0, windowHeight_ = 0;
  unsigned suspendReasons_ = 0;
  bool quit_ = false;
  bool mouseDown_ = false;
  bool mixerWasPaused_ = false;
  uint64_t lastCounter_ = 0;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  // SDL's finger ids are large numbers; the game's fingers are small ones, 0 being the mouse.
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
