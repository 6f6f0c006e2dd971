#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), Dear ImGui for
// the immediate-mode GUI. Each frame draws, in this order, the 3D pass (when one is set), the
// active canvases of the world and the GUI on top.
//
// The GL context lives on a render thread of the window's own (render_thread.h): at the end of a
// frame the main thread collects what it shows (the scene pass's solids, the canvases' batch, a
// copy of the GUI's draw lists, the pictures that changed) and hands it over; the render thread
// draws and swaps while the next frame runs, one frame at most behind.
//
// Input: the mouse and touches become the UI pointer (left button or first finger, their moves
// while held as drags; the GUI takes clicks on its own buttons), keys become platform input under SDL's lower-case names
// (Escape is the back key) through the player's key bindings, typed text goes to the focused
// input field, F11 toggles fullscreen and closing the window quits the game. The window sets the
// UI's screen size to its own and follows the fullscreen and size the game asks for (Screen).
// It tells whether it is in the foreground: focused and not minimised.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
union SDL_Event;

namespace qf::ui {
class Selectable;
}

namespace qf::render {

class ImGuiPainter;
class PlayInput;
class RenderThread;
class TextureNames;
class UiBatcher;
class UiRenderer;
struct FramePacket;

// Collects the world for a viewport of the given pixels, on the main thread, and answers its
// drawing (none to draw nothing), which runs on the render thread before the UI, with the depth
// buffer cleared, and sets up and leaves whatever GL state it needs.
using ScenePass = std::function<std::function<void()>(Vec2 viewport)>;

class Window {
 public:
  struct Settings {
    int width = 1280, height = 720;
    bool vsync = true;  // off for driven runs, which go as fast as they can
  };

  // Null, with `error` set, when there is no display or no OpenGL 3.3 core.
  static std::unique_ptr<Window> Open(const Settings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Before the world's frame: takes the events since the last frame and starts the GUI pass.
  void BeginFrame();
  // After the world's frame: ends the GUI pass and hands the frame to the render thread, which
  // draws and shows it.
  void EndFrame();
  // Draws the current state again and writes it to `path` as PNG, once the render thread has
  // drawn it.
  bool SaveScreenshot(const std::string& path, std::string& error);
  // The CPU time the render thread has used so far (for the benchmarks).
  double renderCpuSeconds() const;

  Vec2 size() const;  // drawable pixels
  // False while the window has lost the focus or is minimised.
  bool inForeground() const { return focused_ && !minimised_; }
  // The window's icon from a PNG file; false (no icon) when it cannot be read.
  bool SetIcon(const std::string& path);
  bool hasIcon() const { return hasIcon_; }
  // Puts a window event into SDL's queue, for the next BeginFrame, as the desktop would (the
  // driver's `window` command).
  enum class Change { FocusLost, FocusGained, Minimised, Restored };
  void Post(Change change);
  void SetScenePass(ScenePass pass) { scenePass_ = std::move(pass); }

 private:
  Window() = default;
  void Handle(const SDL_Event& event);
  void PointerDown(Vec2 point);
  void PointerDrag(Vec2 point);
  void PointerUp(Vec2 point);
  void Key(const SDL_Event& event, bool down);
  Vec2 FromWindow(float x, float y) const;  // window coordinates (y down) to UI pixels (y up)
  void SyncSize();
  void FollowScreen();  // the fullscreen and size the game asks for
  // What the frame shows, collected on the main thread.
  std::shared_ptr<FramePacket> Collect();
  // The packet into the bound framebuffer, on the render thread.
  void Draw(FramePacket& packet);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool imguiReady_ = false, imguiGlReady_ = false;
  std::unique_ptr<RenderThread> renderThread_;
  std::unique_ptr<TextureNames> textures_;
  std::unique_ptr<UiBatcher> batcher_;
  std::unique_ptr<UiRenderer> renderer_;  // the render thread's
  std::unique_ptr<ImGuiPainter> painter_;
  std::unique_ptr<PlayInput> input_;  // movement keys and game controllers
  ScenePass scenePass_;
  Vec2 size_{0.0f};
  Vec2 mouse_{-1.0f};  // UI pixels; off screen until the mouse moves in
  bool pointerHeld_ = false;
  const ui::Selectable* pressed_ = nullptr;
  int64_t finger_ = -1;  // the touch that drives the pointer
  bool passOpen_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  bool hasIcon_ = false;
  bool fullscreen_ = false;
  int askedWidth_ = 0, askedHeight_ = 0;  // the size last asked for through Screen
};

}  // namespace qf::render
