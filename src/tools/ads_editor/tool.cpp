/*
 * The command line of the ad configuration tool. RunAdsTool strips --project, answers help and
 * version requests, and passes the rest to RunCommand, which picks one function per command. Those
 * functions share a Context with the project folder and the streams, and return the exit status.
 * Commands on the asset open it into memory, change the copy and store it only after their checks
 * have passed, so a refused command leaves the stored settings as they were. Results go to `out`;
 * notes and failures go to `err`, as do findings except those of validate, whose findings are its
 * result.
 */
#include "tools/ads_editor/tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <iterator>
#include <optional>
#include <set>

#include "adconfig/ad_vocabulary.h"
#include "adconfig/ad_constants.h"
#include "ads/ad_network_state.h"
#include "tools/ads_editor/asset_store.h"
#include "tools/ads_editor/config_schema.h"
#include "adconfig/config_check.h"
#include "tools/ads_editor/mailer.h"
#include "tools/ads_editor/simulator.h"
#include "tools/ads_editor/vesk_ads_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace fs = std::filesystem;

namespace {

// Scripts can tell bad input or failed work (1) from a wrong command line (2), so Usage and Fail
// must not be swapped.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// One command's help: its synopsis and what it does.
struct CommandHelp {
  const char* name;
  const char* text;
};

// Feeds the help texts and tells known commands from unknown ones; the dispatch itself is in
// RunCommand. A row without a branch there would be answered with "takes no argument", and a
// branch without a row would be missing from the help.
constexpr CommandHelp kCommands[] = {
    {"load", R"(  load                  fill the editable settings from the asset's androidJsonfile; a document
                        that cannot be read or applied changes nothing and creates nothing
)"},
    {"show", R"(  show                  print the asset's settings (the defaults of a new asset when there is none)
)"},
    {"set", R"(  set KEY=VALUE...      edit settings; arrays as JSON, crossPromoVideoAd=["url","package","file"]
)"},
    {"save", R"(  save                  write the settings as a document to the asset's androidPath
)"},
    {"mail", R"(  mail [OPTIONS]        mail the saved document to recieverEmail
        --host HOST  --port N  --sender ADDRESS  --to ADDRESS  --ca-file FILE
        --password-file FILE   (else the password comes from QUORBEK_ADS_SMTP_PASSWORD)
)"},
    {"validate", R"(  validate [OPTIONS] FILE...   check configuration documents ("-" reads standard input)
        --format text|json     text: FILE:LINE:COLUMN: SEVERITY: MESSAGE, one line a finding,
                               then a count; json: one object a line with file, line, column,
                               key, severity, message, consequence, default
        --quiet                print errors only
        --max-warnings N       exit 1 when there are more than N warnings
        --missing              also what the defaults of the keys left out would do
)"},
    {"schema", R"(  schema                print the JSON Schema of a configuration document
)"},
    {"simulate", R"(  simulate [--format text|json] FILE SCRIPT
                        what the dispatcher would do for a script of requests; json prints
                        its decision records as decisions.jsonl holds them
        Script, one command a line, "#" starts a comment:
          request PLACEMENT    ask for an ad at PLACEMENT (a name or its number)
          pause | resume       the app goes to the background / comes back
          wait SECONDS         time passes, in frames of 1/60 s
          fill AD | nofill AD  from now on loads of AD fill / find no fill
        Every ad starts with no fill and a load takes 0.5 s. Example:
          fill admob-static
          wait 1
          request OnGameOver
)"},
};

std::string PlacementNames() {
  // Built from the table that the simulator's script parser also searches, so the help lists the
  // names it accepts.
  std::string out;
  for (const AdConstants::Placement& p : AdConstants::Placements())
    out += std::string(out.empty() ? "" : ", ") + p.name + " (" + std::to_string(int(p.state)) + ")";
  return out;
}

std::string AdNames() {
  std::string out;
  // The same table that gives simulated ads their first outcome, so codes outside it do not appear
  // here.
  for (const NetworkAd& ad : NetworkAds())
    out += std::string(out.empty() ? "" : ", ") + ad.name + " (" + std::to_string(ad.code) + ")";
  return out;
}

std::string UsageText() {
  std::string text = R"(usage: quorbek-ads [--project DIR] COMMAND [ARGUMENTS]
       quorbek-ads --help | --version | help [COMMAND] | COMMAND --help

The asset Assets/_AdsData/_JSON/Resources/VeskAdsInventory.asset in the project folder (default:
the current folder) holds an editable copy of the ad configuration and the mail settings.

)";
  for (const CommandHelp& command : kCommands) text += command.text;
  text += "\nPlacements: " + PlacementNames() + "\nAds: " + AdNames() + R"(
Exit status: 0 done; 1 the input or the work failed (validate: an error, or more warnings than
--max-warnings); 2 the command line is wrong.
)";
  return text;
}

