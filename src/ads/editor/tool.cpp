/*
 * Runs the ad tool's commands on a project's asset, on a saved document or on a script. RunAdsTool
 * takes off the project option, picks a command and returns its exit code. The asset commands open
 * a copy in memory, change or check it, and store it only as a last step, so a command that fails
 * earlier leaves the stored settings alone. Results go to the output stream and most complaints to
 * the error stream, both carried in Context. Mailing sends the document already saved, not the
 * current settings.
 */
#include "ads/editor/tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "ads/ad_vocabulary.h"
#include "ads/editor/asset_store.h"
#include "ads/editor/config_check.h"
#include "ads/editor/mailer.h"
#include "ads/editor/simulator.h"
#include "ads/editor/vesk_ads_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace fs = std::filesystem;

namespace {

// Exit codes: kUsage is for a command line that could not be understood, kFailed for a command
// that was understood but did not succeed.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;

constexpr const char* kUsageText = R"(usage: quorbek-ads [--project DIR] COMMAND [ARGUMENTS]

The asset Assets/_AdsData/_JSON/Resources/VeskAdsInventory.asset in the project folder (default:
the current folder) holds an editable copy of the ad configuration and the mail settings.

  --version             print the version and stop
  --help                print this text and stop
  load                  fill the editable settings from the asset's androidJsonfile
  show                  print the asset's settings
  set KEY=VALUE...      edit settings; arrays as JSON, crossPromoVideoAd=["url","package","file"]
  save                  write the settings as a document to the asset's androidPath
  mail [OPTIONS]        mail the saved document to recieverEmail
        --host HOST  --port N  --sender ADDRESS  --to ADDRESS  --ca-file FILE
        --password-file FILE   (else the password comes from QUORBEK_ADS_SMTP_PASSWORD)
  validate FILE         explain every problem in a configuration document
  simulate FILE SCRIPT  what the dispatcher would show for a script of requests
)";

// Holds references to the streams, so it must not outlive them. Fail returns kFailed, which lets a
// command report and leave in one statement.
struct Context {
  fs::path project;
  std::ostream& out;
  std::ostream& err;
  int Fail(const std::string& message) const {
    err << "quorbek-ads: " << message << "\n";
    return kFailed;
  }
};

