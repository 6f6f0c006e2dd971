/*
 * Builds a table of SDL function pointers from one macro list and redirects SDL's own names onto
 * it. The list is expanded once with QF_DYNAMIC_SLOT, to declare a pointer for each function, and
 * once in Load() with QF_DYNAMIC_BIND, to look each one up in the opened library. The defines at
 * the end then turn an ordinary call such as SDL_PollEvent(&event) into a call through
 * functions.SDL_PollEvent_. The pointers start out null, so Load() has to succeed before the first
 * SDL call. Adding a function takes both an entry in the list and a define.
 */
#pragma once
// SDL2, opened at run time by the first window (or sound) that wants it: a headless run never
// loads it, nor the display, sound-server and input libraries it brings along. Include this
// instead of <SDL.h>; SDL's names then call through the table that sdl::Load() fills, so they
// may only be used once it returned true. Dear ImGui's SDL backend is built with it too.
#include <SDL.h>

#include "engine/platform/dynamic_library.h"

// Every SDL function the game calls; a call to one not listed here fails the link.
#define QF_SDL_FUNCTIONS(X)                                                                               \
  X(SDL_CaptureMouse) X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_CreateSystemCursor) X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) X(SDL_DisableScreenSaver) X(SDL_FreeCursor) X(SDL_FreeSurface) X(SDL_GL_CreateContext) \
  X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize) X(SDL_GL_MakeCurrent) X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) \
  X(SDL_GL_SwapWindow) X(SDL_GameControllerClose) X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton) \
  X(SDL_GameControllerGetJoystick) X(SDL_GameControllerGetStringForButton) X(SDL_GameControllerOpen) X(SDL_GetClipboardText) X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetError) X(SDL_GetGlobalMouseState) X(SDL_GetKeyName) X(SDL_GetKeyboardFocus) X(SDL_GetModState)      \
  X(SDL_GetMouseFocus) X(SDL_GetMouseState) X(SDL_GetPerformanceCounter) X(SDL_GetPerformanceFrequency)        \
  X(SDL_GetTicks) X(SDL_GetWindowFlags) X(SDL_GetWindowFromID) X(SDL_GetWindowID) X(SDL_GetWindowPosition)    \
  X(SDL_GetWindowSize) X(SDL_InitSubSystem) X(SDL_JoystickInstanceID) X(SDL_LockAudio) X(SDL_PollEvent)        \
  X(SDL_PushEvent) X(SDL_QuitSubSystem) X(SDL_SetClipboardText) X(SDL_SetCursor)            \
  X(SDL_SetHint) X(SDL_SetWindowFullscreen) X(SDL_SetWindowIcon) X(SDL_SetWindowInputFocus) X(SDL_SetWindowSize) \
  X(SDL_ShowCursor) X(SDL_StartTextInput) X(SDL_UnlockAudio) X(SDL_WarpMouseInWindow) X(SDL_WasInit) X(SDL_free)

namespace qf::sdl {

struct Functions {
  // For SDL_GetTicks this expands to decltype(&::SDL_GetTicks) SDL_GetTicks_ = nullptr. The type
  // comes from SDL's own declaration, so calls through the table get the same argument checks as
  // direct calls.
  QF_SDL_FUNCTIONS(QF_DYNAMIC_SLOT)
};
// The single definition is in sdl_library.cpp, so one Load() serves every file that includes this
// header.
extern Functions functions;

// Opens SDL2 once; false, with an error in the log, when it or one of its functions is missing.
bool Load();
// True once Load() succeeded; never loads.
bool loaded();

}  // namespace qf::sdl