const CommandHelp* FindCommand(const std::string& name) {
  // The result points into the static table, so it stays valid; an unknown name, the empty one
  // included, gives null.
  for (const CommandHelp& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

// Prints the problem first and then the full help, and returns the status so that callers can end
// with `return Usage(...)`.
int Usage(std::ostream& err, const std::string& problem) {
  err << "quorbek-ads: " << problem << "\n" << UsageText();
  return kUsage;
}

// Holds references, so the caller's streams must outlive it. A const Context can still write,
// since only the references are const, not the streams.
struct Context {
  fs::path project;
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  // Returns the failure status, which lets a command report and leave in one statement.
  int Fail(const std::string& message) const {
    err << "quorbek-ads: " << message << "\n";
    return kFailed;
  }
};

// JSON text, with bytes that are not UTF-8 shown as U+FFFD.
template <class T>
std::string Quoted(const T& value) {
  // The default error handler would throw on bytes that are not UTF-8, and such bytes may come
  // from a user's file. The indent of -1 keeps the value on one line.
  return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Findings for people, each consequence said the first time only: many findings share one.
class FindingPrinter {
 public:
  explicit FindingPrinter(std::ostream& to) : to_(to) {}
  void Print(const Finding& finding, const std::string& place = "") {
    to_ << place << Finding::SeverityName(finding.severity) << ": " << finding.message;
    // insert() reports true in `second` only when the text was new to the set, so a repeated
    // consequence is left out while its message still prints.
    if (said_.insert(finding.consequence).second) to_ << ": " << finding.consequence;
    to_ << "\n";
  }
  void Print(const std::vector<Finding>& findings) {
    for (const Finding& finding : findings) Print(finding);
  }

 private:
  std::ostream& to_;
  std::set<std::string> said_;
};

// Uses a fresh printer, so what an earlier call has said does not shorten this one.
void Print(const std::vector<Finding>& findings, std::ostream& to) { FindingPrinter(to).Print(findings); }

std::size_t CountOf(const std::vector<Finding>& findings, Finding::Severity severity) {
  return std::size_t(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.severity == severity; }));
}

// The reason is already printed when this returns false, so callers just return the status.
bool StoreAsset(const Context& c, const VeskAdsManager& asset) {
  std::string error;
  if (AssetStore::Store(c.project, asset, error)) return true;
  c.Fail("the asset is unchanged: " + error);
  return false;
}

// The project's asset, or a fresh one when there is none yet (`created`). Nothing is written
// here: each command that changes the asset stores it once its work has succeeded.
std::optional<VeskAdsManager> OpenAsset(const Context& c, bool* created = nullptr) {
  // A mistyped --project ends here, before it could pass for a project that has no asset yet.
  if (!fs::is_directory(c.project)) {
    c.Fail("no project folder " + c.project.string());
    return std::nullopt;
  }
  bool fresh = false;
  std::string error;
  auto asset = AssetStore::Open(c.project, fresh, error);
  if (!asset) c.Fail(error);
  // Set even when opening failed; callers look at the returned asset first.
  if (created) *created = fresh;
  return asset;
}

// "FILE:LINE:COLUMN: ", as compilers begin theirs, so editors can jump to the key.
std::string PlaceOf(const std::string& file, const Finding& finding) {
  // Needs findings that come from a document's text. Those from CheckRecord are printed without a
  // place, as a record has no lines.
  return file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": ";
}

// ---- load, show ------------------------------------------------------------------------------

// The counts and the more-games choice show as the game reads them; say where that differs.
void NoteNormalised(const VeskAdsManager& asset, std::ostream& to) {
  // Compares the string fields only. `member` points to a pointer to member, hence the two stars:
  // one gets the member pointer, the other belongs to the `.*` operator.
  for (const qf::json::Field<Ads>& field : Ads::JsonFields())
    if (auto* member = std::get_if<std::string Ads::*>(&field.member))
      if (asset.editable.**member != asset.adsObject.**member)
        to << "note: " << field.key << " " << Quoted(asset.adsObject.**member) << " shows as "
           << Quoted(asset.editable.**member) << "\n";
}

// Works on the copy in memory and stores it as the last step, so each failure on the way leaves
// the asset file alone.
int Load(const Context& c) {
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  std::string error;
  auto file = AssetStore::InProject(c.project, asset->androidJsonfile, error);
  // Reading is skipped when the path was refused, so `error` holds the reason of whichever step
  // failed first.
  auto text = file ? AssetStore::ReadText(*file, error) : std::nullopt;
  if (!text) return c.Fail("androidJsonfile: " + error + "; the settings are unchanged");
  const std::vector<qf::json::Problem> problems = asset->loadValues(*text);
  for (const qf::json::Problem& problem : problems)
    c.err << "error: " << asset->androidJsonfile << ": " << problem.message << "\n";
  // All problems are listed before giving up, so a maker can mend them in one go.
  if (!problems.empty()) return c.Fail("not loaded; the settings are unchanged");
  NoteNormalised(*asset, c.err);
  FindingPrinter printer(c.err);
  // Findings at this point do not stop the load; they are shown with the place in the document
  // they concern.
  for (const Finding& finding : CheckDocument(*text)) printer.Print(finding, PlaceOf(asset->androidJsonfile, finding));
  if (!StoreAsset(c, *asset)) return kFailed;
  c.out << "loaded " << asset->androidJsonfile << "\n";
  return kDone;
}

std::string FieldText(const AssetField& field) {
  // The variant holds pointers into the asset, to a string or to an array. Both print as JSON, so
  // an array shows in the form that `set` takes.
  return std::visit([](auto* value) { return Quoted(*value); }, field.value);
}

int Show(const Context& c) {
  bool created = false;
  auto asset = OpenAsset(c, &created);
  if (!asset) return kFailed;
  // This command stores nothing, so a fresh asset exists in memory only and the note says so.
  if (created)
    c.err << "note: there is no asset " << VeskAdsManager::AdsAssetFile
          << " yet: these are the settings a new one would start with\n";
  for (const AssetField& field : FieldsOf(*asset)) c.out << field.name << " = " << FieldText(field) << "\n";
  // Names where the password would come from, not the password itself.
  if (!asset->smtpPasswordFile.empty())
    c.out << "password: read from " << asset->smtpPasswordFile << "\n";
  else
    c.out << "password: " << kPasswordVariable << (std::getenv(kPasswordVariable) ? " is set" : " is not set") << "\n";
  return kDone;
}

// ---- set -------------------------------------------------------------------------------------

// Settings that are not the editable copies: each has its own rule.
std::optional<std::string> CheckSetting(const Context& c, const std::string& name, const std::string& value) {
  // A returned text is the reason for refusal; nullopt means that the value may be set.
  std::string error;
  if (name == "androidJsonfile" || name == "iosJsonfile" || name == "androidPath") {
    // Only the location is checked, not that the file exists, so a path can be set before its file
    // is made. The commands that use the path resolve it again.
    if (!AssetStore::InProject(c.project, value, error)) return error;
  } else if (name == "smtpPort") {
    auto port = AdVocabulary::ParseStrictInt(value);
    // Kept as text in the asset but checked as a number: 0 and 65536 are refused, as is text that
    // is no integer.
    if (!port || *port < 1 || *port > 65535) return "a port is a number from 1 to 65535";
  } else if (name == "smtpHost") {
    if (!IsHostName(value)) return "not a host name";
  } else if (name == "senderEmail" || name == "recieverEmail") {
    if (!IsMailAddress(value)) return "not a mail address";
  } else if (name == "json" || name == "veskAdVersion") {
    return "written by the tool itself";
  }
  // Reached by each name whose own rule has passed and by those without one, such as the mail
  // subject. The unsigned type lets UTF-8 bytes through.
  for (unsigned char ch : value)
    if (ch < 0x20) return "line breaks and other control characters are not allowed here";
  return std::nullopt;
}

// All or nothing: the assignments change the copy in memory one after another, and the first bad
// one returns before anything is stored.
int Set(const Context& c, const std::vector<std::string>& assignments) {
  if (assignments.empty()) return Usage(c.err, "set needs at least one KEY=VALUE");
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  // The fields point into *asset, so writing through them edits the asset. It must not be replaced
  // while they are in use.
  std::vector<AssetField> fields = FieldsOf(*asset);
  std::vector<std::string> editedKeys;  // document keys, for the findings that concern them
  for (const std::string& assignment : assignments) {
    // Splits at the first "=", so a value may hold more of them: "appLink=a=b" sets appLink to
    // "a=b". An empty value is allowed, an empty name is not.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) return c.Fail("\"" + assignment + "\" is not KEY=VALUE");
    std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    // The document calls this key adsSwitch and the asset calls it adSwitch. Both are accepted
    // here, and the document's spelling is put back below, where findings are matched by key.
    if (name == "adsSwitch") name = "adSwitch";
    auto field = std::find_if(fields.begin(), fields.end(), [&](const AssetField& f) { return f.name == name; });
    if (field == fields.end()) {
      // Leaving out the first letter matches "password" and "Password" alike. Only unknown names
      // get here, so smtpPasswordFile can still be set.
      if (name.find("assword") != std::string::npos)
        return c.Fail(std::string("the password is never stored: set ") + kPasswordVariable + " or smtpPasswordFile");
      return c.Fail("no setting \"" + name + "\" (see: quorbek-ads show)");
    }
    // Editable fields follow the game's own rules, checked together by CheckRecord once all
    // assignments are in.
    if (!field->editable)
      if (auto problem = CheckSetting(c, name, value)) return c.Fail(name + ": " + *problem);
    if (auto* text = std::get_if<std::string*>(&field->value)) {
      **text = value;
    } else {
      // With exceptions off, broken JSON gives a discarded value, which is not an array and so
      // fails the test below. [1,"a"] fails on its number; [] passes here.
      auto array = nlohmann::json::parse(value, nullptr, false);
      const bool strings =
          array.is_array() && std::all_of(array.begin(), array.end(), [](auto& v) { return v.is_string(); });
      if (!strings) return c.Fail(name + ": give a JSON array of strings, e.g. [\"a\",\"b\"]");
      *std::get<std::vector<std::string>*>(field->value) = array.get<std::vector<std::string>>();
    }
    if (field->editable) editedKeys.push_back(name == "adSwitch" ? "adsSwitch" : name);
  }
  // Keeps the findings about keys named in this call, so an old problem in another setting neither
  // blocks the edit nor is repeated.
  std::vector<Finding> findings;
  for (Finding& finding : CheckRecord(asset->editable))
    if (std::find(editedKeys.begin(), editedKeys.end(), finding.key) != editedKeys.end()) findings.push_back(finding);
  Print(findings, c.err);
  // Warnings have been printed by now but do not stop the edit; errors do, and then none of the
  // assignments is kept.
  if (HasErrors(findings)) return c.Fail("nothing was set: the game could not apply these values");
  if (!StoreAsset(c, *asset)) return kFailed;
  // Echoed only once the asset is stored, so a "set" line means that the value is on disk.
  for (const std::string& assignment : assignments) c.out << "set " << assignment << "\n";
  return kDone;
}

// ---- save, mail ------------------------------------------------------------------------------

int Save(const Context& c) {
  bool created = false;
  auto asset = OpenAsset(c, &created);
  if (!asset) return kFailed;
  // The whole record is checked before anything is written, unlike in `set`, which looks at the
  // edited keys.
  std::vector<Finding> findings = CheckRecord(asset->editable);
  if (HasErrors(findings)) {
    // Only the errors are shown, since they are the reason for stopping; warnings are counted in
    // the success line instead.
    std::vector<Finding> errors;
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(errors),
                 [](const Finding& f) { return f.severity == Finding::Severity::Error; });
    Print(errors, c.err);
    return c.Fail("not saved: the game could not apply this document");
  }
  // A new asset comes into being with its folders, where the document is written too.
  if (created && !StoreAsset(c, *asset)) return kFailed;
  const std::string document = asset->saveValues();
  std::string error;
  // Both steps report through the same `error`: a refused path skips the write, and a failed write
  // fills it in its turn.
  auto file = AssetStore::InProject(c.project, asset->androidPath, error);
  if (!file || !AssetStore::WriteAtomically(*file, document, error))
    return c.Fail("not saved: " + error + "; " + asset->androidPath + " is unchanged");
  // The document is written first, so when that fails, whatever saveValues changed in the asset
  // does not reach the disk.
  if (!StoreAsset(c, *asset)) return kFailed;
  const std::size_t warnings = CountOf(findings, Finding::Severity::Warning);
  c.out << "saved " << asset->androidPath;
  if (warnings) c.out << " (" << warnings << " warning(s): quorbek-ads validate " << asset->androidPath << ")";
  c.out << "\n";
  return kDone;
}

