// The windowed loop as the player drives it: events pushed into SDL's queue, as the window
// system would deliver them.

#include <SDL.h>

#include <thread>

#include "app/WindowDemo.h"
#include "game/play/GameManager.h"
#include "game/scenes/GamePlayScene.h"
#include "game/services/TaskHandler.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/audio/Synth.h"
#include "platform/rig/FreeLookRig.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

// Drives the windowed loop by queueing SDL events, stepping frames and then reading the engine's
// state: clicks, pause calls, touches, keys, pads and moved objects. The push helpers only queue,
// so each test steps at least one frame before it looks for an effect, and a click's press and
// release go into separate frames. Objects a test needs from the start are built on engine_ before
// Open, which then lets through only window events marked with kOwnEvent. PlayWindowTest adds the
// level's shared prefs and tasks, and steps by a fixed sixtieth of a second.
class PauseRecorder : public Behaviour {
  KC_TYPE(PauseRecorder)
 public:
  // One entry per call, in order, so {true, false} shows a single pause followed by a single
  // resume, with no repeats.
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

class WindowRunTest : public WindowTest {
 protected:
  // Needs a successful Open, since the id comes from the backend's window. Without kOwnEvent in
  // data2 the fixture's event filter would drop the event as it is pushed.
  void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(backend_->window());
    e.window.event = event;
    e.window.data2 = kOwnEvent;
    SDL_PushEvent(&e);
  }
  // For events that need nothing but their type, such as SDL_QUIT and the SDL_APP_ ones. They pass
  // the filter unmarked because it looks only at window events.
  void PushType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  // Window points, origin top-left; the window's drawable has as many pixels here.
  void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(backend_->window());
    // Any id but SDL_TOUCH_MOUSEID says that this is a real mouse, not one SDL made up from a
    // touch.
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // Only the keycode is filled in. The scancode stays unknown and repeat stays 0, so the loop sees
  // a fresh press that it has to recognise by keycode.
  void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(backend_->window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // windowEvent counts only for SDL_WINDOWEVENT; for other types it is ignored, and the table
  // below gives 0.
  void Push(Uint32 type, Uint8 windowEvent) {
    if (type == SDL_WINDOWEVENT) {
      PushWindowEvent(windowEvent);
    } else {
      PushType(type);
    }
  }
  // Drops the frame results. Tests that care whether a frame was drawn or suspended call RunFrame
  // themselves.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) backend_->RunFrame();
  }
  // The demo scene, and where its button's centre is in window points.
  app::WindowDemoCounter* OpenDemo(SDL_Point* buttonCentre, bool audio = false) {
    app::RegisterWindowDemo(*engine_);
    engine_->LoadScene(app::kWindowDemoScene);
    // Open has already failed or skipped the test by now, so on null the caller just returns.
    if (!Open(audio)) return nullptr;
    Frames(2);
    GameObject* button = engine_->FindByPath("Canvas/Button");
    if (!button) {
      ADD_FAILURE() << "the demo has no Canvas/Button";
      return nullptr;
    }
    const auto corners = button->GetComponent<RectTransform>()->worldCorners();
    // Corners 0 and 2 lie opposite each other, so half their sum is the centre. World y grows
    // upwards and window y downwards: a centre 22 units up becomes 360 - 22 = 338.
    const Vector3 mid = (corners[0] + corners[2]) * 0.5f;
    *buttonCentre = {static_cast<int>(mid.x), kHeight - static_cast<int>(mid.y)};
    return button->GetComponent<app::WindowDemoCounter>();
  }
};

