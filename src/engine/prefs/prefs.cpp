#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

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

struct OpenResult {
  std::unique_ptr<Database> database;  // null on failure, and then the file is closed
  ValueMap values;                     // every row, when open
  bool damaged = false;                // the file is not a usable preference database
  std::string error;
};

// Codes that mean the file's content is at fault, not its surroundings (locks, permissions).
bool IsDamage(int code) {
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR;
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

bool LoadRows(Database& database, OpenResult& result) {
  sqlite3_stmt* select = nullptr;
  int code = sqlite3_prepare_v2(database.db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
  if (code == SQLITE_OK) {
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
      auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      std::string key(key_text ? key_text : "", sqlite3_column_bytes(select, 0));
      auto* kind_text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      std::string kind(kind_text ? kind_text : "");
      std::optional<Value> value = RowValue(select, kind);
      if (!value) {
        sqlite3_finalize(select);
        result.damaged = true;
        result.error = "key '" + key + "' holds a value that does not fit its kind '" + kind + "'";
        return false;
      }
      result.values.emplace(std::move(key), std::move(*value));
    }
  }
  if (code != SQLITE_DONE) {  // the prepare or a step failed
    result.damaged = IsDamage(code);
    result.error = database.Error();
  }
  sqlite3_finalize(select);
  return code == SQLITE_DONE;
}

// Opens the database at `path`, checks it and loads every row.
OpenResult OpenDatabase(const std::string& path) {
  OpenResult result;
  auto database = std::make_unique<Database>();
  int code = sqlite3_open_v2(path.c_str(), &database->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int failed_code) {
    result.damaged = IsDamage(failed_code);
    result.error = database->Error();
    return std::move(result);
  };
  if (code != SQLITE_OK) {
    result.error = database->Error();  // cannot even open the file: a folder problem, not damage
    return result;
  }
  sqlite3_busy_timeout(database->db, kPatientMs);

  std::string text;
  if (!QueryText(database->db, "PRAGMA journal_mode=WAL", text, code)) return fail(code);
  if (text != "wal") {
    result.error = "journal mode is '" + text + "', not 'wal'";
    return result;
  }
  // In WAL mode NORMAL keeps every committed frame across a killed process; only power loss can
  // drop the last few.
  if (sqlite3_exec(database->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(sqlite3_errcode(database->db));
  if (!QueryText(database->db, "PRAGMA quick_check", text, code)) return fail(code);
  if (text != "ok") {
    result.damaged = true;
    std::replace(text.begin(), text.end(), '\n', ' ');  // its report spans lines; the log line must not
    result.error = "quick_check: " + text;
    return result;
  }
  if (sqlite3_exec(database->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      !database->Prepare("BEGIN IMMEDIATE", &database->begin) || !database->Prepare("COMMIT", &database->commit) ||
      !database->Prepare("ROLLBACK", &database->rollback) ||
      !database->Prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                         " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                         &database->upsert) ||
      !database->Prepare("DELETE FROM prefs WHERE key = ?1", &database->erase) ||
      !database->Prepare("DELETE FROM prefs", &database->erase_all))
    return fail(sqlite3_errcode(database->db));

  if (!LoadRows(*database, result)) return result;
  result.database = std::move(database);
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
  bool failing = false;     // the last commit failed and has been logged
  std::unique_ptr<Database> database;  // null: memory only

  explicit Impl(std::string path_in) : path(std::move(path_in)) {
    if (path.empty()) return;
    OpenResult opened = OpenDatabase(path);
    if (opened.database) {
      Ready(std::move(opened));
      return;
    }
    if (!opened.damaged) {
      Log::Error("prefs: cannot open " + path + " (" + opened.error + "); keeping preferences in memory only");
      return;
    }
    std::string move_error;
    std::string aside = MoveAside(path, move_error);
    if (aside.empty()) {
      Log::Error("prefs: " + path + " is damaged (" + opened.error + ") and cannot be moved aside (" + move_error +
                 "); keeping preferences in memory only");
      return;
    }
    Log::Error("prefs: " + path + " is damaged (" + opened.error + "); moved it to " + aside + " and started empty");
    OpenResult fresh = OpenDatabase(path);
    if (!fresh.database) {
      Log::Error("prefs: cannot create " + path + " (" + fresh.error + "); keeping preferences in memory only");
      return;
    }
    Ready(std::move(fresh));
  }

  ~Impl() { Commit(kPatientMs); }

  void Ready(OpenResult opened) {
    database = std::move(opened.database);
    values = std::move(opened.values);
    sqlite3_busy_timeout(database->db, 0);
  }

  void MarkDirty(std::string_view key) {
    if (database && dirty.find(key) == dirty.end()) dirty.emplace(key);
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

  void Commit(int wait_ms) {
    if (!database || (dirty.empty() && !delete_all)) return;
    sqlite3_busy_timeout(database->db, wait_ms);
    std::string error;
    bool written = Write(error);
    if (!written && !sqlite3_get_autocommit(database->db)) {
      std::string ignored;
      database->Run(database->rollback, ignored);
    }
    sqlite3_busy_timeout(database->db, 0);
    if (!written) {
      // A lock or a full disk lasts many frames; one line per outage keeps the log readable.
      if (!failing) Log::Error("prefs: commit to " + path + " failed (" + error + "); will retry at the next commit");
      failing = true;
      return;
    }
    dirty.clear();
    delete_all = false;
    if (failing) Log::Info("prefs: commits to " + path + " work again");
    failing = false;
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
  impl_->delete_all = impl_->database != nullptr;
}

void PrefStore::CommitFrame() { impl_->Commit(0); }
void PrefStore::Save() { impl_->Commit(kPatientMs); }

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
