/*
 * Opens the SDL window and runs each frame across two threads. BeginFrame, on the main thread,
 * turns SDL events into input and opens the ImGui pass; EndFrame closes it, gathers all the frame
 * draws with into a packet and posts that to the render thread, which draws and swaps. The GL
 * context stays with the render thread, so GL work goes through it, from setup in Open to teardown
 * in the destructor. Sizes and pointer positions are in drawable pixels with y up.
 */
#include "engine/render/window.h"

#include "engine/platform/sdl_library.h"
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/imgui_frame.h"
#include "engine/render/imgui_painter.h"
#include "engine/render/play_input.h"
#include "engine/render/render_thread.h"
#include "engine/render/texture_uploads.h"
#include "engine/render/ui_batcher.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/key_bindings.h"
#include "engine/ui/textures.h"
#include "engine/ui/layout.h"
#include "engine/ui/menu_focus.h"
#include "engine/ui/pointer.h"

namespace qf::render {
namespace {

// Lower case, so "Space" becomes "space". The cast to unsigned char matters because tolower is
// undefined for negative values, which bytes of non-ASCII key names can be.
std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

}  // namespace

// A frame as the main thread hands it to the render thread: nothing in it is shared with what
// the main thread goes on changing.
struct FramePacket {
  Vec2 size;
  TextureUploads textures;
  // Made on the main thread by the scene pass and called on the render thread; empty when no scene
  // pass is set.
  std::function<void()> scene;
  UiBatch ui;
  ImGuiFrame gui;
};

// Returns null with `error` set on failure. Once the Window exists, an early return runs its
// destructor, which copes with a half-opened window by checking what was created.
std::unique_ptr<Window> Window::Open(const Settings& settings, std::string& error) {
  // SDL2 is loaded here, by the first window, so a headless run never loads it.
  if (!sdl::Load()) {
    error = "SDL2 is missing";
    return nullptr;
  }
  // Left to itself SDL falls back to an offscreen surface when no display answers; the game
  // would then run "in a window" nobody sees. Only real displays are tried, unless
  // SDL_VIDEODRIVER names a driver (offscreen included) on purpose.
  if (!std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Created only after the video subsystem has started, so the destructor's SDL_QuitSubSystem
  // always has a start to match.
  std::unique_ptr<Window> w(new Window());
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the arena's shadows
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  w->window_ = SDL_CreateWindow(Application::productName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width, settings.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // The context goes over to the render thread for the window's life.
  SDL_GL_MakeCurrent(w->window_, nullptr);
  // Copies of the handles for the thread's callables, which may run after this function has
  // returned and its local `w` is gone.
  SDL_Window* sdlWindow = w->window_;
  void* context = w->context_;
  w->renderThread_ = std::make_unique<RenderThread>([sdlWindow, context] { SDL_GL_MakeCurrent(sdlWindow, context); },
                                                    [sdlWindow] { SDL_GL_MakeCurrent(sdlWindow, nullptr); });
  SetRenderThread(w->renderThread_.get());
  // Recorded as already asked for, so the first FollowScreen does not resize a window that has
  // just been given this size.
  w->askedWidth_ = settings.width;
  w->askedHeight_ = settings.height;
  Screen::SetWindowSize({settings.width, settings.height});

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the GUI is rebuilt every frame; nothing to keep
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_);
  w->imguiReady_ = true;
  // Added before the device objects are created below, since that step builds the font texture
  // from the fonts known by then.
  io.Fonts->AddFontFromFileTTF(kDefaultFontPath, ImGuiPainter::kBaseFontSize);
  OnRenderThread([&] {
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui_ImplOpenGL3_CreateDeviceObjects();  // the font's texture too, before the first frame
    w->imguiGlReady_ = true;
    w->renderer_ = UiRenderer::Create(error);
  });
  // `error` was filled in on the render thread by UiRenderer::Create.
  if (!w->renderer_) return nullptr;

  // One set of names for the batcher and the painter, so a picture has the same id in both and
  // their uploads land in one list. The batcher keeps a reference to it.
  w->textures_ = std::make_unique<TextureNames>();
  w->batcher_ = UiBatcher::Create(kDefaultFontPath, *w->textures_, error);
  if (!w->batcher_) return nullptr;
  w->painter_ = std::make_unique<ImGuiPainter>(*w->textures_);
  w->input_ = std::make_unique<PlayInput>();
  gui::SetPainter(w->painter_.get());
  SDL_StartTextInput();
  // Gives the canvases and the GUI a real size before the first BeginFrame.
  w->SyncSize();
  return w;
}

// Takes things down in dependency order: the GUI lets go of the painter before it is freed, GL
// objects go while the render thread still has the context, the thread ends before the context is
// deleted, and the window goes after its context.
Window::~Window() {
  gui::SetPainter(nullptr);
  gui::SetWindowSize(Vec2(0.0f));
  ui::SetScreenSize(Vec2(0.0f));
  painter_.reset();
  if (renderThread_) {
    // The renderer's destructor deletes GL objects, which works only on the thread where the
    // context is current.
    renderThread_->Call([this] {
      renderer_.reset();
      if (imguiGlReady_) ImGui_ImplOpenGL3_Shutdown();
    });
    SetRenderThread(nullptr);
    renderThread_.reset();
  }
  if (imguiReady_) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double Window::renderCpuSeconds() const { return renderThread_ ? renderThread_->cpuSeconds() : 0; }

Vec2 Window::size() const { return size_; }

// Returns false, leaving the present icon alone, when the file cannot be read or decoded.
bool Window::SetIcon(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto picture = ui::DecodePicture(bytes);
  if (!picture) return false;
  // The surface borrows the picture's pixels instead of copying them, so `picture` must outlive
  // it. A row is width * 4 bytes, one byte for each of R, G, B and A.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(picture->rgba.data(), picture->width, picture->height, 32,
                                                         picture->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return false;
  SDL_SetWindowIcon(window_, icon);  // SDL copies the pixels
  SDL_FreeSurface(icon);
  hasIcon_ = true;
  return true;
}

// Queues a made-up window event. Nothing changes at once: the next BeginFrame polls it and passes
// it to the same handlers as a real one, while the actual window is left as it is.
void Window::Post(Change change) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window_);
  switch (change) {
    case Change::FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case Change::FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case Change::Minimised: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case Change::Restored: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
  }
  SDL_PushEvent(&event);
}

// Applies what the game asked of Screen since the last frame.
void Window::FollowScreen() {
  if (Screen::fullscreen() != fullscreen_) {
    fullscreen_ = Screen::fullscreen();
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  Screen::Size asked = Screen::windowSize();
  // Compared with the last request and not with the actual size, so a window the user has dragged
  // to another size is not pulled back every frame. Sizes of zero or less are ignored.
  if (asked.width > 0 && asked.height > 0 && (asked.width != askedWidth_ || asked.height != askedHeight_)) {
    askedWidth_ = asked.width;
    askedHeight_ = asked.height;
    SDL_SetWindowSize(window_, asked.width, asked.height);
  }
}

void Window::SyncSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // Never below 1, as a window can report 0 and the size is used as a divisor, in the UI's vertex
  // shader for one.
  size_ = Vec2(float(std::max(w, 1)), float(std::max(h, 1)));
  ui::SetScreenSize(size_);
  gui::SetWindowSize(size_);
}

// Converts SDL's window points, y down, to drawable pixels, y up. With a window of 800x600 points
// and 1600x1200 pixels, (100, 50) is scaled by 2 and becomes (200, 1200 - 100) = (200, 1100).
Vec2 Window::FromWindow(float x, float y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  Vec2 perPoint(size_.x / float(std::max(w, 1)), size_.y / float(std::max(h, 1)));
  return {x * perPoint.x, size_.y - y * perPoint.y};
}

// Call once before the frame's GUI and game code, with EndFrame after it. Events are drained
// first, so input, size and mouse position are up to date when the ImGui pass opens.
void Window::BeginFrame() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    Handle(event);
    input_->Handle(event);
  }
  input_->Update();
  // Before SyncSize, so a size change that takes effect at once already counts for this frame.
  FollowScreen();
  SyncSize();
  Input::SetMousePosition(mouse_);
  SDL_ShowCursor(Cursor::visible ? SDL_ENABLE : SDL_DISABLE);
  if (Screen::neverSleep()) SDL_DisableScreenSaver();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  painter_->BeginPass(size_);
  passOpen_ = true;
}

