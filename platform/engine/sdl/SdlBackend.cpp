#include "platform/engine/sdl/SdlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <vector>
#endif

#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/gl/FontAtlas.h"
#include "platform/engine/gl/FontFiles.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

bool MapKey(SDL_Keycode k, KeyCode* out) {
  switch (k) {
    case SDLK_UP:
      *out = KeyCode::UpArrow;
      return true;
    case SDLK_DOWN:
      *out = KeyCode::DownArrow;
      return true;
    case SDLK_LEFT:
      *out = KeyCode::LeftArrow;
      return true;
    case SDLK_RIGHT:
      *out = KeyCode::RightArrow;
      return true;
    case SDLK_w:
      *out = KeyCode::W;
      return true;
    case SDLK_a:
      *out = KeyCode::A;
      return true;
    case SDLK_s:
      *out = KeyCode::S;
      return true;
    case SDLK_d:
      *out = KeyCode::D;
      return true;
    case SDLK_SPACE:
      *out = KeyCode::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      *out = KeyCode::Enter;
      return true;
    case SDLK_ESCAPE:
      *out = KeyCode::Escape;
      return true;
    // Android's back key; Input folds it together with Escape.
    case SDLK_AC_BACK:
      *out = KeyCode::Back;
      return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      *out = KeyCode::Shift;
      return true;
    default:
      break;
  }
  if (k >= SDLK_0 && k <= SDLK_9) {
    *out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    return true;
  }
  return false;
}

bool MapButton(Uint8 b, GamepadButton* out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      *out = GamepadButton::South;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
      *out = GamepadButton::East;
      return true;
    case SDL_CONTROLLER_BUTTON_X:
      *out = GamepadButton::West;
      return true;
    case SDL_CONTROLLER_BUTTON_Y:
      *out = GamepadButton::North;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      *out = GamepadButton::Start;
      return true;
    case SDL_CONTROLLER_BUTTON_BACK:
      *out = GamepadButton::Select;
      return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      *out = GamepadButton::LeftShoulder;
      return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      *out = GamepadButton::RightShoulder;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      *out = GamepadButton::DPadUp;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      *out = GamepadButton::DPadDown;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      *out = GamepadButton::DPadLeft;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      *out = GamepadButton::DPadRight;
      return true;
    default:
      return false;
  }
}

// Sticks come with y down; the game's sticks have up positive. Triggers are 0..1.
bool MapAxis(Uint8 a, Sint16 raw, GamepadAxis* out, float* value) {
  const float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      *out = GamepadAxis::LeftX, *value = v;
      return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
      *out = GamepadAxis::LeftY, *value = -v;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      *out = GamepadAxis::RightX, *value = v;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      *out = GamepadAxis::RightY, *value = -v;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      *out = GamepadAxis::LeftTrigger, *value = std::max(0.0f, v);
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      *out = GamepadAxis::RightTrigger, *value = std::max(0.0f, v);
      return true;
    default:
      return false;
  }
}

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
// Sanitizer builds only. The GL driver keeps a few blocks in its own globals until exit, and GLX
// dlclose()s it (Mesa's swrast_dri.so, for one) when SDL closes the display, before
// LeakSanitizer looks: those blocks then hang off nothing and their stacks name no library, so
// they read as leaks that neither a reachability scan nor tools/lsan.supp can place. Every library
// loaded by the time the context exists is kept mapped until exit instead, which leaves that
// memory the driver's, held by the driver; a leak of the game's own still fails the run.
void KeepLoadedLibrariesUntilExit() {
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* names) {
        if (info->dlpi_name && info->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  // Opened again outside the walk, which holds the loader's lock.
  for (const std::string& name : loaded)
    if (!dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
      Log::Info("asan build: {} may be unloaded before the leak check ({})", name, dlerror());
}
#endif

}  // namespace

SdlBackend::SdlBackend(Engine& engine, const Config& config) : engine_(engine), config_(config) {}

std::unique_ptr<SdlBackend> SdlBackend::Create(Engine& engine, const Config& config,
                                               std::string* error) {
#if defined(__GLIBC__)
  // A software GL driver allocates and frees large blocks every frame. By default glibc hands
  // them back to the system at once and the next frame page-faults them in again, which costs
  // more than the drawing in a scene of many draws; kept, they are reused.
  static const bool kept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    return true;
  }();
  (void)kept;
#endif
  std::unique_ptr<SdlBackend> b(new SdlBackend(engine, config));
  if (!b->Open(error)) return nullptr;
  return b;
}

