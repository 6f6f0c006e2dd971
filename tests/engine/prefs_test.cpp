/*
 * Tests a store of int, float and string preferences kept in a SQLite file, and the process-wide
 * store reached through Prefs. The usual path is to write through one PrefStore, let its scope end
 * so that it commits, and open the file again, so that values have to come from disk. Other tests
 * damage, lock or fill up the file in between, then check what can be read, which files remain and
 * what was logged. Several count error lines exactly, so the log is cleared after the preparation
 * and before the store under test is opened.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include "engine/platform/log.h"
#include "support/test_support.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Covers the lines logged since the last Log::Clear, in their order, and leaves out other levels.
std::vector<std::string> ErrorLines() {
  std::vector<std::string> errors;
  for (const LogLine& line : Log::Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  return errors;
}

// Replaces whatever the file held. The stream is a temporary, so the bytes are written out and the
// file closed when the statement ends.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Binary mode keeps the bytes as they are, so two reads can be compared to prove a file unchanged.
// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Pseudo-random bytes from a fixed seed, so each run damages a file in the same way. The unsigned
// state wraps around on overflow, which is well defined.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    // Takes the bits from 16 up, because the lowest bits of such a generator repeat after short
    // periods.
    byte = char(state >> 16);
  }
  return bytes;
}

// Files in `folder` that a damaged database was moved to, sorted: the main file before its -shm, -wal.
std::vector<fs::path> AsideFiles(const fs::path& folder) {
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) aside.push_back(entry.path());
  // The directory is listed in no set order. A name sorts before longer names that begin with it,
  // which puts the main file at front(), where the tests look for it.
  std::sort(aside.begin(), aside.end());
  return aside;
}

// A second connection to the file, as a tool or a second copy of the game would hold it.
class OtherConnection {
 public:
  explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  // Closing rolls back a transaction left open and frees its locks; tests end a lock by letting
  // this object go.
  ~OtherConnection() { sqlite3_close(db_); }
  // A failing statement marks the test as failed but does not stop it.
  void Exec(const char* sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    // SQLite allocates the message, so SQLite has to free it; for a null pointer this does
    // nothing.
    sqlite3_free(error);
  }

 private:
  sqlite3* db_ = nullptr;
};

class PrefsTest : public ::testing::Test {
 protected:
  // Many tests provoke errors on purpose, so echoing is off while they run, and the log starts
  // empty for those that count lines.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }
  void TearDown() override {
    // The process-wide store outlives the fixture, so it has to let go of its file before `dir`
    // goes and the next test begins.
    Prefs::Close();
    Log::SetEcho(true);
  }

  // Declared before `path`, whose initializer uses it; members are initialized in the order of
  // declaration.
  test::TempDir dir;
  std::string path = dir.file("prefs.db");
};

using Value = std::variant<int32_t, float, std::string>;

// The variant holds one alternative at a time, so exactly one of the three setters runs.
void Write(PrefStore& store, const std::string& key, const Value& value) {
  if (auto* number = std::get_if<int32_t>(&value)) store.SetInt(key, *number);
  if (auto* number = std::get_if<float>(&value)) store.SetFloat(key, *number);
  if (auto* text = std::get_if<std::string>(&value)) store.SetString(key, *text);
}

TEST_F(PrefsTest, EveryKindSurvivesReopenExactly) {
  // Values that a careless conversion would lose: both ends of the int range, a negative zero, a
  // denormal, and a string with a zero byte inside, built with its length of 3 because the
  // constructor would otherwise stop at that byte.
  const std::vector<std::pair<std::string, Value>> cases = {
      {"int.zero", 0},
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"float.tenth", 0.1f},
      {"float.negative_zero", -0.0f},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"float.infinity", -std::numeric_limits<float>::infinity()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"string.empty", std::string()},
      {"string.utf8", std::string("Größe ✓")},
      {"string.embedded_nul", std::string("a\0b", 3)},
      {"", std::string("the empty key")},
      {"Volume", 1},  // keys differ by case only
      {"volume", 0.75f},
      {"retyped", std::string("was an int in an earlier commit")},
  };
  {
    PrefStore store(path);
    store.SetInt("retyped", 5);
    // Commits the int first, so that the string written next has to replace a row of another kind
    // in the file.
    store.Save();
    for (const auto& [key, value] : cases) Write(store, key, value);
  }  // the destructor commits

  PrefStore store(path);
  // The keys in the table are all different, so an equal count means that none was merged with
  // another, not even "Volume" with "volume".
  EXPECT_EQ(store.Dump().size(), cases.size());
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE("key '" + key + "'");
    ASSERT_TRUE(store.HasKey(key));
    if (auto* number = std::get_if<int32_t>(&value)) {
      EXPECT_EQ(store.GetInt(key, 7), *number);
    }
    if (auto* text = std::get_if<std::string>(&value)) {
      EXPECT_EQ(store.GetString(key, "fallback"), *text);
    }
    if (auto* number = std::get_if<float>(&value)) {
      float read = store.GetFloat(key, 7.0f);
      // NaN is unequal to itself, so it is checked apart from the rest.
      if (std::isnan(*number)) {
        EXPECT_TRUE(std::isnan(read));
      } else {
        // Compares bits, because -0.0f == 0.0f holds and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(*number)) << read;
      }
    }
  }
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsTest, AbsentKeysAndOtherKindsReadAsTheFallback) {
  {
    PrefStore store(path);
    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
  }
  struct Case {
    std::string key;
    PrefKind getter;
    // A key read through the getter of another kind counts as not found: the int 7 read as a float
    // gives the fallback, not 7.0.
    bool found;  // false: the fallback comes back
  };
  const std::vector<Case> cases = {
      {"i", PrefKind::Int, true},        {"i", PrefKind::Float, false},      {"i", PrefKind::String, false},
      {"f", PrefKind::Int, false},       {"f", PrefKind::Float, true},       {"f", PrefKind::String, false},
      {"s", PrefKind::Int, false},       {"s", PrefKind::Float, false},      {"s", PrefKind::String, true},
      {"absent", PrefKind::Int, false},  {"absent", PrefKind::Float, false}, {"absent", PrefKind::String, false},
      {"I", PrefKind::Int, false},       {"", PrefKind::Int, false},
  };
  PrefStore store(path);  // kinds must come back from the file, not only from memory
  for (const Case& c : cases) {
    SCOPED_TRACE("key '" + c.key + "', getter " + std::to_string(int(c.getter)));
    switch (c.getter) {
      // The fallbacks differ from the stored 7, 2.5 and "text", so the result shows which of the
      // two came back.
      case PrefKind::Int: EXPECT_EQ(store.GetInt(c.key, -99), c.found ? 7 : -99); break;
      case PrefKind::Float: EXPECT_EQ(store.GetFloat(c.key, -99.5f), c.found ? 2.5f : -99.5f); break;
      case PrefKind::String: EXPECT_EQ(store.GetString(c.key, "fallback"), c.found ? "text" : "fallback"); break;
    }
  }
}

TEST_F(PrefsTest, DumpGivesKindAndValuePerKey) {
  PrefStore store("");
  store.SetInt("coins", 3);
  store.SetFloat("volume", 0.1f);
  store.SetString("name", "Quorbek");
  // Objects compare without regard to key order. 0.1f widened to double is 0.10000000149, which
  // does not equal the parsed 0.1, so the dump has to give the float as its short decimal.
  EXPECT_EQ(store.Dump(), nlohmann::json::parse(R"({
    "coins": {"kind": "int", "value": 3},
    "volume": {"kind": "float", "value": 0.1},
    "name": {"kind": "string", "value": "Quorbek"}
  })"));
}

TEST_F(PrefsTest, DeletesPersist) {
  {
    PrefStore store(path);
    for (const char* key : {"a", "b", "c", "d"}) store.SetInt(key, 1);
    // Puts all four keys into the file, so the deletes that follow have rows to remove.
    store.CommitFrame();
    store.DeleteKey("a");
    store.DeleteKey("never-written");
    store.SetInt("b", 2);  // written then deleted in one frame
    store.DeleteKey("b");
    store.DeleteKey("c");  // deleted then written again in one frame
    store.SetString("c", "back");
    // The delete shows in reads at once, before the frame is committed.
    EXPECT_FALSE(store.HasKey("a"));
    store.CommitFrame();
  }
  {
    PrefStore store(path);
    EXPECT_EQ(store.Dump(), nlohmann::json::parse(R"({
      "c": {"kind": "string", "value": "back"},
      "d": {"kind": "int", "value": 1}
    })"));
    // Clears what was loaded from the file; a key set later in the same frame has to survive the
    // commit.
    store.DeleteAll();
    EXPECT_TRUE(store.Dump().empty());
    store.SetInt("after", 4);  // same frame as DeleteAll: kept
    store.CommitFrame();
  }
  {
    PrefStore store(path);
    EXPECT_EQ(store.Dump(), nlohmann::json::parse(R"({"after": {"kind": "int", "value": 4}})"));
    store.DeleteAll();
    store.Save();
  }
  // A temporary store, opened after the previous one closed, shows that the emptied state reached
  // the file.
  EXPECT_TRUE(PrefStore(path).Dump().empty());
}

// The writes of one frame, including a delete, so that a torn frame shows.
void WriteFrame(PrefStore& store, int32_t frame) {
  // Frame 3 writes "frame" = 3 and four keys starting with "f3", and deletes "f2.latest". After
  // each whole frame just one ".latest" key is left, the one of the last frame.
  std::string prefix = "f" + std::to_string(frame);
  store.SetInt("frame", frame);
  store.SetInt(prefix + ".int", frame);
  store.SetFloat(prefix + ".float", float(frame) + 0.5f);
  store.SetString(prefix + ".string", "frame " + std::to_string(frame));
  store.SetInt(prefix + ".latest", 1);
  // In frame 0 this names "f-1.latest", which does not exist; deleting an absent key has no
  // effect.
  store.DeleteKey("f" + std::to_string(frame - 1) + ".latest");
}

// Forks a writer that continues the file's frames until it is killed, lets it commit
// `frames` frames, then kills it `delay_us` later; returns the last frame it reported committed.
int32_t RunWriterAndKill(const std::string& path, int32_t frames, int delay_us) {
  // The writer sends the number of each frame through this pipe once CommitFrame has returned, so
  // a number that arrives stands for a frame that must be in the file.
  int acks[2];
  if (pipe(acks) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    // The child has to drop its copy of the read end, or its writes would not fail when the test
    // is gone.
    close(acks[0]);
    PrefStore store(path);
    // Runs until killed; a write to the pipe fails (SIGPIPE) if the test itself died.
    for (int32_t frame = store.GetInt("frame", -1) + 1;; ++frame) {
      WriteFrame(store, frame);
      store.CommitFrame();
      // _exit ends the child without running destructors, so it neither commits through the store
      // nor goes on with the test program.
      if (write(acks[1], &frame, sizeof frame) != sizeof frame) _exit(1);
    }
  }
  // While the parent held a write end, the last read loop would wait forever instead of reaching
  // the end of the pipe.
  close(acks[1]);
  int32_t acked = -1;
  int32_t frame = -1;
  // Waits for the wanted number of reports; a short read means that the writer is gone and ends
  // the wait early.
  for (int32_t seen = 0; seen < frames && read(acks[0], &frame, sizeof frame) == sizeof frame; ++seen) acked = frame;
  usleep(delay_us);  // varies where in its frame the writer dies
  // SIGKILL cannot be caught, so the store's destructor gets no chance to commit or tidy up.
  kill(child, SIGKILL);
  int status = 0;
  // Once the child is gone nothing more can enter the pipe, so the loop after this picks up the
  // reports still in it and then ends.
  waitpid(child, &status, 0);
  while (read(acks[0], &frame, sizeof frame) == sizeof frame) acked = frame;
  close(acks[0]);
  // A writer that stopped for another reason would make the result meaningless, so that counts as
  // a failure.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
  return acked;
}

TEST_F(PrefsTest, KilledWriterKeepsEveryCommittedFrameWhole) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // All rounds share one file and carry on from its last frame. Each waits for 200 reports and
    // then 0 to 247 microseconds longer, so the writer dies at varying points of its work.
    int32_t acked = RunWriterAndKill(path, 200, round * 13);
    // The first round begins at frame 0, so 200 reports end at 199; later rounds begin higher.
    ASSERT_GE(acked, 199);

    PrefStore store(path);
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
    // Files left behind by a killed writer are to be recovered, not taken for damage.
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
    int32_t last = store.GetInt("frame", -1);
    // May lie above the reported frame, if the writer died between the commit and its report.
    ASSERT_GE(last, acked);
    // Goes through the frames of all rounds so far, so a later recovery that lost older data would
    // show too.
    for (int32_t f = 0; f <= last; ++f) {
      std::string prefix = "f" + std::to_string(f);
      ASSERT_EQ(store.GetInt(prefix + ".int", -1), f) << prefix;
      ASSERT_EQ(store.GetFloat(prefix + ".float", -1.0f), float(f) + 0.5f) << prefix;
      ASSERT_EQ(store.GetString(prefix + ".string"), "frame " + std::to_string(f)) << prefix;
      // Checks the deletes as well: an older ".latest" still present would mean that only part of
      // a later frame arrived.
      ASSERT_EQ(store.HasKey(prefix + ".latest"), f == last) << prefix;
    }
    ASSERT_FALSE(store.HasKey("f" + std::to_string(last + 1) + ".int"));
  }
}

// A real database spread over many pages, closed cleanly so that it all sits in the main file.
void WriteLargeDatabase(const std::string& path) {
  PrefStore store(path);
  // 400 values of 200 bytes are 80,000 bytes before keys and overhead, about twenty pages of 4096.
  for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'x'));
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
  };
  const std::vector<Damage> damages = {
      {"garbage bytes", [](const std::string& p) { WriteFile(p, Garbage(8192)); }},
      {"garbage with stale -wal and -shm",
       [](const std::string& p) {
         WriteFile(p, Garbage(8192));
         WriteFile(p + "-wal", "stale wal");
         WriteFile(p + "-shm", "stale shm");
       }},
      {"truncated to half its pages",
       [](const std::string& p) {
         WriteLargeDatabase(p);
         ASSERT_GT(fs::file_size(p), 20u * 4096);
         // Integer division rounds down to whole pages: a file of 25 pages is cut to 12, so it
         // still ends on a page border.
         fs::resize_file(p, fs::file_size(p) / 4096 / 2 * 4096);
       }},
      {"cut inside the header",
       [](const std::string& p) {
         WriteLargeDatabase(p);
         // A SQLite header takes 100 bytes, so 50 leave not even that complete.
         fs::resize_file(p, 50);
       }},
      {"page overwritten",
       [](const std::string& p) {
         WriteLargeDatabase(p);
         std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
         // Puts the write position at the start of a page in the middle of the file, leaving the
         // header intact.
         file.seekp(fs::file_size(p) / 4096 / 2 * 4096);
         file << std::string(4096, '\xA5');
       }},
      {"free page overwritten",  // only quick_check looks at free pages
       [](const std::string& p) {
         WriteLargeDatabase(p);
         // The temporary store commits the delete as the statement ends; the pages that held the
         // rows then go to the free list.
         PrefStore(p).DeleteAll();
         std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
         unsigned char trunk[4];  // the first free-list trunk page, big-endian at offset 32
         file.seekg(32);
         file.read(reinterpret_cast<char*>(trunk), 4);
         // Page numbers start at 1, so bytes 0 0 0 5 mean page 5, which begins at byte (5 - 1) *
         // 4096 = 16384.
         uint32_t page = uint32_t(trunk[0]) << 24 | trunk[1] << 16 | trunk[2] << 8 | trunk[3];
         // 0 would mean that there are no free pages, and page 1 holds the header; neither would
         // be the damage this case is about.
         ASSERT_GT(page, 1u);
         file.seekp((page - 1) * 4096);
         file << std::string(4096, '\xA5');
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    test::TempDir folder;
    std::string file = folder.file("prefs.db");
    damage.apply(file);
    // Taken before the store opens, to be compared with the file moved aside: it has to be kept at
    // its full size.
    uintmax_t damaged_size = fs::file_size(file);
    Log::Clear();
    {
      PrefStore store(file);
      EXPECT_TRUE(store.Dump().empty());
      store.SetInt("fresh", 1);
    }

    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    std::vector<fs::path> aside = AsideFiles(folder.path());
    ASSERT_FALSE(aside.empty());
    std::string moved = aside.front().string();
    // ".damaged-" is 9 characters long; what follows it is left unchecked.
    EXPECT_EQ(moved.substr(0, file.size() + 9), file + ".damaged-");
    // The space after the name matters: without it, the path of the moved file, which begins with
    // the same text, would match too.
    EXPECT_NE(errors[0].find(file + " "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(moved), std::string::npos) << errors[0];
    EXPECT_EQ(fs::file_size(moved), damaged_size);

    PrefStore reopened(file);
    EXPECT_EQ(reopened.Dump(), nlohmann::json::parse(R"({"fresh": {"kind": "int", "value": 1}})"));
    // Still the one line from the first opening, so the new file opened without a complaint.
    EXPECT_EQ(ErrorLines().size(), 1u);
  }
}

// What the file holds for a key, as SQLite stores it.
std::string RawRow(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  // Opened read-only, so looking at the row cannot alter it.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT kind || ' ' || typeof(value) || ' ' || quote(value) FROM prefs WHERE key = ?1", -1,
                     &select, nullptr);
  sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  // The column's text belongs to the statement and is gone after finalize, so it is copied into
  // `row` first.
  std::string row = sqlite3_step(select) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(select, 0)) : "";
  sqlite3_finalize(select);
  sqlite3_close(db);
  return row;
}

TEST_F(PrefsTest, UnreadableRowIsKeptAsItIsAndTheOthersLoad) {
  struct Case {
    const char* name;
    const char* update;  // turns the row of key 'broken' into one the store cannot read
  };
  // Each update makes kind and value disagree, goes beyond 32 bits (2^40 = 1099511627776) or names
  // a kind outside int, float and string.
  const Case cases[] = {
      {"text in an int", "UPDATE prefs SET value = 'three' WHERE key = 'broken'"},
      {"int of 2^40", "UPDATE prefs SET value = 1099511627776 WHERE key = 'broken'"},
      {"kind of a later version", "UPDATE prefs SET kind = 'int64' WHERE key = 'broken'"},
      {"int in a float", "UPDATE prefs SET kind = 'float' WHERE key = 'broken'"},
      {"bytes in a string", "UPDATE prefs SET kind = 'string', value = x'00ff' WHERE key = 'broken'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir folder;
    std::string file = folder.file("prefs.db");
    {
      PrefStore store(file);
      store.SetInt("TotalCoins", 777);
      store.SetInt("LevelManager", 9);
      store.SetString("PlayerName", "Ana");
      store.SetInt("broken", 1);
    }
    // The temporary connection closes at the end of the statement, so it is out of the way before
    // the store opens the file.
    OtherConnection(file).Exec(c.update);
    const std::string stored = RawRow(file, "broken");
    Log::Clear();
    {
      PrefStore store(file);
      EXPECT_EQ(store.GetInt("TotalCoins"), 777);
      EXPECT_EQ(store.GetInt("LevelManager"), 9);
      EXPECT_EQ(store.GetString("PlayerName"), "Ana");
      EXPECT_FALSE(store.HasKey("broken"));
      // One unreadable row does not count as a problem with saving; the rest of the file stays in
      // use.
      EXPECT_EQ(store.saveProblem(), "");
      store.SetInt("TotalCoins", 800);  // commits go on around the row
    }
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("key 'broken'"), std::string::npos) << errors[0];
    EXPECT_TRUE(AsideFiles(folder.path()).empty());
    // The row must outlast both the opening and a commit exactly as it was.
    EXPECT_EQ(RawRow(file, "broken"), stored);
    EXPECT_EQ(PrefStore(file).GetInt("TotalCoins"), 800);
  }
}

TEST_F(PrefsTest, DatabaseOfAnotherProgramIsRefusedAndLeftUntouched) {
  // One file lacks a prefs table, the other has one with different columns, so a check for the
  // table's name would not be enough.
  const std::pair<const char*, const char*> cases[] = {
      {"tables of another program", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'mine')"},
      {"a prefs table of other columns", "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'01')"},
  };
  for (const auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    test::TempDir folder;
    std::string file = folder.file("prefs.db");
    OtherConnection(file).Exec(sql);
    // The whole file is read, because the store must not change a single byte, not even in the
    // header.
    const std::string before = ReadBytes(file);
    Log::Clear();
    {
      PrefStore store(file);
      store.SetInt("TotalCoins", 50);
      store.Save();
      EXPECT_EQ(store.GetInt("TotalCoins"), 50);
      // The store goes on working in memory, but it has to say that nothing is being saved.
      EXPECT_NE(store.saveProblem(), "");
    }
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file + " is not the game's preference database"), std::string::npos) << errors[0];
    EXPECT_EQ(ReadBytes(file), before);
    // A leftover -wal would mean that the store had begun to write next to a file that is not its
    // own.
    EXPECT_FALSE(fs::exists(file + "-wal"));
    EXPECT_TRUE(AsideFiles(folder.path()).empty());
  }
}

TEST_F(PrefsTest, UnopenableFileIsLeftAloneAndTheStoreWorksInMemory) {
  {
    PrefStore store(path);
    store.SetInt("progress", 12);
  }
  struct Case {
    const char* name;
    std::string file;
    const char* hold;  // run by another connection for the whole open; null: nothing
  };
  // In exclusive locking mode the other connection shuts out readers as well as writers, so the
  // store cannot even load the file.
  const std::vector<Case> cases = {
      {"folder missing", dir.file("missing/prefs.db"), nullptr},
      // Another process holding the file must never get the player's progress moved aside.
      {"locked by another connection", path, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::Clear();
    {
      // Declared before the store and so destroyed after it: the lock is held while the store
      // opens, commits and closes.
      std::optional<OtherConnection> other;
      if (c.hold) other.emplace(c.file).Exec(c.hold);
      PrefStore store(c.file);
      // The stored progress cannot be read during the lock, and the store must not pretend to have
      // it.
      EXPECT_FALSE(store.HasKey("progress"));
      store.SetInt("session", 5);
      store.CommitFrame();
      store.Save();
      EXPECT_EQ(store.GetInt("session"), 5);
    }
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot open " + c.file), std::string::npos) << errors[0];
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
  }
  // A missing folder is reported, not created.
  EXPECT_FALSE(fs::exists(dir.file("missing")));
  PrefStore store(path);
  // The progress is back once the lock is gone, and the "session" key written meanwhile did not
  // get into the file.
  EXPECT_EQ(store.Dump(), nlohmann::json::parse(R"({"progress": {"kind": "int", "value": 12}})"));
}

// Makes every commit to the file fail while it lives.
class Outage {
 public:
  // Tests hold an outage through a pointer to this base and end it by destroying it, so the
  // derived destructor has to run.
  virtual ~Outage() = default;
};

class HeldWriteLock : public Outage {
 public:
  // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, while others may
  // still read.
  explicit HeldWriteLock(const std::string& path) : other_(path) { other_.Exec("BEGIN IMMEDIATE"); }

 private:
  OtherConnection other_;  // closing it rolls back and frees the lock
};

// A full disk as the process sees it: no file may grow past 64 KiB.
class FullDisk : public Outage {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Lowers the soft limit and keeps the hard one, so an ordinary process is allowed to raise it
    // again afterwards. The limit holds for the whole process, not just the database.
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default this signal would end the test process at the first write past the limit.
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  }
  ~FullDisk() override {
    // The limit goes back before the signal handler, so no write can meet the low limit with the
    // default action in place.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_handler_ = SIG_DFL;
};

TEST_F(PrefsTest, FailedCommitKeepsEveryChangeAndRetries) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Outage>(const std::string& path)> start;
  };
  const std::vector<Case> cases = {
      {"write lock held by another connection",
       [](const std::string& p) { return std::make_unique<HeldWriteLock>(p); }},
      {"disk full", [](const std::string&) { return std::make_unique<FullDisk>(); }},
  };
  const std::string big(256 * 1024, 'n');  // more than a full disk lets through
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir folder;
    std::string file = folder.file("prefs.db");
    Log::Clear();
    PrefStore store(file);
    // Saved before the outage, so the later DeleteAll has a stored row that its retry must remove.
    store.SetInt("kept", 1);
    store.Save();
    {
      std::unique_ptr<Outage> outage = c.start(file);
      store.DeleteAll();
      store.SetString("new", big);
      store.CommitFrame();
      // A second failing frame, to show that the error is not logged again and the pending changes
      // are not dropped.
      store.CommitFrame();
      // Reads answer from memory with the uncommitted state, both the new value and the delete.
      EXPECT_EQ(store.GetString("new"), big);
      EXPECT_FALSE(store.HasKey("kept"));
      std::vector<std::string> errors = ErrorLines();
      ASSERT_EQ(errors.size(), 1u);  // one line per outage, not one per frame
      EXPECT_NE(errors[0].find("commit to " + file + " failed"), std::string::npos) << errors[0];
    }
    // The outage ended with the scope above. Nothing new has been written since, so this commit
    // can carry only what failed before.
    store.CommitFrame();
    EXPECT_TRUE(Log::Contains("commits to " + file + " work again"));
    // A second store reads the file while the first is still open: the retry wrote it.
    nlohmann::json expected = {{"new", {{"kind", "string"}, {"value", big}}}};
    // Comparing inside EXPECT_TRUE keeps a failure from printing the 256 KiB string twice.
    EXPECT_TRUE(PrefStore(file).Dump() == expected);
    EXPECT_EQ(ErrorLines().size(), 1u);
  }
}

// Searches lines of all levels, unlike ErrorLines.
bool Logs(const std::string& fragment) {
  std::vector<LogLine> lines = Log::Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

TEST_F(PrefsTest, ReadOnlyFolderShowsTheStoredProgressAndSavesOnceWritable) {
  bool inside = false;
  test::RunInMountNamespace(inside);
  // The checks below change mounts, so they run only where the helper has set `inside`.
  if (!inside) return;
  for (bool crashed : {false, true}) {
    SCOPED_TRACE(crashed ? "a writer was killed: -wal and -shm beside the file" : "closed cleanly");
    test::TempDir folder;
    std::string file = folder.file("prefs.db");
    int32_t frame = -1;
    if (crashed) {
      // A writer that is killed does not fold its -wal back into the main file, so the last frames
      // have to be read from beside it, in a folder that cannot be written.
      frame = RunWriterAndKill(file, 50, 0);
      ASSERT_TRUE(fs::exists(file + "-wal"));
    } else {
      PrefStore(file).SetInt("frame", 777);
      frame = 777;
    }
    ASSERT_TRUE(test::MountReadOnly(folder.path()));
    Log::Clear();
    {
      PrefStore store(file);
      // The killed writer may have committed frames beyond the last one it reported.
      EXPECT_GE(store.GetInt("frame", -1), frame);
      EXPECT_NE(store.saveProblem().find("cannot write " + file), std::string::npos) << store.saveProblem();
      store.SetInt("frame", 5000);
      store.CommitFrame();
      store.Save();
      EXPECT_NE(store.saveProblem(), "");
      // The folder becomes writable while the store is still open, so the Save that follows has to
      // recover without a reopen.
      ASSERT_TRUE(test::MountReadOnly(folder.path(), false));
      store.Save();
      EXPECT_EQ(store.saveProblem(), "");
    }
    // The failed opening, commit and save make up one outage and give one line together.
    EXPECT_EQ(ErrorLines().size(), 1u) << ErrorLines().front();
    EXPECT_TRUE(AsideFiles(folder.path()).empty());
    EXPECT_EQ(PrefStore(file).GetInt("frame"), 5000);
  }
}

TEST_F(PrefsTest, FullDiskShowsTheStoredProgressSaysSoAndSavesOnceThereIsRoom) {
  bool inside = false;
  test::RunInMountNamespace(inside);
  if (!inside) return;
  test::TempDir folder;
  // A small file system of its own, which really can be filled and does not touch the disk of the
  // machine.
  ASSERT_TRUE(test::MountSmallDisk(folder.path(), 512 * 1024));
  std::string file = folder.file("prefs.db");
  // Stored while there is still room; this value must stay readable when the disk is full.
  PrefStore(file).SetInt("TotalCoins", 777);
  {
    // Writes blocks until one fails. Flushing after each makes the lack of room show in the
    // stream's state, which ends the loop.
    std::ofstream filler(folder.file("filler"), std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  Log::Clear();
  // 128 KiB fits on the 512 KiB disk, but only after the filler has been removed.
  const std::string big(128 * 1024, 'b');
  {
    PrefStore store(file);
    EXPECT_EQ(store.GetInt("TotalCoins"), 777);
    store.SetString("big", big);
    store.Save();
    EXPECT_NE(store.saveProblem().find("the disk is full"), std::string::npos) << store.saveProblem();
    fs::remove(folder.file("filler"));
    // The same store saves again after room was made; the value is not set a second time.
    store.Save();
    EXPECT_EQ(store.saveProblem(), "");
  }
  EXPECT_TRUE(Logs("the disk is full"));
  // The log has to give the real cause instead of SQLite's general message.
  EXPECT_FALSE(Logs("disk I/O error"));
  PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 777);
  EXPECT_EQ(reopened.GetString("big"), big);
}

TEST_F(PrefsTest, ProcessStoreIsUsableBeforeOpenAndSwitchesFiles) {
  std::string other_path = dir.file("other.db");
  // Taken before a file is opened and used throughout, to show that Open and Close change the
  // store in place.
  PrefStore& store = Prefs::Store();
  Prefs::SetInt("before-open", 1);
  EXPECT_EQ(Prefs::GetInt("before-open"), 1);
  EXPECT_TRUE(store.path().empty());

  Prefs::Open(path);
  EXPECT_EQ(&Prefs::Store(), &store);  // references taken earlier stay valid
  EXPECT_EQ(store.path(), path);
  // Values set before Open lived in memory and are not carried over into the file.
  EXPECT_FALSE(Prefs::HasKey("before-open"));
  Prefs::SetInt("first", 1);
  Prefs::Open(other_path);  // the first file is committed and closed
  Prefs::SetString("second", "two");
  Prefs::Close();
  // Close leaves an empty store that still answers; "second" is gone from memory but is found in
  // its file below.
  EXPECT_FALSE(Prefs::HasKey("second"));
  EXPECT_TRUE(store.path().empty());

  // Each file holds just the key set while it was open, so nothing leaked over at the switch.
  EXPECT_EQ(PrefStore(path).Dump(), nlohmann::json::parse(R"({"first": {"kind": "int", "value": 1}})"));
  EXPECT_EQ(PrefStore(other_path).Dump(), nlohmann::json::parse(R"({"second": {"kind": "string", "value": "two"}})"));
  Prefs::Open(path);
  EXPECT_EQ(Prefs::GetInt("first"), 1);
  EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace qf
