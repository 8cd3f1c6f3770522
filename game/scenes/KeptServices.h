#pragma once
// The objects that live for the whole run, kept across scene loads: the ad facade with its
// mediation and the timed tasks on one object, and the music holder. The boot scene makes them;
// a run started at another scene (--scene) makes and starts them the same way first.

namespace game {

// "Services": AdMediation, TavrinSDK and TaskHandler.
void MakeServicesObject();
// "AudioManager" with its music and sound sources and the game's three tunes.
void MakeMusicHolder();
// "ScreenFade", the veil each new scene fades in from; one for the run.
void MakeScreenFade();
// What a run that skips the boot scene needs: the kept objects made and the services started as
// the boot scene starts them once consent is settled, with whatever consent is stored.
void StartKeptServices();

}  // namespace game
