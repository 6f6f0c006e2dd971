/*
 * Ties the Ads record to the keys of its document and decides whether a record may be applied.
 * JsonFields gives the mapper its pairs of key and member. ReadAds lets the mapper fill a record,
 * then puts CheckAds's problems behind the mapper's own in one list.
 */
#include "adconfig/ads.h"

#include "adconfig/ad_vocabulary.h"

// The table is a function-local static, so the span stays valid after the return. A member added
// to Ads needs a row here, or code that walks the table, such as CheckDocument, does not see its
// key.
std::span<const qf::json::Field<Ads>> Ads::JsonFields() {
  // Declaration order, which is also the order the document is written in.
  static const qf::json::Field<Ads> fields[] = {
      {"appLink", &Ads::appLink},
      {"accountLink", &Ads::accountLink},
      {"promotedAppLink", &Ads::promotedAppLink},
      {"Extras_key", &Ads::Extras_key},
      {"adAfterPlay", &Ads::adAfterPlay},
      {"TimetoDelayAdinSeconds", &Ads::TimetoDelayAdinSeconds},
      {"shouldbanneradshowinmatch", &Ads::shouldbanneradshowinmatch},
      {"mainmenucount", &Ads::mainmenucount},
      {"gameovercount", &Ads::gameovercount},
      {"pausemenucount", &Ads::pausemenucount},
      {"onbecomeactivecount", &Ads::onbecomeactivecount},
      {"onplayingcount", &Ads::onplayingcount},
      {"adsSwitch", &Ads::adsSwitch},
      {"admobAppID", &Ads::admobAppID},
      {"admobBanner", &Ads::admobBanner},
      {"admobStatic", &Ads::admobStatic},
      {"admobVideo", &Ads::admobVideo},
      {"admobRewarded", &Ads::admobRewarded},
      {"admobNative", &Ads::admobNative},
      {"unity_app_id", &Ads::unity_app_id},
      {"applovinAppID", &Ads::applovinAppID},
      {"ironSourceAppID", &Ads::ironSourceAppID},
      {"fbAppID", &Ads::fbAppID},
      {"fbBanner", &Ads::fbBanner},
      {"fbInterstitial", &Ads::fbInterstitial},
      {"fbRewarded", &Ads::fbRewarded},
      {"crossPromoArray", &Ads::crossPromoArray},
      {"crossPromoVideoAd", &Ads::crossPromoVideoAd},
      {"onBecomeActive", &Ads::onBecomeActive},
      {"onGameover", &Ads::onGameover},
      {"onHalfSummaryMenu", &Ads::onHalfSummaryMenu},
      {"onMainMenu", &Ads::onMainMenu},
      {"onPauseMenu", &Ads::onPauseMenu},
      {"onPlaying", &Ads::onPlaying},
      {"onRewarded", &Ads::onRewarded},
      {"onMoreGames", &Ads::onMoreGames},
  };
  return fields;
}

std::vector<qf::json::Problem> CheckAds(const Ads& record) {
  std::vector<qf::json::Problem> problems;
  const std::pair<const char*, const std::string*> integers[] = {
      {"adsSwitch", &record.adsSwitch},
      {"adAfterPlay", &record.adAfterPlay},
      {"TimetoDelayAdinSeconds", &record.TimetoDelayAdinSeconds},
      {"shouldbanneradshowinmatch", &record.shouldbanneradshowinmatch},
  };
  // An empty string is no integer either, so "" is a problem for these four keys, as are "1.5" and
  // "99999999999".
  for (auto [key, value] : integers)
    if (!AdVocabulary::ParseStrictInt(*value)) problems.push_back(qf::json::BadValue(key, *value, "a decimal integer"));
  if (!AdVocabulary::ParseMoreGamesChoice(record.onMoreGames))
    problems.push_back(qf::json::BadValue("onMoreGames", record.onMoreGames, "a decimal digit first"));
  return problems;
}

qf::json::Reading<Ads> ReadAds(std::string_view document) {
  qf::json::Reading<Ads> reading = qf::json::Read<Ads>(document);
  // The defaults of a fresh record pass CheckAds, so a value the mapper left at its default adds
  // no second problem here.
  for (qf::json::Problem& problem : CheckAds(reading.record)) reading.problems.push_back(std::move(problem));
  return reading;
}
