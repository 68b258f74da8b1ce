#pragma once
// The desktop window (SDL2) with its OpenGL context, display facts and pointer input.
//
// Screen coordinates follow the UI's convention: pixels of the drawable, origin at the bottom
// left, y up. Mouse and touch both become pointers: the mouse is pointer -1, every finger gets
// the smallest free id from 0 while it touches.
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

/// One live pointer as the window saw it this frame.
struct PointerInput {
    /// Pointer id: -1 for the mouse, 0.. for fingers.
    int id = 0;
    /// Position in drawable pixels, origin bottom left.
    Vec2 position{0, 0};
    /// True while the button is held or the finger touches.
    bool pressed = false;
    /// Went down this frame.
    bool pressedThisFrame = false;
    /// Went up this frame (the record is reported once more, then dropped for fingers).
    bool releasedThisFrame = false;
};

/// Safe rectangle in drawable pixels (origin bottom left).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

/// How the window is opened.
struct WindowSettings {
    std::string title = "Zorbatek";
    int width = 540;   ///< window size in screen points
    int height = 960;
    bool resizable = true;
    bool fullScreen = false;
    bool hidden = false;  ///< off-screen runs (screenshots) need no visible window
    int vsync = 1;        ///< 1 on, 0 off
};

/// The application window. One per process.
class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Open the window and its GL context (3.3 core, else OpenGL ES 3.0). False with one error.
    bool Open(const WindowSettings& settings);
    /// Close the window and the context.
    void Close();
    /// True while open.
    bool IsOpen() const { return window_ != nullptr; }

    /// Pump the event queue: pointers, resizes and the close request.
    void PollEvents();
    /// Present the frame.
    void SwapBuffers();
    /// True once the user asked to close (window button, Escape).
    bool CloseRequested() const { return closeRequested_; }

    /// Whether the key (an SDL key code, SDLK_F1) went down this frame; repeats do not count.
    bool KeyPressed(int sdlKeyCode) const {
        for (int k : keysPressed_)
            if (k == sdlKeyCode) return true;
        return false;
    }
    /// Pointers live this frame, the mouse first, then fingers by id.
    const std::vector<PointerInput>& Pointers() const { return pointers_; }

    /// Drawable width in pixels.
    int ScreenWidth() const { return drawableW_; }
    /// Drawable height in pixels.
    int ScreenHeight() const { return drawableH_; }
    /// Dots per inch of the display the window is on (96 when unknown), scaled by the high-DPI factor.
    float Dpi() const;
    /// Refresh rate of the display in Hz (60 when unknown).
    int RefreshRate() const;
    /// The rectangle free of notches and rounded corners; the whole drawable on desktops.
    ScreenRect SafeArea() const { return {0, 0, float(drawableW_), float(drawableH_)}; }
    /// True on an OpenGL ES context (shaders take "#version 300 es").
    bool IsGles() const { return gles_; }
    /// The shader version line for this context.
    const char* ShaderVersionLine() const { return gles_ ? "#version 300 es\n" : "#version 330 core\n"; }

    /// Switch between windowed and desktop full screen.
    void SetFullScreen(bool fullScreen);
    /// Whether the window fills the display.
    bool FullScreen() const { return fullScreen_; }
    /// Change the window size in screen points.
    void SetSize(int width, int height);

    /// The SDL window (for the ImGui platform hooks); null when closed.
    SDL_Window* Handle() const { return window_; }

private:
    void UpdateDrawableSize();
    Vec2 ToScreen(float windowX, float windowY) const;
    int FingerSlot(std::int64_t fingerId, bool create);
    void ReleaseAll();  // focus lost: let go of the held mouse button and fingers

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool fullScreen_ = false;
    bool closeRequested_ = false;
    int windowW_ = 0, windowH_ = 0;
    int drawableW_ = 0, drawableH_ = 0;
    std::vector<PointerInput> pointers_;
    std::vector<int> keysPressed_;
    std::vector<std::int64_t> fingerIds_;  // slot index = pointer id
    std::vector<bool> fingerUsed_;
    std::vector<PointerInput> fingers_;    // by slot
    bool mouseSeen_ = false;
    PointerInput mouse_{-1};
};

}  // namespace engine