bool SdlBackend::Open(std::string* error) {
  // The mouse is finger 0 (handled from its own events below); a touch never poses as a mouse.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // Back goes to the game (as Escape) instead of closing the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Suspending on focus loss is the game's own choice; SDL's minimizing would hide a second screen.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  if (SDL_InitSubSystem(kSubsystems) != 0) {
    *error = fmt::format("cannot start SDL's video: {} (is there a display? try xvfb-run)",
                         SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!config_.allowOffscreen && driver && std::strcmp(driver, "offscreen") == 0) {
    *error =
        "no display to open a window on (SDL offers only its offscreen driver); set DISPLAY or run "
        "under "
        "xvfb-run";
    return false;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, config_.width), std::max(1, config_.height), flags);
  if (!window_) {
    *error = fmt::format("cannot open a {}x{} window: {}", config_.width, config_.height,
                         SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    *error = fmt::format("cannot create an OpenGL ES 3.0 context: {}", SDL_GetError());
    return false;
  }
#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
  KeepLoadedLibrariesUntilExit();
#endif
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
    *error = fmt::format("the context is \"{}\", not OpenGL ES 3", version ? version : "unknown");
    return false;
  }
  Log::Info("window: {} on {}", version, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (SDL_GL_SetSwapInterval(config_.vsync ? 1 : 0) != 0 && config_.vsync)
    Log::Info("window: no vsync here ({}); frames are paced by the clamp alone", SDL_GetError());

  renderer_ = GlRenderer::Create(error);
  if (!renderer_) return false;
  // Images name their sprites as the game registered its named textures.
  renderer_->SetSpriteLookup([](const std::string& name) -> std::shared_ptr<const Texture> {
    return TextureLibrary::Find(name);
  });

  std::string fontError;
  if (auto font = LoadUiFont(UiFontCandidates(), UiBoldFontCandidates(), &fontError))
    renderer_->SetFont(std::move(font));
  else
    Log::Error("{}; the game goes on without text", fontError);

  if (config_.audio) {
    std::string audioError;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning("no sound: {}; the game runs silent", SDL_GetError());
    } else if (AudioSystem& mixer = engine_.System<AudioSystem>();
               !audio_.Open([&mixer](float* out, int frames,
                                     int channels) { mixer.Mix(out, frames, channels); },
                            &audioError)) {
      Log::Warning("no sound device: {}; the game runs silent", audioError);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      mixer.AttachOutput(audio_.sampleRate());
      audio_.SetPaused(false);
    }
  }

  UpdateDrawableSize();
  if (float ddpi = 0;
      SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 &&
      ddpi > 0)
    Screen::SetDpi(ddpi);
  renderHandler_ = engine_.AddPhaseHandler(Phase::Render, [this] { Render(); });
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

SdlBackend::~SdlBackend() {
  if (renderHandler_) engine_.RemovePhaseHandler(renderHandler_);
  const bool hadAudio = audio_.isOpen();
  // The device's thread calls into the engine's mixer; it stops before the engine may go.
  audio_.Close();
  if (hadAudio) {
    if (auto* mixer = engine_.FindSystem<AudioSystem>()) mixer->DetachOutput();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
  controllers_.clear();
  // The GL objects go while their context is still current.
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(kSubsystems);
}

void SdlBackend::UpdateDrawableSize() {
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  if (drawableWidth_ < 1 || drawableHeight_ < 1) return;  // minimized; the old size stays
  Screen::SetResolution(drawableWidth_, drawableHeight_);
  engine_.System<RenderSystem>().SetScreenSize(drawableWidth_, drawableHeight_);
}

Vector2 SdlBackend::FromWindow(float x, float y) const {
  const float sx =
      windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_) : 1;
  const float sy = windowHeight_ > 0
                       ? static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_)
                       : 1;
  x = std::clamp(x, 0.0f, static_cast<float>(windowWidth_));
  y = std::clamp(y, 0.0f, static_cast<float>(windowHeight_));
  return {x * sx, (static_cast<float>(windowHeight_) - y) * sy};
}

int SdlBackend::FingerSlot(SDL_FingerID id, bool allocate) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int slot = 1;
  for (bool taken = true; taken; ++slot) {
    taken = false;
    for (auto& [k, v] : fingers_) taken = taken || v == slot;
    if (!taken) break;
  }
  fingers_[id] = slot;
  return slot;
}

void SdlBackend::SetSuspended(unsigned reason, bool on) {
  const bool was = suspended();
  suspendReasons_ = on ? (suspendReasons_ | reason) : (suspendReasons_ & ~reason);
  if (was == suspended()) return;
  if (suspended()) {
    Log::Info("window: suspended");
    Input::ReleaseAll();
    mouseDown_ = false;
    fingers_.clear();
    audio_.SetPaused(true);
    if (auto* mixer = engine_.FindSystem<AudioSystem>()) {
      mixerWasPaused_ = mixer->paused();
      mixer->SetPaused(true);
    }
    engine_.SendApplicationPause(true);
  } else {
    Log::Info("window: resumed");
    UpdateDrawableSize();
    // The game may have paused all sound itself; that choice outlasts the trip away.
    if (auto* mixer = engine_.FindSystem<AudioSystem>()) mixer->SetPaused(mixerWasPaused_);
    if (audio_.isOpen()) audio_.SetPaused(false);
    engine_.SendApplicationPause(false);
    // The time away is not game time.
    lastCounter_ = SDL_GetPerformanceCounter();
  }
}