void Window::EndFrame() {
  // Skipped when no BeginFrame came before, since ImGui::Render needs an open frame.
  if (passOpen_) {
    painter_->EndPass();
    ImGui::Render();
    passOpen_ = false;
  }
  // The frame before is done by the time the render thread takes this one.
  renderThread_->Post([this, packet = Collect()] {
    Draw(*packet);
    SDL_GL_SwapWindow(window_);
  });
}

void Window::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: Application::Quit(); break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      mouse_ = FromWindow(float(event.motion.x), float(event.motion.y));
      // Motion counts as a drag only with the left button held.
      if (event.motion.state & SDL_BUTTON_LMASK) PointerDrag(mouse_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches come as finger events; SDL's copies of them as mouse events are left out.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      mouse_ = FromWindow(float(event.button.x), float(event.button.y));
      event.type == SDL_MOUSEBUTTONDOWN ? PointerDown(mouse_) : PointerUp(mouse_);
      break;
    case SDL_FINGERDOWN:
      // finger_ holds the id of the finger that acts as the pointer, and is negative when there is
      // none.
      if (finger_ >= 0) break;  // one pointer: later fingers are ignored
      finger_ = int64_t(event.tfinger.fingerId);
      // Finger positions run from 0 to 1 with y down: (0.25, 0.25) on 1600x1200 is (400, 900).
      PointerDown({event.tfinger.x * size_.x, (1 - event.tfinger.y) * size_.y});
      break;
    case SDL_FINGERMOTION:
      if (int64_t(event.tfinger.fingerId) != finger_) break;
      PointerDrag({event.tfinger.x * size_.x, (1 - event.tfinger.y) * size_.y});
      break;
    case SDL_FINGERUP:
      if (int64_t(event.tfinger.fingerId) != finger_) break;
      // Frees the pointer for the next finger that goes down; fingers already resting stay
      // ignored.
      finger_ = -1;
      PointerUp({event.tfinger.x * size_.x, (1 - event.tfinger.y) * size_.y});
      break;
    case SDL_KEYDOWN: Key(event, true); break;
    case SDL_KEYUP: Key(event, false); break;
    case SDL_TEXTINPUT: ui::Keyboard::Type(event.text.text); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        default: break;
      }
      break;
    default: break;
  }
}