struct MailOptions {
  std::map<std::string, std::string> given;  // option name without "--" -> value
};

std::optional<MailOptions> ParseMailOptions(const std::vector<std::string>& arguments, std::string& error) {
  static const char* known[] = {"host", "port", "sender", "to", "password-file", "ca-file"};
  MailOptions options;
  // Options come in pairs, so the index moves by two. The word after an option is its value even
  // when it starts with "--".
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    // A word without "--" becomes the empty name, which is not in the list, so it ends in the same
    // error as an unknown option.
    const std::string name = option.starts_with("--") ? option.substr(2) : "";
    if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
      error = "unknown mail option \"" + option + "\"";
      return std::nullopt;
    }
    if (i + 1 >= arguments.size()) {
      error = option + " needs a value";
      return std::nullopt;
    }
    // An option given twice keeps its last value.
    options.given[name] = arguments[i + 1];
  }
  return options;
}

// Sends the document file as it is on disk, so edits made with `set` after the last `save` are not
// in the mail.
int MailCommand(const Context& c, const std::vector<std::string>& arguments) {
  std::string error;
  auto options = ParseMailOptions(arguments, error);
  if (!options) return Usage(c.err, error);
  auto asset = OpenAsset(c);
  if (!asset) return kFailed;
  // Options win over the asset's values for this run only, since the asset is not stored. An
  // option given as empty text counts as given.
  auto option = [&](const char* name, const std::string& fallback) {
    auto it = options->given.find(name);
    return it == options->given.end() ? fallback : it->second;
  };
  MailSettings settings;
  settings.host = option("host", asset->smtpHost);
  // Settles only that the text is an integer; the range is left to CheckMailSettings.
  auto port = AdVocabulary::ParseStrictInt(option("port", asset->smtpPort));
  if (!port) return c.Fail("the SMTP port \"" + option("port", asset->smtpPort) + "\" is not a number");
  settings.port = *port;
  settings.sender = option("sender", asset->senderEmail);
  settings.recipient = option("to", asset->recieverEmail);
  settings.caFile = option("ca-file", "");

  auto file = AssetStore::InProject(c.project, asset->androidPath, error);
  auto document = file ? AssetStore::ReadText(*file, error) : std::nullopt;
  if (!document) return c.Fail("nothing to mail: " + error + " (save first)");
  // The attachment carries the bare file name, so the folders of the project do not show in the
  // mail. `file` holds a value here, as the document was read from it.
  Mail mail{asset->emailSubject + " [" + asset->gameBitbubketId + "]",
            "Please find the attach json file for my game: " + qf::Application::productName(),
            file->filename().string(), *document};
  // SendMail makes the same check, but doing it here reports bad settings before a password is
  // looked for.
  if (auto problem = CheckMailSettings(settings, mail)) return c.Fail(*problem);

  // A password file named in the asset is found from the project folder.
  std::string passwordFile = option("password-file", "");
  // The option comes first, then the asset's file, and with neither FindPassword turns to the
  // environment. A relative path in the option is taken from the current folder, not from the
  // project.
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
  std::string error;
  // Takes the path as given, without InProject: documents named on the command line may lie
  // outside the project.
  auto text = AssetStore::ReadText(path, error);
  if (!text) c.Fail(error);
  return text;
}

