/*
 * Finds the first game controller that opens, keeps it in a static pointer and sends it rumble
 * requests. HasDevice and Pulse both go through Find, which searches once and remembers the
 * outcome, even a failure, until Close resets it.
 */
#include "engine/platform/ControllerRumble.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {
namespace {
SDL_GameController* controller = nullptr;
bool looked = false;

SDL_GameController* Find() {
    if (controller || looked) return controller;
    // Only alongside the window: the headless runner never starts SDL.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    // Set only once video is running, so calls made before the window exists do not use up the one
    // search.
    looked = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::InfoF("ControllerRumble: no controller support: {}", SDL_GetError());
        return nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i)
        if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    if (controller) Log::InfoF("ControllerRumble: {}", SDL_GameControllerName(controller));
    return controller;
}
}  // namespace

bool ControllerRumble::HasDevice() { return Find() != nullptr; }

bool ControllerRumble::Pulse(int milliseconds, float strength) {
    SDL_GameController* c = Find();
    if (!c || milliseconds <= 0) return false;
    // Maps 0..1 to SDL's 16-bit range, dropping the fraction: 0.5 gives 32767.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    return SDL_GameControllerRumble(c, level, level, static_cast<Uint32>(milliseconds)) == 0;
}

void ControllerRumble::Close() {
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    looked = false;
}

}  // namespace engine