TEST_F(WindowRunTest, AMouseClickOnTheButtonRunsItsBinding) {
  SDL_Point at{};
  app::WindowDemoCounter* counter = OpenDemo(&at);
  if (!counter) return;
  ASSERT_EQ(counter->clicks, 0);

  PushMouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
  // Lets the press be seen in a frame of its own before the release is queued.
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONUP, at.x, at.y);
  Frames(2);
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(counter->label->text(), "Clicks: 1");

  // Pressed on the button but let go off it: no click, as a touch would have it.
  PushMouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONUP, 5, 5);
  Frames(2);
  // Nowhere near it.
  PushMouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONUP, 5, 5);
  Frames(2);
  // Still 1 after two more presses and releases: one that left the button and one that never
  // touched it.
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(WindowRunTest, TheClickSoundPlaysThroughTheDevice) {
  SDL_Point at{};
  app::WindowDemoCounter* counter = OpenDemo(&at, /*audio=*/true);
  if (!counter) return;
  ASSERT_TRUE(backend_->audio().isOpen()) << "the dummy sound device did not open";
  EXPECT_TRUE(engine_->System<AudioSystem>().outputAttached());
  // The real blip is over in 70 ms, sooner than a loaded machine draws two frames.
  counter->clickSound->SetClip(AudioClip::Create("Long click", Synth::Tone(880, 5)));
  PushMouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONUP, at.x, at.y);
  Frames(2);
  ASSERT_EQ(counter->clicks, 1);
  ASSERT_TRUE(counter->clickSound->isPlaying());
  // With no frame stepped, only the device's thread pulling from the mixer moves the sound on.
  const float t0 = counter->clickSound->time();
  // Both marks are read before the wait, so any growth found below happened during it.
  const uint64_t mixed = backend_->audio().framesMixed();
  // Polls for up to 200 * 5 ms = 1 s and stops as soon as the sound has moved, so a quick machine
  // waits little and a slow one still passes.
  for (int i = 0; i < 200 && counter->clickSound->time() <= t0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(counter->clickSound->time(), t0);
  EXPECT_GT(backend_->audio().framesMixed(), mixed);
}

// One way of leaving the game and the matching way back. name becomes the end of the test's name,
// so it must be unique and made of letters and digits.
struct AwayCase {
  const char* name;
  Uint32 leaveType;  // SDL_WINDOWEVENT, or an SDL_APP_ event
  Uint8 leave;
  Uint32 returnType;
  Uint8 back;
};

// WithParamInterface adds just the parameter, since WindowRunTest already brings in testing::Test.
class AwayTest : public WindowRunTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AwayTest, TheLoopStopsWhileAwayAndComponentsAreTold) {
  const AwayCase& c = GetParam();
  auto* recorder = engine_->CreateGameObject("Recorder")->AddComponent<PauseRecorder>();
  if (!Open(/*audio=*/true)) return;
  Frames(3);
  const uint64_t frame = engine_->frameCount();
  // Ties the two counters together: three drawn frames are three engine frames.
  ASSERT_EQ(frame, 3u);

  Push(c.leaveType, c.leave);
  // The first of these frames takes in the event and is already suspended. Over all four the
  // engine's count stands still and the recorder hears one call, not one per frame.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(backend_->RunFrame(), SdlBackend::FrameResult::Suspended);
  EXPECT_EQ(engine_->frameCount(), frame);
  EXPECT_EQ(recorder->calls, std::vector<bool>{true});
  // Both ends have to stop: the output device and the engine's own audio system.
  EXPECT_TRUE(backend_->audio().paused());
  EXPECT_TRUE(engine_->System<AudioSystem>().paused());

  Push(c.returnType, c.back);
  // The frame that takes in the return event is drawn at once, so with the one after it the count
  // goes from 3 to 5.
  EXPECT_EQ(backend_->RunFrame(), SdlBackend::FrameResult::Drawn);
  Frames(1);
  EXPECT_EQ(engine_->frameCount(), frame + 2);
  EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(backend_->audio().paused());
  EXPECT_FALSE(engine_->System<AudioSystem>().paused());
}

// The last argument names each test after its case, so a failure reads as Focus, Minimize or
// Background and not as an index.
INSTANTIATE_TEST_SUITE_P(
    Away, AwayTest,
    ::testing::Values(AwayCase{"Focus", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST,
                               SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED},
                      AwayCase{"Minimize", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED,
                               SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED},
                      AwayCase{"Background", SDL_APP_DIDENTERBACKGROUND, 0,
                               SDL_APP_DIDENTERFOREGROUND, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Minimized and unfocused are tracked as separate reasons. Restoring the window ends just the
// first, so the loop stays suspended until focus returns, and two reasons together still make one
// pause call and one resume call.
TEST_F(WindowRunTest, ComingBackNeedsEveryReasonToBeGone) {
  auto* recorder = engine_->CreateGameObject("Recorder")->AddComponent<PauseRecorder>();
  if (!Open()) return;
  Frames(1);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(backend_->RunFrame(), SdlBackend::FrameResult::Suspended);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(backend_->RunFrame(), SdlBackend::FrameResult::Drawn);
  EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false}));
}