void SdlBackend::SetGpuLost(bool lost) {
  if (lost == ((suspendReasons_ & kGpuLost) != 0)) return;
  // Nothing the lost context held is valid any more, and none of it can be deleted.
  if (!lost && renderer_) renderer_->ReleaseGpuResources(/*contextLost=*/true);
  SetSuspended(kGpuLost, lost);
}

void SdlBackend::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      SetSuspended(kBackground, true);
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      SetSuspended(kBackground, false);
      break;
    case SDL_APP_LOWMEMORY:
      Log::Warning("the system is low on memory");
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (config_.suspendOnFocusLoss) SetSuspended(kUnfocused, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetSuspended(kUnfocused, false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          SetSuspended(kMinimized, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          SetSuspended(kMinimized, false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          UpdateDrawableSize();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // Input that arrives while away is dropped: the game was told everything was let go.
  if (suspended()) return;

  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches never pose as the mouse, but a platform may still say so; those are fingers
      // already.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
        mouseDown_ = true;
        const Vector2 p =
            FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        Input::InjectFinger(Input::kMouseFinger, Input::Finger::Down, p.x, p.y);
      } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
        mouseDown_ = false;
        const Vector2 p =
            FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        Input::InjectFinger(Input::kMouseFinger, Input::Finger::Up, p.x, p.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      {
        const Vector2 p =
            FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        Input::InjectFinger(Input::kMouseFinger, Input::Finger::Move, p.x, p.y);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The mouse's own touch copies: the mouse is already finger 0.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const bool down = e.type == SDL_FINGERDOWN;
      const int slot = FingerSlot(e.tfinger.fingerId, down);
      if (slot < 0) break;
      const Vector2 p{e.tfinger.x * static_cast<float>(drawableWidth_),
                      (1 - e.tfinger.y) * static_cast<float>(drawableHeight_)};
      const Input::Finger action = down                     ? Input::Finger::Down
                                   : e.type == SDL_FINGERUP ? Input::Finger::Up
                                                            : Input::Finger::Move;
      Input::InjectFinger(slot, action, p.x, p.y);
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      KeyCode key;
      if (MapKey(e.key.keysym.sym, &key)) Input::InjectKey(key, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (controllers_.count(id)) {
          SDL_GameControllerClose(pad);  // already open: SDL reports pads present at start twice
        } else {
          controllers_[id] = pad;
          Log::Info("controller connected: {}",
                    SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        }
      } else {
        Log::Warning("a controller was connected but cannot be opened: {}", SDL_GetError());
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
        Log::Info("controller disconnected");
        // Whatever it held is let go; the other pads' state comes back with their next events.
        for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
          Input::InjectGamepadButton(static_cast<GamepadButton>(b), false);
        for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
          Input::InjectGamepadAxis(static_cast<GamepadAxis>(a), 0);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      GamepadButton b;
      if (MapButton(e.cbutton.button, &b))
        Input::InjectGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      GamepadAxis a;
      float v = 0;
      if (MapAxis(e.caxis.axis, e.caxis.value, &a, &v)) Input::InjectGamepadAxis(a, v);
      break;
    }
    default:
      break;
  }
}

void SdlBackend::Render() {
  // Never a GL call while away: the context may not be ours to use.
  if (suspended() || !renderer_ || !drawFrames) return;
  engine_.System<RenderSystem>().Collect(drawList_);
  const std::vector<UISystem::DrawItem>* ui = nullptr;
  if (UISystem* uiSystem = engine_.FindSystem<UISystem>()) ui = &uiSystem->DrawList();
  renderer_->Render(&drawList_, ui, drawableWidth_, drawableHeight_);
}

SdlBackend::FrameResult SdlBackend::RunFrame(Screenshot* capture) {
  return Frame(-1, capture);
}

SdlBackend::FrameResult SdlBackend::RunFixedFrame(double step, Screenshot* capture) {
  return Frame(std::max(0.0, step), capture);
}

SdlBackend::FrameResult SdlBackend::Frame(double step, Screenshot* capture) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  if (quit_ || Application::quitRequested()) {
    quit_ = true;
    return FrameResult::Quit;
  }
  if (suspended()) return FrameResult::Suspended;

  const uint64_t now = SDL_GetPerformanceCounter();
  double delta =
      static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  delta = step >= 0 ? step : std::clamp(delta, 0.0, kMaxDelta);
  engine_.Step(delta);
  if (capture) *capture = Screenshot::Capture(drawableWidth_, drawableHeight_);
  if (drawFrames) SDL_GL_SwapWindow(window_);
  if (Application::quitRequested()) quit_ = true;
  return FrameResult::Drawn;
}

void SdlBackend::WaitForEvent(int milliseconds) {
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

}  // namespace engine
