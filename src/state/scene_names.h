#pragma once
// The names of the game's scenes, as listed in assets/scenes/build.json.
namespace SceneNames {
inline constexpr const char* kBoot = "Boot";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kGameplay = "Gameplay";
inline constexpr const char* kAdTest = "AdTest";
}  // namespace SceneNames