TEST_F(WindowRunTest, AFingerHeldWhenTheGameLeavesIsCanceled) {
  if (!Open()) return;
  Frames(1);
  PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  Frames(1);
  // The held left button is reported as a touch under the id kMouseFinger.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFinger);
  // Window points to screen pixels: origin bottom-left.
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 100);
  // 100 points down from the top of a window 360 high is 260 pixels up from the bottom.
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, kHeight - 100);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(1);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frames(1);
  // No button release was pushed, so the cancel comes from leaving alone. It is reported in the
  // first frame after the return and is gone in the next.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

// back says whether the key should also count as the player's "go back".
struct KeyCase {
  SDL_Keycode sdl;
  KeyCode key;
  bool back;
};

TEST_F(WindowRunTest, KeysReachInputAndBothBackKeysGoBack) {
  if (!Open()) return;
  for (const KeyCase& c :
       {KeyCase{SDLK_ESCAPE, KeyCode::Escape, true}, KeyCase{SDLK_AC_BACK, KeyCode::Back, true},
        KeyCase{SDLK_w, KeyCode::W, false}, KeyCase{SDLK_RETURN, KeyCode::Enter, false},
        KeyCase{SDLK_3, KeyCode::Alpha3, false}}) {
    SCOPED_TRACE(SDL_GetKeyName(c.sdl));
    // GetKeyDown is read right after the frame that took the press. Each key is released again
    // before the next one starts, so Escape cannot answer for a later key.
    PushKey(c.sdl, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    EXPECT_EQ(Input::GetBackDown(), c.back);
    PushKey(c.sdl, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(c.key));
  }
}

TEST_F(WindowRunTest, ControllersAreOpenedAndClosedAsTheyComeAndGo) {
  if (!Open()) return;
  // SDL holds back pad events while none of the program's windows has the keyboard focus, and
  // other tests' windows may have it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Frames(1);
  // A virtual pad needs no hardware. It gets as many axes and buttons as SDL's controller layout
  // has, so the controller constants can serve as its indices below. A negative result means it
  // could not be attached.
  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // The loop opens the pad when it handles the event for it. That has to come before the lookup
  // below, because SDL_JoystickFromInstanceID finds only opened joysticks.
  Frames(1);
  ASSERT_EQ(backend_->openControllers(), 1);

  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  // SDL's stick axis grows downwards and the engine's upwards, so -32767 is expected back as about
  // 1.0.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
  Frames(2);
  EXPECT_TRUE(Input::GetButton(GamepadButton::South));
  EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftY), 1.0f, 0.01f);

  // Detached with the button down and the stick pushed; the test sends no release, yet both must
  // read as idle afterwards.
  SDL_JoystickDetachVirtual(device);
  Frames(2);
  EXPECT_EQ(backend_->openControllers(), 0);
  EXPECT_FALSE(Input::GetButton(GamepadButton::South));
  EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftY), 0.0f);
}

TEST_F(WindowRunTest, QuittingEndsTheLoop) {
  if (!Open()) return;
  PushType(SDL_QUIT);
  // The quit is acted on before the engine steps, hence the frame count of 0.
  EXPECT_EQ(backend_->RunFrame(), SdlBackend::FrameResult::Quit);
  EXPECT_EQ(engine_->frameCount(), 0u);
}

// The play scene through the window, as a desktop player has it: the mouse presses the order's
// OK, the keys walk the cook and ride the bike, a mouse drag turns the walking camera.
class PlayWindowTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    // Prefs and the task list are static and outlive the engine. A store in memory and an empty
    // list give the test a known start and keep it off stored settings.
    Prefs::Install(PrefsStore::InMemory());
    game::TaskHandler::tasks.clear();
  }
  void TearDown() override {
    // The engine goes first, so whatever its objects do while being destroyed still meets the
    // test's own store and list.
    WindowRunTest::TearDown();
    game::TaskHandler::tasks.clear();
    Prefs::Install(nullptr);
  }
  // Steps of fixed length make 60 frames one second of game time however slow the machine is; the
  // distances expected below depend on that.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) backend_->RunFixedFrame(1.0 / 60);
  }
  // Where an interface object's middle is, in window points (origin top-left).
  SDL_Point MiddleOf(const std::string& path) {
    GameObject* go = engine_->FindByPath(path);
    // A missing object fails the test without stopping it; the caller goes on with the point (0,
    // 0).
    if (!go) {
      ADD_FAILURE() << "no " << path;
      return {};
    }
    const auto corners = go->GetComponent<RectTransform>()->worldCorners();
    const Vector3 mid = (corners[0] + corners[2]) * 0.5f;
    return {static_cast<int>(mid.x), kHeight - static_cast<int>(mid.y)};
  }
  // Continues a press made with PushMouse, so the left button is marked as held. The relative
  // motion stays 0; the position alone carries the drag.
  void PushDrag(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(backend_->window());
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
};