// JSON text, with bytes that are not UTF-8 shown as U+FFFD.
template <class T>
std::string Quoted(const T& value) {
  // Without the replace handler, dump throws on a string that is not valid UTF-8. An indent of -1
  // keeps the text on one line.
  return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Print(const std::vector<Finding>& findings, std::ostream& to) {
  for (const Finding& finding : findings) to << finding.Describe() << "\n";
}

// Reports its own failure, so callers only return kFailed and add no second message.
bool StoreAsset(const Context& c, const VeskAdsManager& asset) {
  std::string error;
  if (AssetStore::Store(c.project, asset, error)) return true;
  c.Fail("the asset is unchanged: " + error);
  return false;
}

// The project's asset; one that did not exist yet is created at once (with its folders, where
// the saved document goes too), unless the command only looks.
std::optional<VeskAdsManager> OpenAsset(const Context& c, bool onlyLooking = false) {
  if (!fs::is_directory(c.project)) {
    c.Fail("no project folder " + c.project.string());
    return std::nullopt;
  }
  // Set by AssetStore::Open when there was no asset yet. In that case a first copy is stored here,
  // except for show, which must not write to the project.
  bool created = false;
  std::string error;
  auto asset = AssetStore::Open(c.project, created, error);
  // Failures are already reported when nullopt comes back, so callers just return.
  if (!asset) c.Fail(error);
  if (asset && created && !onlyLooking && !StoreAsset(c, *asset)) return std::nullopt;
  return asset;
}

// ---- load, show ------------------------------------------------------------------------------

// The counts and the more-games choice show as the game reads them; say where that differs.
void NoteNormalised(const VeskAdsManager& asset, std::ostream& to) {
  // Covers only the fields held as one string; array fields are skipped. The variant holds a
  // pointer to member and get_if returns a pointer to that, hence the double star when it is
  // applied to a record.
  for (const qf::json::Field<Ads>& field : Ads::JsonFields())
    if (auto* member = std::get_if<std::string Ads::*>(&field.member))
      if (asset.editable.**member != asset.adsObject.**member)
        to << "note: " << field.key << " " << Quoted(asset.adsObject.**member) << " shows as "
           << Quoted(asset.editable.**member) << "\n";
}

// Reads the document named by androidJsonfile into the settings. The asset is stored only if the
// document was read without problems.
int Load(const Context& c) {
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  std::string error;
  auto file = AssetStore::InProject(c.project, asset->androidJsonfile, error);
  // One error string serves both steps: a refused path skips the reading, and its reason is what
  // gets printed.
  auto text = file ? AssetStore::ReadText(*file, error) : std::nullopt;
  if (!text) return c.Fail("androidJsonfile: " + error + "; the settings are unchanged");
  const std::vector<qf::json::Problem> problems = asset->loadValues(*text);
  for (const qf::json::Problem& problem : problems)
    c.err << "error: " << asset->androidJsonfile << ": " << problem.message << "\n";
  if (!problems.empty()) return c.Fail("not loaded; the settings are unchanged");
  NoteNormalised(*asset, c.err);
  // Findings are only printed here, errors included, and do not stop the load. A faulty document
  // can thus be loaded and then repaired with set, while set and save do refuse errors.
  Print(CheckRecord(asset->adsObject), c.err);
  if (!StoreAsset(c, *asset)) return kFailed;
  c.out << "loaded " << asset->androidJsonfile << "\n";
  return kDone;
}

// Each field holds a pointer into the asset, to a string or to a list of strings; both print as
// JSON.
std::string FieldText(const AssetField& field) {
  return std::visit([](auto* value) { return Quoted(*value); }, field.value);
}

int Show(const Context& c) {
  auto asset = OpenAsset(c, /*onlyLooking=*/true);
  if (!asset) return kFailed;
  for (const AssetField& field : FieldsOf(*asset)) c.out << field.name << " = " << FieldText(field) << "\n";
  // Tells where the password comes from without printing it: the file if one is named, otherwise
  // whether the environment variable exists.
  if (!asset->smtpPasswordFile.empty())
    c.out << "password: read from " << asset->smtpPasswordFile << "\n";
  else
    c.out << "password: " << kPasswordVariable << (std::getenv(kPasswordVariable) ? " is set" : " is not set") << "\n";
  return kDone;
}

// ---- set -------------------------------------------------------------------------------------

// Settings that are not the editable copies: each has its own rule.
std::optional<std::string> CheckSetting(const Context& c, const std::string& name, const std::string& value) {
  // Returns the reason for refusing a value, or nullopt if it may be set. The rules for single
  // names come first, and the control character test at the end applies to the names that got past
  // them.
  std::string error;
  if (name == "androidJsonfile" || name == "iosJsonfile" || name == "androidPath") {
    if (!AssetStore::InProject(c.project, value, error)) return error;
  } else if (name == "smtpPort") {
    // ParseStrictInt yields nothing for text that is not a number, and the range is tested
    // separately, so "0" and "70000" are refused as well.
    auto port = AdVocabulary::ParseStrictInt(value);
    if (!port || *port < 1 || *port > 65535) return "a port is a number from 1 to 65535";
  } else if (name == "smtpHost") {
    if (!IsHostName(value)) return "not a host name";
  } else if (name == "senderEmail" || name == "recieverEmail") {
    if (!IsMailAddress(value)) return "not a mail address";
  } else if (name == "json" || name == "veskAdVersion") {
    return "written by the tool itself";
  }
  // The unsigned type matters: as a signed char, the bytes of UTF-8 letters such as "é" would be
  // negative and pass for control characters.
  for (unsigned char ch : value)
    if (ch < 0x20) return "line breaks and other control characters are not allowed here";
  return std::nullopt;
}

// All or nothing: assignments are applied to the copy in memory, and one bad item returns before
// anything is stored. If a key is given twice, the later value wins.
int Set(const Context& c, const std::vector<std::string>& assignments) {
  if (assignments.empty()) {
    c.err << kUsageText;
    return kUsage;
  }
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  // These entries point into *asset, so writing through them changes the asset itself. It must
  // stay in place while they are in use.
  std::vector<AssetField> fields = FieldsOf(*asset);
  std::vector<std::string> editedKeys;  // document keys, for the findings that concern them
  for (const std::string& assignment : assignments) {
    // Splits at the first "=", so a value may contain more: "emailSubject=a=b" sets emailSubject
    // to "a=b". An empty value is allowed by the split, an empty key is not.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) return c.Fail("\"" + assignment + "\" is not KEY=VALUE");
    std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    // The document's key is adsSwitch but the field is called adSwitch. Both are accepted here,
    // and the name is turned back below because findings use the document's key.
    if (name == "adsSwitch") name = "adSwitch";
    auto field = std::find_if(fields.begin(), fields.end(), [&](const AssetField& f) { return f.name == name; });
    if (field == fields.end()) {
      // Leaving off the first letter matches both "Password" and "password".
      if (name.find("assword") != std::string::npos)
        return c.Fail(std::string("the password is never stored: set ") + kPasswordVariable + " or smtpPasswordFile");
      return c.Fail("no setting \"" + name + "\" (see: quorbek-ads show)");
    }
    // Only settings outside the ad configuration are checked one at a time. The editable ones are
    // checked together after the loop, by CheckRecord.
    if (!field->editable)
      if (auto problem = CheckSetting(c, name, value)) return c.Fail(name + ": " + *problem);
    if (auto* text = std::get_if<std::string*>(&field->value)) {
      **text = value;
    } else {
      // With exceptions off, bad JSON gives a discarded value, which is not an array and so
      // reaches the message below. An empty array passes all_of, so KEY=[] clears a list.
      auto array = nlohmann::json::parse(value, nullptr, false);
      const bool strings =
          array.is_array() && std::all_of(array.begin(), array.end(), [](auto& v) { return v.is_string(); });
      if (!strings) return c.Fail(name + ": give a JSON array of strings, e.g. [\"a\",\"b\"]");
      *std::get<std::vector<std::string>*>(field->value) = array.get<std::vector<std::string>>();
    }
    if (field->editable) editedKeys.push_back(name == "adSwitch" ? "adsSwitch" : name);
  }
  std::vector<Finding> findings;
  // Keeps only findings for keys set in this call. An old error in another key therefore does not
  // block the edit, and several errors can be repaired one by one; save checks the whole record.
  for (Finding& finding : CheckRecord(asset->editable))
    if (std::find(editedKeys.begin(), editedKeys.end(), finding.key) != editedKeys.end()) findings.push_back(finding);
  Print(findings, c.err);
  if (HasErrors(findings)) return c.Fail("nothing was set: the game could not apply these values");
  if (!StoreAsset(c, *asset)) return kFailed;
  // Printed after the asset has been stored, so "set" lines mean the values were kept.
  for (const std::string& assignment : assignments) c.out << "set " << assignment << "\n";
  return kDone;
}

// ---- save, mail ------------------------------------------------------------------------------

int Save(const Context& c) {
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  // Every key counts here, unlike in set: a single error anywhere stops the document from being
  // written. Warnings are printed and let through.
  std::vector<Finding> findings = CheckRecord(asset->editable);
  Print(findings, c.err);
  if (HasErrors(findings)) return c.Fail("not saved: the game could not apply this document");
  const std::string document = asset->saveValues();
  std::string error;
  // The document is written before the asset is stored, so a failed write returns with both files
  // as they were.
  auto file = AssetStore::InProject(c.project, asset->androidPath, error);
  if (!file || !AssetStore::WriteAtomically(*file, document, error))
    return c.Fail("not saved: " + error + "; " + asset->androidPath + " is unchanged");
  if (!StoreAsset(c, *asset)) return kFailed;
  c.out << "saved " << asset->androidPath << "\n";
  return kDone;
}

// Only options actually typed are present, which lets the mail command fall back to the asset for
// the others.
struct MailOptions {
  std::map<std::string, std::string> given;  // option name without "--" -> value
};

std::optional<MailOptions> ParseMailOptions(const std::vector<std::string>& arguments, std::string& error) {
  static const char* known[] = {"host", "port", "sender", "to", "password-file", "ca-file"};
  MailOptions options;
  // Arguments are taken in pairs, and the word after an option is its value whatever it looks
  // like. A repeated option keeps the last value.
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    // A word without "--" becomes an empty name, which is not in the table and is reported as
    // unknown.
    const std::string name = option.starts_with("--") ? option.substr(2) : "";
    if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
      error = "unknown mail option \"" + option + "\"";
      return std::nullopt;
    }
    // A lone "--to" has index 0 and size 1, so it is reported as needing a value.
    if (i + 1 >= arguments.size()) {
      error = option + " needs a value";
      return std::nullopt;
    }
    options.given[name] = arguments[i + 1];
  }
  return options;
}

