#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/log.h"

namespace qf {
namespace {

// Index order matches PrefKind.
using Value = std::variant<int32_t, float, std::string>;

struct KeyHash {
  using is_transparent = void;  // lets reads look up a string_view without building a string
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// An unchanged write must not cost a database write, so floats compare by bits: NaN equals
// itself and -0 differs from 0.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

const char* KindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::String: return "string";
  }
  return "int";
}

// 0.1f dumps as 0.1 rather than as the double nearest to it (0.10000000149011612).
double ShortestDecimal(float value) {
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value);
  double result = value;
  std::from_chars(text, written.ptr, result);
  return result;
}

// Waiting for another process's lock stalls the frame, so frame commits do not wait at all;
// opening and explicit saves may.
constexpr int kPatientMs = 1000;

// `kind` is 'int', 'float' or 'string', checked on load. It has no CHECK constraint: an IN list
// there builds a temporary table at every upsert and doubles the commit time.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL,"
    " value ANY"
    ") STRICT, WITHOUT ROWID";

// One open connection with the statements a commit needs, prepared once.
struct Database {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* erase_all = nullptr;

  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() {
    for (sqlite3_stmt* statement : {begin, commit, rollback, upsert, erase, erase_all}) sqlite3_finalize(statement);
    sqlite3_close(db);  // every statement is finalized, so the file is really closed here
  }

  std::string Error() const { return sqlite3_errmsg(db); }

  bool Prepare(const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
  }

  // Steps a statement that returns no rows and resets it for the next use.
  bool Run(sqlite3_stmt* statement, std::string& error) {
    bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) error = Error();  // read before the reset, which may replace the message
    sqlite3_reset(statement);
    return done;
  }
};

// Why a file could not be used.
enum class Failure {
  None,
  Damaged,   // SQLite says the file is not a sound database: it may be moved aside
  Foreign,   // a sound database that is not this game's: it is left untouched
  Busy,      // another connection holds it
  Unusable,  // anything else: permissions, a read-only or full disk, a missing folder
};

struct OpenResult {
  std::unique_ptr<Database> database;  // null on failure or when opened for reading only
  ValueMap values;                     // every readable row, when read
  std::vector<std::string> unreadable;  // one line a row that does not fit its kind
  Failure failure = Failure::None;
  std::string error;
};

Failure FailureOf(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Failure::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::Busy;
    default: return Failure::Unusable;
  }
}

// The error of the connection in words a player can act on; SQLite reports a full disk as a
// plain "disk I/O error".
std::string Reason(sqlite3* db) {
  int code = sqlite3_extended_errcode(db) & 0xff;
  int system = sqlite3_system_errno(db);
  if (code == SQLITE_FULL || system == ENOSPC || system == EDQUOT) return "the disk is full";
  if (system == EFBIG) return "the file has grown past the size the system allows";
  if (system == EROFS) return "the disk is read-only";
  if (system == EACCES || system == EPERM || code == SQLITE_READONLY) return "no permission to write there";
  return sqlite3_errmsg(db);
}

// Runs a pragma and reads the text of its first row ("wal", "ok").
bool QueryText(sqlite3* db, const char* sql, std::string& text, int& code) {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
      auto* first = sqlite3_column_text(statement, 0);
      text = first ? reinterpret_cast<const char*>(first) : "";
      code = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return code == SQLITE_OK;
}

// Every text of the first column of a query's rows.
bool QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>& texts, int& code) {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
    auto* text = sqlite3_column_text(statement, 0);
    texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    code = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  if (code == SQLITE_DONE) code = SQLITE_OK;
  return code == SQLITE_OK;
}

const char* TypeName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real number";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "bytes";
    default: return "nothing";
  }
}

// The value of the current row, or nothing when it does not fit its kind.
std::optional<Value> RowValue(sqlite3_stmt* select, std::string_view kind) {
  int type = sqlite3_column_type(select, 2);
  if (kind == "int" && type == SQLITE_INTEGER) {
    sqlite3_int64 number = sqlite3_column_int64(select, 2);
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
      return Value(int32_t(number));
  } else if (kind == "float" && type == SQLITE_FLOAT) {
    return Value(float(sqlite3_column_double(select, 2)));
  } else if (kind == "float" && type == SQLITE_NULL) {
    return Value(std::numeric_limits<float>::quiet_NaN());  // SQLite stores a NaN as NULL
  } else if (kind == "string" && type == SQLITE_TEXT) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
    return Value(std::string(text, sqlite3_column_bytes(select, 2)));
  }
  return std::nullopt;
}

