// Driver commands for the immediate-mode GUI (`gui buttons`, `gui press LABEL`) and the
// window's picture (`screenshot PATH`) and its desktop events (`window focus-lost`).
#include "app/driver.h"
#include "app/driver_text.h"
#include "engine/gui/gui.h"
#include "engine/render/window.h"

namespace qf {
namespace {

// Labels are typed on one line, so a line break is written as the two characters \n.
std::string UnescapeLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

nlohmann::json Gui(Driver&, const std::string& args) {
  auto [verb, rest] = driver::SplitWord(args);
  if (verb == "buttons" && rest.empty()) return gui::LastButtons();
  if (verb == "press" && !rest.empty()) {
    std::string label = UnescapeLineBreaks(rest);
    if (auto error = gui::Press(label)) throw DriverError(*error);
    return label;
  }
  throw DriverError("usage: gui buttons, or gui press LABEL");
}

// The window's current frame as a PNG file at PATH; answers the path.
nlohmann::json Screenshot(Driver& d, const std::string& args) {
  if (args.empty()) throw DriverError("usage: screenshot PATH");
  render::Window* window = d.program().window();
  if (!window) throw DriverError("screenshot needs the window (run with --window)");
  if (std::string error; !window->SaveScreenshot(args, error)) throw DriverError(error);
  return args;
}

// `window focus-lost|focus-gained|minimise|restore`: the desktop's window events, through SDL's
// queue, seen at the next frame.
nlohmann::json WindowCommand(Driver& d, const std::string& args) {
  render::Window* window = d.program().window();
  if (!window) throw DriverError("window needs the window (run with --window)");
  using Change = render::Window::Change;
  static const std::pair<const char*, Change> kChanges[] = {{"focus-lost", Change::FocusLost},
                                                            {"focus-gained", Change::FocusGained},
                                                            {"minimise", Change::Minimised},
                                                            {"restore", Change::Restored}};
  for (auto& [name, change] : kChanges)
    if (args == name) {
      window->Post(change);
      return args;
    }
  throw DriverError("usage: window focus-lost|focus-gained|minimise|restore");
}

const bool registered = RegisterDriverCommand("gui", Gui) && RegisterDriverCommand("screenshot", Screenshot) &&
                        RegisterDriverCommand("window", WindowCommand);

}  // namespace
}  // namespace qf