TEST_F(PlayWindowTest, TheMouseAndTheKeysPlayTheLevel) {
  // Written before the scene is built, so the choice is in place when the level's objects are
  // made.
  Prefs::SetInt("food_selected_vehicle", 0);
  engine_->RegisterScene("GamePlay", 5, game::BuildGamePlayScene);
  ASSERT_TRUE(engine_->LoadScene("GamePlay"));
  if (!Open()) return;
  Play(120);
  game::GameManager* gm = game::GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_FALSE(gm->settingManager->allowPlayerControls) << "the order waits for its OK";

  const SDL_Point ok = MiddleOf("Canvas/AlertPanel/OkButton");
  PushMouse(SDL_MOUSEBUTTONDOWN, ok.x, ok.y);
  Play(1);
  PushMouse(SDL_MOUSEBUTTONUP, ok.x, ok.y);
  Play(2);
  ASSERT_TRUE(gm->settingManager->allowPlayerControls) << "the mouse pressed OK";

  Transform& cook = gm->playerController->transform();
  const Vector3 start = cook.position();
  // Taken before the walk, because the camera may move along with the cook.
  const Vector3 ahead = Camera::main()->transform().forward();
  PushKey(SDLK_w, true);
  Play(60);
  PushKey(SDLK_w, false);
  Play(2);
  const Vector3 walked = cook.position() - start;
  // Projects the path onto the camera's heading and leaves height out: a walk of (0.5, 3) in x and
  // z with a heading of (0, 1) counts as 3. Sideways drift adds nothing, and walking backwards
  // would come out negative.
  EXPECT_GT(walked.x * ahead.x + walked.z * ahead.z, 1) << "W walks the cook the camera's way";

  auto* freeLook = gm->settingManager->playerCamera->GetComponent<rig::FreeLookRig>();
  const float angle = freeLook->horizontalValue();
  PushMouse(SDL_MOUSEBUTTONDOWN, kWidth * 3 / 4, kHeight / 2);
  Play(1);
  // Ten steps of 6 points take the mouse from x = 480 to 540, one step per frame, so the camera
  // sees a moving finger and not a single jump.
  for (int i = 1; i <= 10; ++i) {
    PushDrag(kWidth * 3 / 4 + i * 6, kHeight / 2);
    Play(1);
  }
  PushMouse(SDL_MOUSEBUTTONUP, kWidth * 3 / 4 + 60, kHeight / 2);
  Play(2);
  // remainder folds the difference into -180 to 180, so a turn from 350 to 10 degrees counts as 20
  // and not as 340.
  EXPECT_GT(std::fabs(std::remainder(freeLook->horizontalValue() - angle, 360.0f)), 5)
      << "a drag on the free half of the screen turns the walking camera";

  // Puts the player on the bike by direct calls, so this part does not depend on the cook walking
  // up to it.
  gm->vehicleController->SetVehicle(true);
  gm->settingManager->SetCamera(gm->vehicleController->GetVehicleControls());
  Play(2);
  Transform& bike = gm->vehicleController->currentVehicle->transform();
  const Vector3 parked = bike.position();
  const Vector3 nose = bike.forward();
  PushKey(SDLK_UP, true);
  Play(60);
  PushKey(SDLK_UP, false);
  // Measured along the bike's starting direction, in the same way as the cook's walk.
  const Vector3 ridden = bike.position() - parked;
  EXPECT_GT(ridden.x * nose.x + ridden.z * nose.z, 2) << "the up arrow rides the bike";
}

}  // namespace
}  // namespace engine::testing
