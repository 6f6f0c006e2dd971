/*
 * Times the way from configuration text to applied settings: ReadAds turns the document into a
 * record, and ApplyToAdConstants takes that record. Both calls sit inside the timed loop, so the
 * figure covers them together, along with building and destroying the reading in each pass.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "adconfig/ad_constants.h"
#include "adconfig/ads.h"

namespace {

// A full document of the size the game ships and serves: every key, six house-ad strings.
const char* const kShippedDocument = R"doc({
  "appLink": "games.quorbek.fight",
  "accountLink": "https://play.google.com/store/apps/dev?id=7315482093317729154&hl=en",
  "promotedAppLink": "https://play.google.com/store/apps/details?id=games.quorbek.streetrun",
  "Extras_key": "(0_off) (1_fb^s) (2_fb^v) (3_uni^v) (4_uni^r)",
  "adAfterPlay": "1",
  "TimetoDelayAdinSeconds": "10",
  "shouldbanneradshowinmatch": "1",
  "mainmenucount": "2",
  "gameovercount": "1",
  "pausemenucount": "2",
  "onbecomeactivecount": "1",
  "onplayingcount": "3",
  "adsSwitch": "1",
  "admobAppID": "ca-app-pub-7315482093317729~4410928376",
  "admobBanner": "ca-app-pub-7315482093317729/2981047765",
  "admobStatic": "ca-app-pub-7315482093317729/8163920147",
  "admobVideo": "ca-app-pub-7315482093317729/6850838472",
  "admobRewarded": "ca-app-pub-7315482093317729/5537756801",
  "admobNative": "ca-app-pub-7315482093317729/4224675139",
  "unity_app_id": "5108273",
  "applovinAppID": "V46ZQnu1uKmmWsq94rfe2HSPN9drRzl_XkFVkay_tcr8YGObH5TflBBe8Mr9qEflL_LYCUnFjuaOKA9jhGXMTC",
  "ironSourceAppID": "1a2b3c4d5",
  "fbAppID": "756293812377377",
  "fbBanner": "756293812377377_756301178937012",
  "fbInterstitial": "756293812377377_756301352270328",
  "fbRewarded": "756293812377377_756301508936979",
  "crossPromoArray": [
    "https://cdn.quorbek.games/crosspromo/streetrun/banner.png",
    "games.quorbek.streetrun",
    "image.png",
    "Quorbek Street Run",
    "https://cdn.quorbek.games/crosspromo/streetrun/icon.png",
    "icon.png"
  ],
  "crossPromoVideoAd": [
    "https://cdn.quorbek.games/crosspromo/streetrun/trailer.mp4",
    "games.quorbek.streetrun",
    "videoFile.mp4"
  ],
  "onBecomeActive": "1+2+21",
  "onGameover": "6+5+1+2+3+25+21",
  "onHalfSummaryMenu": "6+5+1+2+3+21",
  "onMainMenu": "1+2+3+26",
  "onPauseMenu": "1+2+3+21",
  "onPlaying": "0",
  "onRewarded": "9+12+8+10+11+20",
  "onMoreGames": "1"
})doc";

void BM_ReadAndApplyShippedDocument(benchmark::State& state) {
  for (auto _ : state) {
    qf::json::Reading<Ads> reading = ReadAds(kShippedDocument);
    // The && keeps a failed reading's record from being applied; a failure in either step leaves
    // this false.
    bool applied = reading.ok() && ApplyToAdConstants(reading.record);
    benchmark::DoNotOptimize(applied);
    // A refusal marks the whole run as failed, so the shorter path of a refused document can't
    // pass for a fast result.
    if (!applied) state.SkipWithError("the shipped document was refused");
  }
  // Counts the text without its terminating null, once per pass: 1,000 passes over 2,000
  // characters would give 2,000,000 bytes. The casts keep the product in signed 64 bits.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::char_traits<char>::length(kShippedDocument)));
  // AdConstants is static state that outlives this function, so it is reset for whatever runs next
  // in the process.
  AdConstants::ResetForLaunch();
}
BENCHMARK(BM_ReadAndApplyShippedDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