struct ValidateOptions {
  bool json = false, quiet = false, missing = false;
  // No value means no limit, which differs from 0, where a single warning fails the run.
  std::optional<std::size_t> maxWarnings;
  std::vector<std::string> files;
};

// "--format text|json" and the like; the rest are files.
std::optional<ValidateOptions> ParseValidateOptions(const std::vector<std::string>& arguments, std::string& error) {
  ValidateOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    // A format other than these two does not match and falls through to the "cannot understand"
    // branch.
    if (argument == "--format" && hasValue && (arguments[i + 1] == "text" || arguments[i + 1] == "json")) {
      options.json = arguments[++i] == "json";
    } else if (argument == "--max-warnings" && hasValue) {
      // The ++i steps over the value, so the loop does not take it for a file.
      auto n = AdVocabulary::ParseStrictInt(arguments[++i]);
      if (!n || *n < 0) {
        error = "--max-warnings takes a number from 0";
        return std::nullopt;
      }
      options.maxWarnings = std::size_t(*n);
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--missing") {
      options.missing = true;
    } else if (argument.starts_with("--")) {
      error = "validate cannot understand \"" + argument + "\"" + (hasValue ? "" : " (is its value missing?)");
      return std::nullopt;
    } else {
      // A lone "-" has one dash, so it passes the "--" test above and lands here as the name of
      // standard input.
      options.files.push_back(argument);
    }
  }
  if (options.files.empty()) error = "validate needs a FILE, or - for standard input";
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) error = "standard input (-) can be read once";
  // Relies on `error` coming in empty: text left from earlier would refuse a good command line.
  if (!error.empty()) return std::nullopt;
  return options;
}