// These defines must stay below the struct. QF_DYNAMIC_SLOT uses the plain name in &::name, which
// would expand to the table entry if the define were already in force. QF_DYNAMIC_BIND only pastes
// and quotes its argument, which suppresses that expansion, so Load() still looks up
// "SDL_CaptureMouse" with the defines active. The leading :: makes the names resolve from inside
// any namespace.
#define SDL_CaptureMouse ::qf::sdl::functions.SDL_CaptureMouse_
// The surface uses the caller's pixels without copying them, so they must outlive it.
#define SDL_CreateRGBSurfaceWithFormatFrom ::qf::sdl::functions.SDL_CreateRGBSurfaceWithFormatFrom_
#define SDL_CreateSystemCursor ::qf::sdl::functions.SDL_CreateSystemCursor_
#define SDL_CreateWindow ::qf::sdl::functions.SDL_CreateWindow_
#define SDL_DestroyWindow ::qf::sdl::functions.SDL_DestroyWindow_
#define SDL_DisableScreenSaver ::qf::sdl::functions.SDL_DisableScreenSaver_
#define SDL_FreeCursor ::qf::sdl::functions.SDL_FreeCursor_
#define SDL_FreeSurface ::qf::sdl::functions.SDL_FreeSurface_
#define SDL_GL_CreateContext ::qf::sdl::functions.SDL_GL_CreateContext_
#define SDL_GL_DeleteContext ::qf::sdl::functions.SDL_GL_DeleteContext_
#define SDL_GL_GetDrawableSize ::qf::sdl::functions.SDL_GL_GetDrawableSize_
#define SDL_GL_MakeCurrent ::qf::sdl::functions.SDL_GL_MakeCurrent_
#define SDL_GL_SetAttribute ::qf::sdl::functions.SDL_GL_SetAttribute_
#define SDL_GL_SetSwapInterval ::qf::sdl::functions.SDL_GL_SetSwapInterval_
#define SDL_GL_SwapWindow ::qf::sdl::functions.SDL_GL_SwapWindow_
#define SDL_GameControllerClose ::qf::sdl::functions.SDL_GameControllerClose_
#define SDL_GameControllerGetAxis ::qf::sdl::functions.SDL_GameControllerGetAxis_
#define SDL_GameControllerGetButton ::qf::sdl::functions.SDL_GameControllerGetButton_
#define SDL_GameControllerGetJoystick ::qf::sdl::functions.SDL_GameControllerGetJoystick_
#define SDL_GameControllerGetStringForButton ::qf::sdl::functions.SDL_GameControllerGetStringForButton_
#define SDL_GameControllerOpen ::qf::sdl::functions.SDL_GameControllerOpen_
#define SDL_GetClipboardText ::qf::sdl::functions.SDL_GetClipboardText_
#define SDL_GetCurrentVideoDriver ::qf::sdl::functions.SDL_GetCurrentVideoDriver_
// This pointer is null too when the library did not open, so the reason for a failed Load() is
// found in the log and not here.
#define SDL_GetError ::qf::sdl::functions.SDL_GetError_
#define SDL_GetGlobalMouseState ::qf::sdl::functions.SDL_GetGlobalMouseState_
#define SDL_GetKeyName ::qf::sdl::functions.SDL_GetKeyName_
#define SDL_GetKeyboardFocus ::qf::sdl::functions.SDL_GetKeyboardFocus_
#define SDL_GetModState ::qf::sdl::functions.SDL_GetModState_
#define SDL_GetMouseFocus ::qf::sdl::functions.SDL_GetMouseFocus_
#define SDL_GetMouseState ::qf::sdl::functions.SDL_GetMouseState_
#define SDL_GetPerformanceCounter ::qf::sdl::functions.SDL_GetPerformanceCounter_
#define SDL_GetPerformanceFrequency ::qf::sdl::functions.SDL_GetPerformanceFrequency_
#define SDL_GetTicks ::qf::sdl::functions.SDL_GetTicks_
#define SDL_GetWindowFlags ::qf::sdl::functions.SDL_GetWindowFlags_
#define SDL_GetWindowFromID ::qf::sdl::functions.SDL_GetWindowFromID_
#define SDL_GetWindowID ::qf::sdl::functions.SDL_GetWindowID_
#define SDL_GetWindowPosition ::qf::sdl::functions.SDL_GetWindowPosition_
#define SDL_GetWindowSize ::qf::sdl::functions.SDL_GetWindowSize_
#define SDL_InitSubSystem ::qf::sdl::functions.SDL_InitSubSystem_
// Events about an opened controller carry this instance id, not the device index that
// SDL_GameControllerOpen takes.
#define SDL_JoystickInstanceID ::qf::sdl::functions.SDL_JoystickInstanceID_
// Holds off the audio callback until the matching SDL_UnlockAudio, so keep the work between them
// short.
#define SDL_LockAudio ::qf::sdl::functions.SDL_LockAudio_
#define SDL_PollEvent ::qf::sdl::functions.SDL_PollEvent_
#define SDL_PushEvent ::qf::sdl::functions.SDL_PushEvent_
#define SDL_QuitSubSystem ::qf::sdl::functions.SDL_QuitSubSystem_
#define SDL_SetClipboardText ::qf::sdl::functions.SDL_SetClipboardText_
#define SDL_SetCursor ::qf::sdl::functions.SDL_SetCursor_
#define SDL_SetHint ::qf::sdl::functions.SDL_SetHint_
#define SDL_SetWindowFullscreen ::qf::sdl::functions.SDL_SetWindowFullscreen_
#define SDL_SetWindowIcon ::qf::sdl::functions.SDL_SetWindowIcon_
#define SDL_SetWindowInputFocus ::qf::sdl::functions.SDL_SetWindowInputFocus_
#define SDL_SetWindowSize ::qf::sdl::functions.SDL_SetWindowSize_
#define SDL_ShowCursor ::qf::sdl::functions.SDL_ShowCursor_
#define SDL_StartTextInput ::qf::sdl::functions.SDL_StartTextInput_
#define SDL_UnlockAudio ::qf::sdl::functions.SDL_UnlockAudio_
#define SDL_WarpMouseInWindow ::qf::sdl::functions.SDL_WarpMouseInWindow_
// Even this query needs the table: check loaded() first where SDL may never have been opened.
#define SDL_WasInit ::qf::sdl::functions.SDL_WasInit_
// Releases memory that SDL allocated, such as the text from SDL_GetClipboardText; the C library's
// free may not match SDL's allocator.
#define SDL_free ::qf::sdl::functions.SDL_free_
