#pragma once
// The makers' ad-settings asset: an editable copy of every setting of the ad configuration
// document, filled from the shipped Android document, written back out as a document laid out
// for people, and mailed to whoever keeps the server's copy. Only the makers' tool uses it;
// the running game never does.
#include <string>
#include <variant>
#include <vector>

#include "adconfig/ads.h"
#include "engine/json/mapper.h"

class VeskAdsManager {
 public:
  // Paths inside the maker's project folder.
  static inline std::string AdsAssetFile = "Assets/_AdsData/_JSON/Resources/VeskAdsInventory.asset";
  static constexpr const char* AdAssetFileResourceDirectory = "Assets/_AdsData/_JSON/Resources";
  static constexpr const char* AsAssetSeetingDirectory = "Assets/_AdsData/_JSON";

  Ads adsObject;  // the record being loaded or saved
  std::string androidJsonfile = "assets/config/androidJson.json";
  std::string iosJsonfile = "assets/config/iosJson.json";  // kept for the makers, never read
  std::string json;                                        // the last document text produced by saving
  std::string androidPath = "Assets/_AdsData/_JSON/TEST_ANDROID_JSON.json";
  // The editable copies, one per document key. The asset file names the copy of adsSwitch
  // "adSwitch"; every other copy goes by its key.
  Ads editable = EditableDefaults();
  std::string veskAdVersion = "12 May 2020";
  std::string recieverEmail = "ads-config@quorbek.games";
  std::string emailSubject = "Ads Json";
  std::string gameBitbubketId = "f_vesk_ads";
  // Mail settings. The password is never kept here: it comes from the environment or from a
  // file that only its owner can read (see mailer.h).
  std::string smtpHost;
  std::string smtpPort = "587";
  std::string senderEmail;  // also the login name
  std::string smtpPasswordFile;

  // Reads `document` into a fresh record and copies it into the editable fields. A document
  // that is not a JSON object, or holds a value of the wrong kind, fails the load: its problems
  // come back and nothing changes.
  std::vector<qf::json::Problem> loadValues(const std::string& document);
  void AssignAdsKeys();
  void AssignAdsKeysToJson();
  // Copies the editable fields into the record, keeps its compact JSON in `json`, logs it and
  // answers the text laid out for people, which saving writes to androidPath.
  std::string saveValues();

  static Ads EditableDefaults();
};

// One field as the asset file and the tool's commands name it.
struct AssetField {
  std::string name;
  std::variant<std::string*, std::vector<std::string>*> value;
  bool editable;  // one of the editable copies of a document key
};
// Every field the asset file holds, in the file's order: the documents, the editable copies,
// the mail.
std::vector<AssetField> FieldsOf(VeskAdsManager& asset);

// Two line breaks after every "," and "{" between tokens and before every "}", so the document
// reads one setting a paragraph. Text inside string values is left alone.
std::string LayOutForPeople(const std::string& compactJson);
