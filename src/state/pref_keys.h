#pragma once
// The one place that names the preference keys of the game, with the value an absent key reads
// as. Every reader and writer uses these names; no other key is stored.
#include <string>

namespace PrefKeys {

// Keys with a fixed name.
inline constexpr const char* PlayerName = "PlayerName";                // string, first value "You"
inline constexpr const char* TotalCoins = "TotalCoins";                // int, first value 50
inline constexpr const char* LevelManager = "LevelManager";            // int, first value 1: levels 0..n open
inline constexpr const char* SoundManager = "SoundManager";            // string switch, first value "false"
inline constexpr const char* MusicManager = "MusicManager";            // string switch, first value "true"
inline constexpr const char* SensitivityManager = "SensitivityManager";// float, first value 1.0
inline constexpr const char* FirstAd = "FirstAd";                      // int, first value 0
inline constexpr const char* UserConsent = "userConsent";              // int, absent reads as 1
inline constexpr const char* RateKey = "RATE_KEY";                     // int, absent reads as 1
inline constexpr const char* VideoClicked = "VideoClicked";            // int, absent reads as 0
inline constexpr const char* Version = "Version";                      // string, absent reads as ""
inline constexpr const char* TimeSpend = "TimeSpend";                  // int, absent reads as 0
// The desktop's settings (the switches: "true" for the setting's name, as above).
inline constexpr const char* SoundVolume = "SoundVolume";              // float 0..1, absent reads as 1
inline constexpr const char* MusicVolume = "MusicVolume";              // float 0..1, absent reads as 1
inline constexpr const char* Fullscreen = "Fullscreen";                // string switch, absent: windowed
inline constexpr const char* WindowSize = "WindowSize";                // string "WxH", absent: the command line's
inline constexpr const char* OfflineMode = "OfflineMode";              // string switch, absent: online
inline constexpr const char* ReminderOff = "ReminderOff";              // string switch, absent: reminder on

// Keys built from a prefix and a plain decimal number.
inline std::string TotalStars(int levelIndex) { return "TotalStars" + std::to_string(levelIndex); }
inline std::string Vehicle(int fighterIndex) { return "Vehcile" + std::to_string(fighterIndex); }
inline std::string StageStarted(int levelNumber) { return "StageStarted_" + std::to_string(levelNumber); }
inline std::string StageEnded(int levelNumber) { return "StageEnded_" + std::to_string(levelNumber); }

// First values, stored when the key is found absent.
inline constexpr const char* kFirstPlayerName = "You";
inline constexpr int kFirstTotalCoins = 50;
inline constexpr int kFirstLevelManager = 1;
inline constexpr const char* kFirstSoundManager = "false";
inline constexpr const char* kFirstMusicManager = "true";
inline constexpr float kFirstSensitivity = 1.0f;
inline constexpr int kFirstFirstAd = 0;

// Explicit defaults of keys that are read but not stored on first run.
inline constexpr int kAbsentUserConsent = 1;
inline constexpr int kAbsentRateKey = 1;
inline constexpr int kAbsentVideoClicked = 0;
inline constexpr float kAbsentVolume = 1.0f;

// Switch values are compared as exact strings.
inline constexpr const char* kTrue = "true";
inline constexpr const char* kFalse = "false";

}  // namespace PrefKeys