// Decides who owns the press until its release. A press over the GUI leaves pointerHeld_ false, so
// the drags and the release that follow do not reach the canvases either.
void Window::PointerDown(Vec2 point) {
  if (painter_->pointerOverGui()) return;  // the GUI is on top
  pointerHeld_ = true;
  pressed_ = ui::Pointer::Down(point).widget;
}

void Window::PointerDrag(Vec2 point) {
  if (pointerHeld_) ui::Pointer::Drag(point);  // a press the GUI took is none of the canvases'
}

void Window::PointerUp(Vec2 point) {
  if (!pointerHeld_) return;
  pointerHeld_ = false;
  // Cleared before the release is passed on, so the widget loses its pressed tint even if it does
  // nothing with it.
  pressed_ = nullptr;
  ui::Pointer::Up(point);
}

void Window::Key(const SDL_Event& event, bool down) {
  if (event.key.repeat) return;  // a held key is one press
  SDL_Keycode key = event.key.keysym.sym;
  // F11 toggles fullscreen through Screen; FollowScreen applies it to the window later in the same
  // BeginFrame.
  if (key == SDLK_F11 && down) {
    Screen::SetFullscreen(!Screen::fullscreen());
    return;
  }
  ui::KeyBindings::Press(KeyName(key), down);
}

// Runs on the main thread and snapshots the frame. Taking the texture uploads empties the pending
// list, so each packet has to be drawn, or later frames would refer to pictures that were never
// uploaded.
std::shared_ptr<FramePacket> Window::Collect() {
  auto packet = std::make_shared<FramePacket>();
  packet->size = size_;
  // The pass runs now and returns the function that the render thread calls later.
  if (scenePass_) packet->scene = scenePass_(size_);
  WidgetStates states;
  states.pressed = pressed_;
  states.keyFocused = ui::MenuFocus::focused();
  bool mouseInside = mouse_.x >= 0 && mouse_.y >= 0 && mouse_.x <= size_.x && mouse_.y <= size_.y;
  // Nothing is hovered while the mouse is outside the window or over the GUI, which lies on top of
  // the canvases.
  if (mouseInside && !painter_->pointerOverGui()) states.hovered = ui::Pointer::HitTest(mouse_).widget;
  packet->ui = batcher_->Build(ui::LayoutScreen(), states);
  packet->gui = ImGuiFrame::Copy();
  packet->textures = textures_->Take();  // after the GUI's pictures and the canvases'
  return packet;
}

// Runs on the render thread. Uploads come first because the canvases and the GUI look up their
// textures by id; then the scene, the canvases and the GUI are painted, each over the one before.
void Window::Draw(FramePacket& packet) {
  renderer_->textures().Apply(packet.textures);
  glViewport(0, 0, GLsizei(packet.size.x), GLsizei(packet.size.y));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (packet.scene) packet.scene();
  renderer_->Draw(packet.ui, packet.size);
  packet.gui.Render(renderer_->textures());
}

// Draws a fresh packet and reads it back without swapping, so the picture comes from the back
// buffer and is not shown by this call. Waits for the render thread, as `pixels` and the packet
// are used from there.
bool Window::SaveScreenshot(const std::string& path, std::string& error) {
  std::shared_ptr<FramePacket> packet = Collect();
  int w = int(packet->size.x), h = int(packet->size.y);
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  renderThread_->Call([&] {
    Draw(*packet);
    // Rows are packed without padding, matching the w * 4 stride used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  });
  // Index 3 is the first pixel's alpha, and every fourth byte after it is the next one's. Blending
  // can leave other values there, which would make the PNG see-through.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the frame is opaque
  // GL's rows run from the bottom; the file's from the top.
  size_t stride = size_t(w) * 4;
  // Swaps rows from both ends inwards: with h = 5, rows 0 and 4, then 1 and 3, and row 2 stays.
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.begin() + top * stride, pixels.begin() + (top + 1) * stride, pixels.begin() + bottom * stride);
  if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), int(stride))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace qf::render