// Loads every row that fits its kind. A row that does not (an unknown kind from a later
// version, an integer past 32 bits) stays in the file as it is and is named in `unreadable`.
bool LoadRows(sqlite3* db, OpenResult& result) {
  sqlite3_stmt* select = nullptr;
  int code = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
  if (code == SQLITE_OK) {
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
      auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      std::string key(key_text ? key_text : "", sqlite3_column_bytes(select, 0));
      auto* kind_text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      std::string kind(kind_text ? kind_text : "");
      if (std::optional<Value> value = RowValue(select, kind)) {
        result.values.emplace(std::move(key), std::move(*value));
      } else {
        result.unreadable.push_back("key '" + key + "' holds " + TypeName(sqlite3_column_type(select, 2)) +
                                    " that does not fit its kind '" + kind + "'");
      }
    }
  }
  if (code != SQLITE_DONE) {  // the prepare or a step failed
    result.failure = FailureOf(code);
    result.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(select);
  return code == SQLITE_DONE;
}

// Whether the file is this game's: a new, empty database, or one with a "prefs" table of our
// columns (other tables beside it, from a later version, are left alone). Sets `why` if not.
bool IsOurs(sqlite3* db, bool& hasTable, std::string& why, int& code) {
  std::vector<std::string> tables, columns;
  if (!QueryColumn(db, "SELECT name FROM sqlite_schema", tables, code)) return false;
  hasTable = std::find(tables.begin(), tables.end(), "prefs") != tables.end();
  if (!hasTable) {
    if (!tables.empty()) why = "it holds tables of another program and no 'prefs' table";
    return tables.empty();
  }
  if (!QueryColumn(db, "SELECT name FROM pragma_table_info('prefs')", columns, code)) return false;
  if (columns != std::vector<std::string>{"key", "kind", "value"}) {
    why = "its 'prefs' table is not the game's";
    return false;
  }
  return true;
}

// "file:" URI of a path, for the read-only ways of opening it.
std::string Uri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      uri += char(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri + "?" + query;
}

enum class Access {
  Write,      // read and write, WAL mode, statements prepared
  Read,       // read only, through SQLite's locks (a read-only file or folder)
  Immutable,  // read only, without locks or WAL, when the folder cannot even hold the lock files
};

