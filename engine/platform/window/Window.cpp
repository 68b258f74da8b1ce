/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into state that is steady
 * for one frame. Open must succeed before the rest has a window to work on; until then PollEvents,
 * SwapBuffers and the size changes do nothing. Call PollEvents once per frame: it clears the
 * one-frame flags, drains the queue into the mouse record, finger slots and key list, then
 * rebuilds the pointer list that callers read. Positions are converted with the cached window and
 * drawable sizes, so whatever changes the size also refreshes that cache.
 */
#include "engine/platform/window/Window.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {

Window::~Window() { Close(); }

// Tries desktop core first, then ES, and keeps the first pair of window and context that works. On
// an open window it returns true and ignores the new settings.
bool Window::Open(const WindowSettings& s) {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::ErrorF("Window: SDL video start failed: {}", SDL_GetError());
        return false;
    }
    // Touch and mouse stay apart: the game wants each finger as its own pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;

    struct Attempt { int profile, major, minor; bool gles; };
    // Order is preference: ES 3.0 is tried only after 3.3 core has failed.
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    for (const Attempt& a : attempts) {
        // SDL reads these attributes when it creates the window and context, so they are set
        // before both, and a failed attempt discards its window instead of reusing it.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
        if (!window_) continue;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            gles_ = a.gles;
            break;
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        Log::ErrorF("Window: no OpenGL 3.3 or OpenGL ES 3.0 context: {}", SDL_GetError());
        // Balances the SDL_InitSubSystem above, since Close returns early when there is no window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(s.vsync);
    fullScreen_ = s.fullScreen;
    closeRequested_ = false;
    UpdateDrawableSize();
    Log::InfoF("Window: {}x{} pixels, {}", drawableW_, drawableH_, gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
    return true;
}

// Safe to call twice: the null check keeps SDL_QuitSubSystem to one call per successful Open. The
// context goes before the window it was made for.
void Window::Close() {
    if (!window_) return;
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateDrawableSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
}

// Scales window points to drawable pixels and flips y, because SDL counts from the top. With a
// 540x960 window and a 1080x1920 drawable, (270, 240) becomes (540, 1920 - 480) = (540, 1440). A
// zero window size falls back to scale 1.
Vec2 Window::ToScreen(float wx, float wy) const {
    float sx = windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1.0f;
    float sy = windowH_ > 0 ? float(drawableH_) / float(windowH_) : 1.0f;
    return {wx * sx, float(drawableH_) - wy * sy};
}

// Finds the slot a finger holds, or with create takes the lowest free one, growing the three
// parallel vectors together when all are in use. If slots 0 and 2 are held, a new finger gets 1.
// Returns -1 for an unknown finger without create.
int Window::FingerSlot(std::int64_t fingerId, bool create) {
    for (size_t i = 0; i < fingerIds_.size(); ++i)
        if (fingerUsed_[i] && fingerIds_[i] == fingerId) return int(i);
    if (!create) return -1;
    for (size_t i = 0; i < fingerIds_.size(); ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingerIds_[i] = fingerId;
            // A fresh record, so the last finger's position and flags do not leak into the new
            // one.
            fingers_[i] = PointerInput{int(i)};
            return int(i);
        }
    fingerIds_.push_back(fingerId);
    fingerUsed_.push_back(true);
    fingers_.push_back(PointerInput{int(fingerIds_.size() - 1)});
    return int(fingerIds_.size() - 1);
}

void Window::ReleaseAll() {
    // The releases of held buttons and fingers may go to whichever window takes the focus;
    // release them here so that nothing stays held in the game.
    if (mouse_.pressed) {
        mouse_.pressed = false;
        mouse_.releasedThisFrame = true;
    }
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingerUsed_[i] && fingers_[i].pressed) {
            fingers_[i].pressed = false;
            fingers_[i].releasedThisFrame = true;
        }
}

void Window::PollEvents() {
    if (!window_) return;
    // Fingers lifted last frame were reported once more; now their slots free up.
    for (size_t i = 0; i < fingers_.size(); ++i) {
        // The slot stays taken through the frame of the release, so that a new finger cannot get
        // the same id before the release was reported.
        if (fingerUsed_[i] && fingers_[i].releasedThisFrame) fingerUsed_[i] = false;
        fingers_[i].pressedThisFrame = fingers_[i].releasedThisFrame = false;
    }
    mouse_.pressedThisFrame = mouse_.releasedThisFrame = false;
    keysPressed_.clear();

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) closeRequested_ = true;
            if (e.key.keysym.sym == SDLK_F11) SetFullScreen(!fullScreen_);
            // Key codes are listed once per physical press; held-key repeats are left out.
            if (!e.key.repeat) keysPressed_.push_back(static_cast<int>(e.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateDrawableSize();
            // A mouse that leaves with the button held stays a live pointer, so a drag goes on
            // outside the window.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseSeen_ = mouse_.pressed;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            break;
        case SDL_MOUSEMOTION:
            // Skips mouse events that SDL makes from touches, which would report a finger twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseSeen_ = true;
            mouse_.position = ToScreen(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseSeen_ = true;
            mouse_.position = ToScreen(float(e.button.x), float(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouse_.pressed = true;
                mouse_.pressedThisFrame = true;
            } else {
                mouse_.pressed = false;
                mouse_.releasedThisFrame = true;
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a touch-down may claim a slot; motion or lift of a finger without one is
            // dropped.
            int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            PointerInput& p = fingers_[slot];
            // Touch positions are normalised to the window.
            p.position = {e.tfinger.x * float(drawableW_), float(drawableH_) - e.tfinger.y * float(drawableH_)};
            if (e.type == SDL_FINGERDOWN) {
                p.pressed = true;
                p.pressedThisFrame = true;
            } else if (e.type == SDL_FINGERUP) {
                p.pressed = false;
                p.releasedThisFrame = true;
            }
            break;
        }
        default: break;
        }
    }

    pointers_.clear();
    // The second test still reports a release when the mouse left the window in the same frame.
    if (mouseSeen_ || mouse_.releasedThisFrame) pointers_.push_back(mouse_);
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingerUsed_[i]) pointers_.push_back(fingers_[i]);
}

void Window::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

float Window::Dpi() const {
    float ddpi = 0;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96.0f;
    // The display's figure is per window point, so it is scaled to drawable pixels: 96 with a
    // drawable twice as wide gives 192.
    float scale = windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1.0f;
    return ddpi * scale;
}

int Window::RefreshRate() const {
    SDL_DisplayMode mode;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

void Window::SetFullScreen(bool fullScreen) {
    if (!window_ || fullScreen == fullScreen_) return;
    if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::WarningF("Window: full screen switch failed: {}", SDL_GetError());
        return;
    }
    // Changed only after SDL agreed, so a failed switch leaves the flag matching the window.
    fullScreen_ = fullScreen;
    UpdateDrawableSize();
}

void Window::SetSize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    UpdateDrawableSize();
}

}  // namespace engine