nlohmann::ordered_json FindingJson(const std::string& file, const Finding& f) {
  return {{"file", file},       {"line", f.line},
          {"column", f.column}, {"key", f.key},
          {"severity", Finding::SeverityName(f.severity)}, {"message", f.message},
          {"consequence", f.consequence}, {"default", f.fromDefault}};
}

// Goes on after a file that cannot be read, so one run reports on the others too; the status still
// shows the failure.
int Validate(const Context& c, const std::vector<std::string>& arguments) {
  std::string error;
  auto options = ParseValidateOptions(arguments, error);
  if (!options) return Usage(c.err, error);
  std::size_t errors = 0, warnings = 0, unread = 0;
  // One printer for the whole run, so a consequence shared by several files is explained once.
  FindingPrinter printer(c.out);
  for (const std::string& file : options->files) {
    const std::string name = file == "-" ? "<stdin>" : file;
    std::optional<std::string> text;
    // The stream-buffer iterator takes the bytes as they are, blanks and line ends included, which
    // keeps the reported lines and columns right.
    if (file == "-") text = std::string(std::istreambuf_iterator<char>(c.in), {});
    else text = ReadInput(c, file);
    if (!text) {
      ++unread;
      continue;
    }
    for (const Finding& finding : CheckDocument(*text, options->missing)) {
      const bool isError = finding.severity == Finding::Severity::Error;
      (isError ? errors : warnings)++;
      // Comes after the counting, so --max-warnings still works on warnings that --quiet hides.
      if (options->quiet && !isError) continue;
      if (options->json) c.out << Quoted(FindingJson(name, finding)) << "\n";
      else printer.Print(finding, PlaceOf(name, finding));
    }
  }
  // Printed only when at least one file was read; otherwise "no problems" would be said about
  // documents nobody looked at.
  if (!options->json && !options->quiet && unread < options->files.size())
    c.out << (errors + warnings ? std::to_string(errors) + " error(s), " + std::to_string(warnings) + " warning(s)"
                                : std::string("no problems"))
          << "\n";
  // The limit itself is still allowed: with --max-warnings 3, three warnings pass and four fail.
  const bool tooManyWarnings = options->maxWarnings && warnings > *options->maxWarnings;
  if (tooManyWarnings && !options->json)
    c.err << "quorbek-ads: " << warnings << " warning(s), more than --max-warnings " << *options->maxWarnings << "\n";
  return errors || unread || tooManyWarnings ? kFailed : kDone;
}