// Options are parsed before the asset is opened, so a mistyped one neither reads nor creates
// anything. The settings, the document and then the password are settled before a connection is
// attempted.
int MailCommand(const Context& c, const std::vector<std::string>& arguments) {
  std::string error;
  auto options = ParseMailOptions(arguments, error);
  if (!options) {
    c.err << "quorbek-ads: " << error << "\n" << kUsageText;
    return kUsage;
  }
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  // An option overrides the asset for this one mail and is not written back. An option given as an
  // empty string still counts as given.
  auto option = [&](const char* name, const std::string& fallback) {
    auto it = options->given.find(name);
    return it == options->given.end() ? fallback : it->second;
  };
  MailSettings settings;
  settings.host = option("host", asset->smtpHost);
  auto port = AdVocabulary::ParseStrictInt(option("port", asset->smtpPort));
  if (!port) return c.Fail("the SMTP port \"" + option("port", asset->smtpPort) + "\" is not a number");
  settings.port = *port;
  settings.sender = option("sender", asset->senderEmail);
  settings.recipient = option("to", asset->recieverEmail);
  settings.caFile = option("ca-file", "");

  // Reads the file that save wrote. Edits made since then are not in the mail until save is run
  // again.
  auto file = AssetStore::InProject(c.project, asset->androidPath, error);
  auto document = file ? AssetStore::ReadText(*file, error) : std::nullopt;
  if (!document) return c.Fail("nothing to mail: " + error + " (save first)");
  Mail mail{asset->emailSubject + " [" + asset->gameBitbubketId + "]",
            "Please find the attach json file for my game: " + qf::Application::productName(),
            file->filename().string(), *document};
  // Comes before the password is looked up, so wrong settings are reported even if no password is
  // available.
  if (auto problem = CheckMailSettings(settings, mail)) return c.Fail(*problem);

  // A password file named in the asset is found from the project folder.
  std::string passwordFile = option("password-file", "");
  // A path typed as an option is used as it stands, relative to the current folder, and takes
  // precedence. With project "game", the asset's "pw.txt" becomes "game/pw.txt", while an absolute
  // path is left alone.
  if (passwordFile.empty() && !asset->smtpPasswordFile.empty())
    passwordFile = fs::path(asset->smtpPasswordFile).is_absolute() ? asset->smtpPasswordFile
                                                                   : (c.project / asset->smtpPasswordFile).string();
  auto password = FindPassword(passwordFile, error);
  if (!password) return c.Fail(error);
  const MailResult result = SendMail(settings, *password, mail);
  if (!result.accepted) return c.Fail(result.error);
  c.out << "mailed " << asset->androidPath << " to " << settings.recipient << "\n";
  return kDone;
}

