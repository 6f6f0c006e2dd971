#pragma once
// A shared library opened at run time: what a start does not need (the window's SDL2, the
// mixer, FFmpeg, libcurl) is loaded at its first use, so a headless boot never pays for it.
// Each library's functions live in a table of pointers that a `*_library.h` header of its
// folder fills once; that header also maps the library's own names onto the table, so code
// calls `SDL_PollEvent` or `av_read_frame` as if linked. A missing library or symbol costs its
// feature, said once in the log with the consequence, never the game.
#include <string>

namespace qf {

class DynamicLibrary {
 public:
  // Opens `soname` (as the build found it, e.g. "libavformat.so.59"). `consequence` says what
  // the game goes without when it is missing, e.g. "no house videos".
  DynamicLibrary(const char* soname, const char* consequence);
  // Never closed: the libraries keep threads and exit handlers of their own.
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Points `slot` at the library's `symbol`; a missing one is logged and makes ok() false.
  template <class F>
  void Bind(F*& slot, const char* symbol) {
    slot = reinterpret_cast<F*>(Find(symbol));
  }

  // Opened, and every symbol asked for was there.
  bool ok() const { return handle_ && complete_; }

  // Opens `soname` and lets `bindAll(library)` bind its functions; true when all were there.
  template <class BindAll>
  static bool Load(const char* soname, const char* consequence, BindAll bindAll) {
    DynamicLibrary library(soname, consequence);
    bindAll(library);
    return library.ok();
  }

 private:
  void* Find(const char* symbol);
  void Fail(const std::string& why);

  void* handle_ = nullptr;
  bool complete_ = true;
  std::string soname_;
  std::string consequence_;
};

}  // namespace qf

// For the tables of the `*_library.h` headers: a slot named after the function, and its binding
// from a DynamicLibrary `library` into the table `functions`.
#define QF_DYNAMIC_SLOT(name) decltype(&::name) name##_ = nullptr;
#define QF_DYNAMIC_BIND(name) library.Bind(functions.name##_, #name);