// Opens the database at `path`, checks it and loads every row. Nothing in the file changes
// before it is known to be a sound database of this game's.
OpenResult OpenDatabase(const std::string& path, Access access) {
  OpenResult result;
  auto database = std::make_unique<Database>();
  int code = access == Access::Write
                 ? sqlite3_open_v2(path.c_str(), &database->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                 : sqlite3_open_v2(Uri(path, access == Access::Read ? "mode=ro" : "immutable=1").c_str(),
                                   &database->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  auto fail = [&](int failed_code) {
    result.failure = FailureOf(failed_code);
    result.error = Reason(database->db);
    return std::move(result);
  };
  if (code != SQLITE_OK) {
    result.failure = FailureOf(code) == Failure::Busy ? Failure::Busy : Failure::Unusable;  // never damage: not read
    result.error = Reason(database->db);
    return result;
  }
  sqlite3_busy_timeout(database->db, kPatientMs);

  std::string text;
  if (!QueryText(database->db, "PRAGMA quick_check", text, code)) return fail(code);
  if (text != "ok") {
    result.failure = Failure::Damaged;
    std::replace(text.begin(), text.end(), '\n', ' ');  // its report spans lines; the log line must not
    result.error = "quick_check: " + text;
    return result;
  }
  bool hasTable = false;
  std::string why;
  if (!IsOurs(database->db, hasTable, why, code)) {
    if (why.empty()) return fail(code);
    result.failure = Failure::Foreign;
    result.error = why;
    return result;
  }
  if (access == Access::Write) {
    // SQLite opens a file it may not write for reading only, without failing.
    if (sqlite3_db_readonly(database->db, "main") == 1) {
      result.failure = Failure::Unusable;
      result.error = "the file or its folder is read-only";
      return result;
    }
    if (!QueryText(database->db, "PRAGMA journal_mode=WAL", text, code)) return fail(code);
    if (text != "wal") {
      result.failure = Failure::Unusable;
      result.error = "journal mode is '" + text + "', not 'wal'";
      return result;
    }
    // In WAL mode NORMAL keeps every committed frame across a killed process; only power loss
    // can drop the last few.
    if (sqlite3_exec(database->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(database->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !database->Prepare("BEGIN IMMEDIATE", &database->begin) || !database->Prepare("COMMIT", &database->commit) ||
        !database->Prepare("ROLLBACK", &database->rollback) ||
        !database->Prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           &database->upsert) ||
        !database->Prepare("DELETE FROM prefs WHERE key = ?1", &database->erase) ||
        !database->Prepare("DELETE FROM prefs", &database->erase_all))
      return fail(sqlite3_errcode(database->db));
    hasTable = true;
  }
  if (hasTable && !LoadRows(database->db, result)) return result;
  if (access == Access::Write) result.database = std::move(database);
  return result;
}

// Renames `path` and its -wal/-shm siblings to "<path>.damaged-<unix time>"; returns the new
// name of the main file, or an empty string with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
  std::string aside = base;
  // A second damage within the same second must not overwrite the first one's evidence.
  for (int n = 1; fs::exists(aside, failure); ++n) aside = base + "." + std::to_string(n);
  fs::rename(path, aside, failure);
  // A -wal left at the path would be replayed into the fresh database, so it must move too.
  for (const char* sibling : {"-wal", "-shm"}) {
    if (!failure && fs::exists(path + sibling, failure)) fs::rename(path + sibling, aside + sibling, failure);
  }
  if (failure) {
    error = failure.message();
    return "";
  }
  return aside;
}

}  // namespace

struct PrefStore::Impl {
  std::string path;
  ValueMap values;
  // Keys written or deleted since the last successful commit; empty in memory-only mode.
  std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty;
  bool delete_all = false;  // DeleteAll since the last commit: the table is cleared before `dirty`
  // Whether the file's rows were read: only then may a commit reach it, since a store that
  // never saw the stored progress would overwrite it with first-run values.
  bool read = false;
  std::unique_ptr<Database> database;  // null: memory only, or read but not writable (yet)
  std::string problem;                 // why progress is not being saved; empty when it is
  std::chrono::steady_clock::time_point next_reopen{};

  explicit Impl(std::string path_in) : path(std::move(path_in)) {
    if (!path.empty()) Open();
  }

  ~Impl() { Commit(kPatientMs, true); }

  void Open() {
    OpenResult opened = OpenDatabase(path, Access::Write);
    if (opened.failure == Failure::Damaged) {
      if (!MoveAsideDamaged(opened.error)) return;
      opened = OpenDatabase(path, Access::Write);
    }
    if (opened.database) return Ready(std::move(opened));
    switch (opened.failure) {
      case Failure::Foreign: return RefuseForeign(opened.error);
      case Failure::Busy:
      case Failure::Damaged: return Refuse("cannot open " + path + " (" + opened.error + ")");
      default: return ReadOnly(opened.error);
    }
  }

  void Ready(OpenResult opened) {
    database = std::move(opened.database);
    values = std::move(opened.values);
    read = true;
    sqlite3_busy_timeout(database->db, 0);
    Report(opened.unreadable);
  }

  void Report(const std::vector<std::string>& unreadable) {
    for (const std::string& row : unreadable)
      Log::Error("prefs: " + path + ": " + row + "; kept it as it is in the file, the game reads the key as absent");
  }

  void RefuseForeign(const std::string& why) {
    Refuse(path + " is not the game's preference database (" + why + "); left it untouched");
  }

  void Refuse(const std::string& why) {
    problem = why;
    Log::Error("prefs: " + why + "; keeping preferences in memory only");
  }

  bool MoveAsideDamaged(const std::string& damage) {
    std::string move_error;
    std::string aside = MoveAside(path, move_error);
    if (aside.empty()) {
      Refuse(path + " is damaged (" + damage + ") and cannot be moved aside (" + move_error + ")");
      return false;
    }
    Log::Error("prefs: " + path + " is damaged (" + damage + "); moved it to " + aside + " and started empty");
    return true;
  }

  // The file cannot be written (a read-only folder or disk, a full disk, no permission): the
  // stored progress is read all the same, and writes wait in memory for a commit that works.
  void ReadOnly(const std::string& why) {
    OpenResult opened = OpenDatabase(path, Access::Read);
    if (opened.failure == Failure::Unusable) opened = OpenDatabase(path, Access::Immutable);
    if (opened.failure != Failure::None) {
      if (opened.failure == Failure::Foreign) return RefuseForeign(opened.error);
      return Refuse("cannot open " + path + " (" + why + ")");
    }
    values = std::move(opened.values);
    read = true;
    problem = "cannot write " + path + ": " + why;
    Log::Error("prefs: " + problem + "; read the stored preferences, changes are kept in memory and saved once writing works again");
    Report(opened.unreadable);
  }

  void MarkDirty(std::string_view key) {
    if (read && dirty.find(key) == dirty.end()) dirty.emplace(key);
  }

  void Put(std::string_view key, Value value) {
    auto it = values.find(key);
    if (it == values.end()) {
      values.emplace(std::string(key), std::move(value));
    } else if (SameValue(it->second, value)) {
      return;
    } else {
      it->second = std::move(value);
    }
    MarkDirty(key);
  }

  void Erase(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return;
    values.erase(it);
    MarkDirty(key);
  }

  bool Write(std::string& error) {
    if (!database->Run(database->begin, error)) return false;
    if (delete_all && !database->Run(database->erase_all, error)) return false;
    for (const std::string& key : dirty) {
      auto it = values.find(key);
      sqlite3_stmt* statement = it == values.end() ? database->erase : database->upsert;
      sqlite3_bind_text(statement, 1, key.data(), int(key.size()), SQLITE_STATIC);
      if (it != values.end()) {
        const Value& value = it->second;
        sqlite3_bind_text(statement, 2, KindName(PrefKind(value.index())), -1, SQLITE_STATIC);
        if (auto* number = std::get_if<int32_t>(&value)) sqlite3_bind_int(statement, 3, *number);
        if (auto* number = std::get_if<float>(&value)) sqlite3_bind_double(statement, 3, *number);
        if (auto* text = std::get_if<std::string>(&value))
          sqlite3_bind_text(statement, 3, text->data(), int(text->size()), SQLITE_STATIC);
      }
      if (!database->Run(statement, error)) return false;
    }
    return database->Run(database->commit, error);
  }

  // A store that could only read its file tries to open it for writing again, at most once a
  // second from the frame loop (opening costs a check of the whole file), at once when saving.
  bool Reopen(bool now) {
    auto clock = std::chrono::steady_clock::now();
    if (!now && clock < next_reopen) return false;
    next_reopen = clock + std::chrono::seconds(1);
    OpenResult opened = OpenDatabase(path, Access::Write);
    if (!opened.database) return false;
    database = std::move(opened.database);  // its rows are the ones read at the start
    return true;
  }

  void Commit(int wait_ms, bool now) {
    if (!read || (dirty.empty() && !delete_all)) return;
    if (!database && !Reopen(now)) return;
    sqlite3_busy_timeout(database->db, wait_ms);
    std::string error;
    bool written = Write(error);
    if (!written) {
      error = Reason(database->db);  // read before the rollback, which may replace it
      if (!sqlite3_get_autocommit(database->db)) {
        std::string ignored;
        database->Run(database->rollback, ignored);
      }
    }
    sqlite3_busy_timeout(database->db, 0);
    if (!written) {
      // A connection that has turned read-only stays so: the retries open the file again.
      if ((sqlite3_extended_errcode(database->db) & 0xff) == SQLITE_READONLY) database.reset();
      // A lock or a full disk lasts many frames; one line per outage keeps the log readable.
      if (problem.empty()) Log::Error("prefs: commit to " + path + " failed (" + error + "); will retry at the next commit");
      problem = "commit to " + path + " failed: " + error;
      return;
    }
    dirty.clear();
    delete_all = false;
    if (!problem.empty()) Log::Info("prefs: commits to " + path + " work again");
    problem.clear();
  }
};

PrefStore::PrefStore(std::string path) : impl_(std::make_unique<Impl>(std::move(path))) {}
PrefStore::~PrefStore() = default;

int32_t PrefStore::GetInt(std::string_view key, int32_t fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return fallback;
  auto* value = std::get_if<int32_t>(&it->second);
  return value ? *value : fallback;
}

float PrefStore::GetFloat(std::string_view key, float fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return fallback;
  auto* value = std::get_if<float>(&it->second);
  return value ? *value : fallback;
}

std::string PrefStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::string(fallback);
  auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

void PrefStore::SetInt(std::string_view key, int32_t value) { impl_->Put(key, value); }
void PrefStore::SetFloat(std::string_view key, float value) { impl_->Put(key, value); }
void PrefStore::SetString(std::string_view key, std::string_view value) { impl_->Put(key, std::string(value)); }

bool PrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::DeleteKey(std::string_view key) { impl_->Erase(key); }

void PrefStore::DeleteAll() {
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->delete_all = impl_->read;
}

void PrefStore::CommitFrame() { impl_->Commit(0, false); }
void PrefStore::Save() { impl_->Commit(kPatientMs, true); }

const std::string& PrefStore::saveProblem() const { return impl_->problem; }

nlohmann::json PrefStore::Dump() const {
  nlohmann::json dump = nlohmann::json::object();
  for (const auto& [key, value] : impl_->values) {
    nlohmann::json entry = {{"kind", KindName(PrefKind(value.index()))}};
    if (auto* number = std::get_if<int32_t>(&value)) entry["value"] = *number;
    if (auto* number = std::get_if<float>(&value)) entry["value"] = ShortestDecimal(*number);
    if (auto* text = std::get_if<std::string>(&value)) entry["value"] = *text;
    dump[key] = std::move(entry);
  }
  return dump;
}

const std::string& PrefStore::path() const { return impl_->path; }

namespace {
PrefStore& ProcessStore() {
  static PrefStore store("");
  return store;
}
}  // namespace

void Prefs::Open(const std::string& path) {
  PrefStore& store = ProcessStore();
  store.impl_.reset();  // commits and closes first, so reopening the same file works
  store.impl_ = std::make_unique<PrefStore::Impl>(path);
}

void Prefs::Close() { Open(""); }

PrefStore& Prefs::Store() { return ProcessStore(); }

}  // namespace qf
