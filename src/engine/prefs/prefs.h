#pragma once
// The preference store: the player's progress and settings, kept per key across launches.
//
// Reads are served from memory. A write is visible to every later read at once and reaches the
// database in one transaction at the end of the frame (CommitFrame); Save() commits at once.
// A crash loses at most the writes of the frame in progress. A damaged database file is moved
// aside with a logged error and the store starts empty; it never throws at the game.
//
// Every key holds exactly one kind, set by its last write. Getters are strict: reading a key
// with the getter of another kind returns the fallback, as for an absent key (GetFloat on an int
// key too). Keys are case-sensitive. Main thread only, like all game state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf {

enum class PrefKind { Int, Float, String };

class PrefStore {
 public:
  // Opens (or creates) the SQLite database at `path`. Never throws, and never loses progress
  // that the file holds:
  // - a row that does not fit its kind (text in an int, an int past 32 bits, a kind this
  //   version does not know) stays in the file as it is, reads as absent, and costs one logged
  //   error naming its key; the other rows load;
  // - a file that SQLite itself finds damaged (not a database, truncated, failing quick_check)
  //   is moved aside with its -wal/-shm ("<path>.damaged-<unix time>") with one logged error,
  //   and a fresh database is started in its place;
  // - a sound database that is not the game's (tables of another program, a "prefs" table of
  //   other columns) is left untouched, and so is a file locked by another connection: the
  //   store keeps everything in memory, with a logged error;
  // - a file that can be read but not written (a read-only folder or disk, a full disk) is
  //   read; changes wait in memory and every commit tries to write them again.
  // An empty path keeps everything in memory (tests, tools).
  explicit PrefStore(std::string path);
  ~PrefStore();  // commits pending writes
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // End of frame: one transaction for every change since the last commit. It never waits for
  // another process holding the file; a failed commit (locked, disk full) keeps every change
  // pending, logs one error until a commit succeeds again, and is retried at the next commit.
  void CommitFrame();
  void Save();  // commit now, waiting up to a second for a lock held by another process

  // Why progress is not being saved to the file (read-only, refused, failing commits), in
  // words for the player's log; empty while it is, and for a store kept in memory on purpose.
  const std::string& saveProblem() const;

  // Every key with its kind and value: {"key": {"kind": "int", "value": 3}, ...}; the driver's dump.
  // Floats appear as their shortest decimal (0.1f as 0.1), NaN and infinities as null.
  nlohmann::json Dump() const;
  const std::string& path() const;

 private:
  friend class Prefs;  // swaps the Impl so references to Store() stay valid across Open/Close
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide store that game components use. Open() is called once by the program at
// start (and by tests with a temporary folder); before that, or after Close(), reads return
// their defaults and writes are kept in memory only, and dropped by the next Open().
class Prefs {
 public:
  static void Open(const std::string& path);  // commits and closes the previous store first
  static void Close();                         // commits, then back to memory only
  static PrefStore& Store();                   // the same object for the whole process

  static int32_t GetInt(std::string_view key, int32_t fallback = 0) { return Store().GetInt(key, fallback); }
  static float GetFloat(std::string_view key, float fallback = 0.0f) { return Store().GetFloat(key, fallback); }
  static std::string GetString(std::string_view key, std::string_view fallback = "") { return Store().GetString(key, fallback); }
  static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void Save() { Store().Save(); }
  static void CommitFrame() { Store().CommitFrame(); }
  static const std::string& SaveProblem() { return Store().saveProblem(); }
};

}  // namespace qf