// ---- validate, simulate ----------------------------------------------------------------------

std::optional<std::string> ReadInput(const Context& c, const std::string& path) {
  // Paths given on the command line are used as typed, not looked up within the project. A failure
  // is reported here, so callers only return.
  std::string error;
  auto text = AssetStore::ReadText(path, error);
  if (!text) c.Fail(error);
  return text;
}

// Findings are this command's result, so they go to the output stream. Warnings alone still give
// kDone; one error gives kFailed, which a build script can test.
int Validate(const Context& c, const std::string& path) {
  auto text = ReadInput(c, path);
  if (!text) return kFailed;
  const std::vector<Finding> findings = CheckDocument(*text);
  Print(findings, c.out);
  // One error among three findings prints "1 error(s), 2 warning(s)".
  const auto errors = std::count_if(findings.begin(), findings.end(),
                                    [](const Finding& f) { return f.severity == Finding::Severity::Error; });
  if (findings.empty())
    c.out << "no problems\n";
  else
    c.out << errors << " error(s), " << findings.size() - std::size_t(errors) << " warning(s)\n";
  return errors ? kFailed : kDone;
}

// The game's data folder for a simulated run: analytics lines go there, and nothing of the
// maker's own game data is touched.
class ScratchDataFolder {
 public:
  ScratchDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "quorbek-ads-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer.
    // On failure path_ stays empty, and ok() has to be checked before the run.
    if (mkdtemp(pattern.data())) path_ = pattern;
    qf::Application::SetPersistentDataPath(path_.string());
  }
  ~ScratchDataFolder() {
    // The error_code overload keeps remove_all from throwing out of the destructor. A folder that
    // cannot be deleted is left behind silently.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

int Simulate(const Context& c, const std::string& documentPath, const std::string& scriptPath) {
  auto document = ReadInput(c, documentPath);
  // The script is read only if the document was, so a missing document yields one message, not
  // two.
  auto script = document ? ReadInput(c, scriptPath) : std::nullopt;
  if (!script) return kFailed;
  std::vector<Finding> findings = CheckDocument(*document);
  // Only errors stop the run, and only they are printed. Warnings are left to validate, since the
  // game applies such a document.
  if (HasErrors(findings)) {
    for (const Finding& finding : findings)
      if (finding.severity == Finding::Severity::Error) c.err << finding.Describe() << "\n";
    return c.Fail(documentPath + " cannot be applied, so there is nothing to simulate");
  }
  std::string error;
  // The script is parsed before the folder is made, so a typing mistake in it leaves nothing to
  // clean up.
  auto steps = ParseSimulationScript(*script, error);
  if (!steps) return c.Fail(scriptPath + ": " + error);
  // Must be declared before the run and live until the function returns, as the folder is deleted
  // with it.
  ScratchDataFolder data;
  if (!data.ok()) return c.Fail("cannot make a temporary data folder");
  qf::Log::SetEcho(false);  // the dispatcher's log is read and explained instead
  RunSimulation(ReadAds(*document).record, *steps, c.out);
  return kDone;
}

}  // namespace

int RunAdsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // A copy, because the project option is cut from the front and the caller's list is const.
  std::vector<std::string> args = arguments;
  fs::path project = ".";
  // Recognised only as the first argument and with a folder after it. A lone "--project" stays in
  // the list and ends as a command that cannot be understood.
  if (args.size() >= 2 && args[0] == "--project") {
    project = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "quorbek-ads " << qf::Application::version() << "\n";
    return kDone;
  }
  // Asking for help is a success and prints to the output stream; giving no command prints the
  // same text to the error stream and returns kUsage.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsageText;
    return args.empty() ? kUsage : kDone;
  }
  const Context c{project, out, err};
  const std::string command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // The number of arguments is part of each match, so "load x" fits no line and falls through to
  // the message below with 1 argument. The set and mail commands take any number and check it
  // themselves.
  if (command == "load" && rest.empty()) return Load(c);
  if (command == "show" && rest.empty()) return Show(c);
  if (command == "set") return Set(c, rest);
  if (command == "save" && rest.empty()) return Save(c);
  if (command == "mail") return MailCommand(c, rest);
  if (command == "validate" && rest.size() == 1) return Validate(c, rest[0]);
  if (command == "simulate" && rest.size() == 2) return Simulate(c, rest[0], rest[1]);
  err << "quorbek-ads: cannot understand \"" << command << "\" with " << rest.size() << " argument(s)\n" << kUsageText;
  return kUsage;
}
