#pragma once
// The player's choice of keys. The game reads keys by their own names ("j" punches, "w" walks
// forward); a binding lets another key of the keyboard stand in for one of them. Key events
// from the keyboard pass through Press: a bound key works the game key it stands for, a game key
// whose work was given to another key does nothing, any other key is itself. Bindings swap, so
// every key keeps working exactly one thing. The driver and game controllers reach the game's
// keys directly.
#include <functional>
#include <string>
#include <string_view>

namespace qf::ui::KeyBindings {

// The keyboard key that works `gameKey` now.
std::string KeyFor(std::string_view gameKey);
// Gives `gameKey`'s work to `key`; what `key` did before goes to gameKey's previous key.
void Bind(std::string_view gameKey, std::string_view key);
// Every key is itself again. Both write the file Open named.
void Reset();

// Reads the bindings from a file ({"bindings": {"f": "j", "j": "f"}}, keyboard key to game key)
// and keeps every later change there. A missing file reads as no bindings; one that cannot be
// read or makes no sense is refused with `error` set, and the bindings stay as they were.
bool Open(const std::string& path, std::string& error);

// A key event from the keyboard. While a capture waits, a press goes to it and not to the game.
void Press(std::string_view key, bool down);
// The next key pressed is handed to `onKey` (once), instead of to the game.
void Capture(std::function<void(const std::string& key)> onKey);
void CancelCapture();
bool capturing();

}  // namespace qf::ui::KeyBindings
