#pragma once
// The two vocabularies of the ad configuration document: priority lists of ad codes and the
// more-games choice, plus the number rules its string values are read with.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numbers of a priority list. Any other number shows nothing and lets the next code try.
namespace AdCode {
inline constexpr int kOff = 0;                   // no ad; reported as "OFF"
inline constexpr int kAdmobStatic = 1;           // AdMob "static" full-screen ad
inline constexpr int kAudienceInterstitial = 2;  // Audience Network full-screen ad
inline constexpr int kAdmobVideo = 5;            // AdMob "video" full-screen ad
inline constexpr int kUnityVideo = 6;            // Unity Ads video
inline constexpr int kUnityRewarded = 9;         // Unity Ads rewarded video
inline constexpr int kAdmobRewarded = 10;        // AdMob rewarded ad
inline constexpr int kAudienceRewarded = 11;     // Audience Network rewarded video
inline constexpr int kEndOfRewarded = 20;        // a still pending rewarded request has no video
inline constexpr int kNoAds = 21;                // no ad; reported as "NO-ADS-" and the connectivity flag
inline constexpr int kHouseImage = 25;           // house image ad
inline constexpr int kHouseVideo = 26;           // house video ad; always ends the list
}  // namespace AdCode

namespace AdVocabulary {

// The whole text must be a decimal integer that fits an int: ASCII digits, an optional sign,
// blanks (space, tab, line breaks) before and after. Nothing else: no fraction, exponent or hex.
std::optional<int> ParseStrictInt(std::string_view text);

// A configured count: a decimal integer of at least 1, anything else 0 (the placement is off).
int ParseCount(std::string_view text);

// A priority list, "6+5+1+2+3+21": parts split at every "+", each a decimal integer as above.
// Reading stops at the first part that is not one, as the dispatcher abandons the rest of the
// request there but has already tried the codes before it.
struct PriorityList {
  std::vector<int> codes;              // the codes before the first bad part, in order
  std::optional<std::size_t> badPart;  // index of the first bad part; empty parts are bad too
  std::string badText;                 // that part as written
  bool ok() const { return !badPart; }
};
PriorityList ParsePriorityList(std::string_view list);

// The more-games choice: the value of the first character, which must be a decimal digit.
// Empty, or a first character that is not a digit, cannot be applied.
std::optional<int> ParseMoreGamesChoice(std::string_view text);

}  // namespace AdVocabulary