int Schema(const Context& c) {
  c.out << ConfigSchema().dump(2) << "\n";
  return kDone;
}

// The game's data folder for a simulated run: analytics lines go there, and nothing of the
// maker's own game data is touched.
class ScratchDataFolder {
 public:
  ScratchDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "quorbek-ads-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. On failure
    // path_ stays empty, which ok() reports.
    if (mkdtemp(pattern.data())) path_ = pattern;
    qf::Application::SetPersistentDataPath(path_.string());
  }
  ~ScratchDataFolder() {
    // With an error code, failing to remove a file is not thrown as a filesystem error out of the
    // destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

int Simulate(const Context& c, std::vector<std::string> arguments) {
  SimulationOutput output = SimulationOutput::Text;
  // The format is recognised only as the first of exactly four arguments; another order or count
  // falls to the usage message below.
  if (arguments.size() == 4 && arguments[0] == "--format" && (arguments[1] == "text" || arguments[1] == "json")) {
    output = arguments[1] == "json" ? SimulationOutput::Records : SimulationOutput::Text;
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() != 2) return Usage(c.err, "simulate takes [--format text|json] FILE SCRIPT");
  const std::string& documentPath = arguments[0];
  const std::string& scriptPath = arguments[1];
  auto document = ReadInput(c, documentPath);
  // The script is not read when the document failed, so the one test below covers both, and only
  // one reason is printed.
  auto script = document ? ReadInput(c, scriptPath) : std::nullopt;
  if (!script) return kFailed;
  std::vector<Finding> findings = CheckDocument(*document);
  // Warnings neither stop the simulation nor are printed; `validate` shows them.
  if (HasErrors(findings)) {
    FindingPrinter printer(c.err);
    for (const Finding& finding : findings)
      if (finding.severity == Finding::Severity::Error) printer.Print(finding, PlaceOf(documentPath, finding));
    return c.Fail(documentPath + " cannot be applied, so there is nothing to simulate");
  }
  std::string error;
  auto steps = ParseSimulationScript(*script, error);
  if (!steps) return c.Fail(scriptPath + ": " + error);
  // Made only after both inputs have proved usable, and declared before the run so that the folder
  // outlives the simulation and is removed on return.
  ScratchDataFolder data;
  if (!data.ok()) return c.Fail("cannot make a temporary data folder");
  RunSimulation(ReadAds(*document).record, *steps, c.out, output);
  return kDone;
}

// The commands, each with what it accepts.
int RunCommand(const Context& c, const std::string& command, const std::vector<std::string>& rest) {
  // A command that takes no arguments but got some matches no branch and falls to the last line.
  // The unknown-command test must stay before that line, or a mistyped name would get the wrong
  // message.
  if (command == "load" && rest.empty()) return Load(c);
  if (command == "show" && rest.empty()) return Show(c);
  if (command == "set") return Set(c, rest);
  if (command == "save" && rest.empty()) return Save(c);
  if (command == "mail") return MailCommand(c, rest);
  if (command == "validate") return Validate(c, rest);
  if (command == "schema" && rest.empty()) return Schema(c);
  if (command == "simulate") return Simulate(c, rest);
  if (!FindCommand(command)) return Usage(c.err, "no command \"" + command + "\"");
  return Usage(c.err, command + " takes no argument");
}

}  // namespace

int RunAdsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, std::istream& in) {
  std::vector<std::string> args = arguments;
  fs::path project = ".";
  // Recognised only in front of the command; after it, the word is left to that command's own
  // arguments.
  if (args.size() >= 2 && args[0] == "--project") {
    project = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage(err, "no command given");
  const std::string command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--version" && rest.empty()) {
    out << "quorbek-ads " << QF_VERSION << "\n";
    return kDone;
  }
  if ((command == "--help" || command == "-h" || command == "help") && rest.empty()) {
    out << UsageText();
    return kDone;
  }
  // Stays empty unless the line is "help NAME", and FindCommand finds nothing for an empty name.
  const std::string asked = command == "help" && rest.size() == 1 ? rest[0] : "";
  // Counts only when the help flag is the command's sole argument; otherwise the flag goes to the
  // command with the rest.
  const bool commandHelp = rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h") && FindCommand(command);
  if (commandHelp || FindCommand(asked)) {
    out << "usage: quorbek-ads [--project DIR]\n" << FindCommand(commandHelp ? command : asked)->text;
    return kDone;
  }
  // Left here are an unknown name after "help" and more than one name, in which case the first is
  // quoted. "help" alone has been answered above.
  if (command == "help") return Usage(err, "no command \"" + (rest.empty() ? "" : rest[0]) + "\"");
  // The tool says what happened itself; the game's log lines stay in the capture.
  qf::Log::SetEcho(false);
  // The Context is a temporary that lives until the call returns, long enough for the references
  // the commands use.
  return RunCommand(Context{project, out, err, in}, command, rest);
}
