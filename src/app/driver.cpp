/*
 * Answers text commands about a running game: each line is split into a verb and its arguments,
 * the verb picks a function from a shared table, and the result or failure becomes one JSON
 * object. The table fills during static initialization, so it has to be complete before the first
 * line is executed. Execute is the one entry for both interactive and script reading, and Expect
 * calls back into it to run the command it judges, so the two recurse. Commands throw to report
 * failure, and Execute turns that into an answer. Game time advances through RunFrames, which the
 * wait and frames commands call.
 */
#include "app/driver.h"

#include <cmath>
#include <fstream>
#include <map>

#include "app/driver_text.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"

namespace qf {

using nlohmann::json;
using driver::SplitWord;

namespace {

// The map is a local static so that it is built on first use: driver_*.cpp files register from
// their own static initializers, and the order of those across files is not defined.
std::map<std::string, DriverCommand>& Commands() {
  static std::map<std::string, DriverCommand> commands;
  return commands;
}

constexpr double kMaxWait = 24 * 3600;  // one game day is the longest wait a line may ask for

json Wait(Driver& d, const std::string& args) {
  double seconds = driver::ParseNumber(args, "wait SECONDS");
  if (seconds < 0 || seconds > kMaxWait) throw DriverError("wait SECONDS must be between 0 and 86400");
  // Rounds to the nearest whole frame: at 1/60 s a frame, 0.5 gives 30 frames, while 0.005 is 0.3
  // of a frame and gives none.
  d.RunFrames(int64_t(std::llround(seconds / Program::kFrameDelta)));
  return d.world().clock.time();
}

json Frames(Driver& d, const std::string& args) {
  double n = driver::ParseNumber(args, "frames N");
  // The upper bound is the same game day counted at 60 frames a second, 5,184,000 frames.
  if (n < 0 || n > kMaxWait * 60 || n != std::floor(n)) throw DriverError("frames N must be a whole number from 0");
  d.RunFrames(int64_t(n));
  return d.world().clock.frameCount();
}

json Scene(Driver& d, const std::string&) { return d.world().scenes.activeSceneName(); }

json Load(Driver& d, const std::string& args) {
  std::string error;
  if (!d.world().scenes.LoadNow(args, &error)) throw DriverError(error);
  return d.world().scenes.activeSceneName();
}

// Accepts an object or a component as target; a component stands for the object that owns it.
json Active(Driver&, const std::string& args) {
  PathNode node = driver::FindTarget(args);
  GameObject* object = node.object ? node.object : node.component->gameObject();
  return object->activeInHierarchy();
}

json Get(Driver&, const std::string& args) {
  auto [target, path] = SplitWord(args);
  // A target without a path is tried as a static field first, read with a null address because it
  // has no instance. When no static has that name, the whole target is answered as JSON.
  if (path.empty())
    if (const FieldInfo* field = Registry::Get().FindStatic(target)) return field->ops->get(field->address(nullptr));
  return driver::ToJson(driver::Walk(driver::FindTarget(target), path));
}

json Set(Driver&, const std::string& args) {
  auto [target, rest] = SplitWord(args);
  // For a static, everything after the name is the value; for an instance, the next word is the
  // field path and what follows it is the value.
  if (const FieldInfo* field = Registry::Get().FindStatic(target)) {
    if (rest.empty()) throw DriverError("set " + target + " needs a value");
    PathNode node = field->At(nullptr);
    driver::Assign(node, driver::ParseValue(rest));
    return driver::ToJson(node);
  }
  auto [path, value] = SplitWord(rest);
  if (path.empty() || value.empty()) throw DriverError("usage: set TARGET FIELD.PATH VALUE, or set Class.static VALUE");
  PathNode node = driver::Walk(driver::FindTarget(target), path);
  driver::Assign(node, driver::ParseValue(value));
  // The node is read back after the assignment, so the answer shows what the field now holds and
  // not the text that was typed.
  return driver::ToJson(node);
}

json Call(Driver&, const std::string& args) {
  auto [target, rest] = SplitWord(args);
  auto [opName, argText] = SplitWord(rest);
  if (opName.empty()) throw DriverError("usage: call TARGET Operation [ARG]");
  PathNode node = driver::FindTarget(target);
  GameObject* object = node.object ? node.object : node.component->gameObject();
  // Handled ahead of the registered operations because it acts on the object itself, so it works
  // whether the target named an object or a component.
  if (opName == "SetActive") {
    json on = driver::ParseValue(argText);
    if (!on.is_boolean()) throw DriverError("SetActive takes true or false");
    object->SetActive(on.get<bool>());
    return nullptr;
  }
  // An object target runs the first of its components that has the operation.
  Component* component = node.component;
  // A component target is searched alone. With an object target this leaves op null, and the loop
  // below sets op and component together at the first match, so a non-null op implies a component
  // to call it on.
  const OpInfo* op = component && component->type() ? component->type()->Op(opName) : nullptr;
  if (!component)
    for (auto& c : object->components())
      if (c->type() && (op = c->type()->Op(opName))) {
        component = c.get();
        break;
      }
  if (!op) throw DriverError("no operation '" + opName + "' on " + target);
  OpArg arg;
  if (op->argKind == "none") {
    if (!argText.empty()) throw DriverError(opName + " takes no argument");
  } else if (op->argKind == "object") {
    PathNode argNode = driver::FindTarget(argText);
    arg.object = argNode.object ? argNode.object : argNode.component->gameObject();
  } else {
    // A string argument is passed as typed, with its spaces and quotes; the other kinds go through
    // ParseValue.
    if (argText.empty()) throw DriverError(opName + " takes a " + op->argKind + " argument");
    arg.value = op->argKind == "string" ? json(argText) : driver::ParseValue(argText);
  }
  try {
    // A FieldError from the operation is rethrown as a DriverError with the operation's name in
    // front, so the answer tells which call refused its argument.
    op->call(*component, arg);
  } catch (const FieldError& e) {
    throw DriverError(opName + ": " + e.what());
  }
  return nullptr;
}

json PrefsCommand(Driver&, const std::string& args) {
  auto [verb, rest] = SplitWord(args);
  if (verb == "dump") return Prefs::Store().Dump();
  if (verb == "clear") {
    Prefs::DeleteAll();
    return nullptr;
  }
  if (verb == "get") {
    if (rest.empty()) throw DriverError("usage: prefs get KEY");
    // Looks the key up in the dump and not through a typed getter, since the caller doesn't say
    // which type is stored. A missing key answers null.
    json dump = Prefs::Store().Dump();
    return dump.contains(rest) ? dump[rest] : json(nullptr);
  }
  if (verb == "set") {
    auto [key, text] = SplitWord(rest);
    if (key.empty() || text.empty()) throw DriverError("usage: prefs set KEY VALUE (5 int, 1.5 float, \"5\" or text string)");
    json value = driver::ParseValue(text);
    // The parsed value's JSON type selects the preference type. The integer test has to precede
    // is_number, which is true for integers too and would store 5 as a float.
    if (value.is_number_integer()) {
      auto n = value.get<int64_t>();
      if (n < INT32_MIN || n > INT32_MAX) throw DriverError("an int preference is 32-bit");
      Prefs::SetInt(key, int32_t(n));
    } else if (value.is_number()) {
      Prefs::SetFloat(key, value.get<float>());
    } else if (value.is_string()) {
      Prefs::SetString(key, value.get<std::string>());
    } else {
      throw DriverError("a preference is an int, a float or a string");
    }
    return Prefs::Store().Dump()[key];
  }
  if (verb == "delete") {
    Prefs::DeleteKey(rest);
    return nullptr;
  }
  throw DriverError("usage: prefs get|set|delete|dump|clear");
}

json LogCommand(Driver&, const std::string&) {
  json lines = json::array();
  for (auto& line : Log::TakeNew()) lines.push_back({{"level", LogLevelName(line.level)}, {"text", line.text}});
  return lines;
}

json App(Driver& d, const std::string& args) {
  if (args == "pause") d.world().SendApplicationPause(true);
  else if (args == "resume") d.world().SendApplicationPause(false);
  else if (args == "quit") {
    // Both requests are needed: the driver's flag stops the reading of further lines, and the
    // application's stops RunFrames. The plain quit command sets the first alone.
    d.RequestQuit();
    Application::Quit();
  } else throw DriverError("usage: app pause|resume|quit");
  return nullptr;
}

json Urls(Driver&, const std::string&) { return Application::OpenedURLs(); }

json Quit(Driver& d, const std::string&) {
  d.RequestQuit();
  return nullptr;
}

// The variable exists for its initializer, which registers the commands as a side effect before
// any line is read.
const bool registered = [] {
  RegisterDriverCommand("wait", Wait);
  RegisterDriverCommand("frames", Frames);
  RegisterDriverCommand("scene", Scene);
  RegisterDriverCommand("load", Load);
  RegisterDriverCommand("active", Active);
  RegisterDriverCommand("get", Get);
  RegisterDriverCommand("set", Set);
  RegisterDriverCommand("call", Call);
  RegisterDriverCommand("prefs", PrefsCommand);
  RegisterDriverCommand("log", LogCommand);
  RegisterDriverCommand("app", App);
  RegisterDriverCommand("urls", Urls);
  RegisterDriverCommand("quit", Quit);
  return true;
}();

// For contains, two strings are tested as substring and an array by exact equality with one of its
// items, without the numeric tolerance used below. Other pairings are false and not an error.
bool Compare(const json& actual, const std::string& op, const json& expected) {
  if (op == "contains") {
    if (actual.is_string() && expected.is_string())
      return actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
    if (actual.is_array())
      for (auto& item : actual)
        if (item == expected) return true;
    return false;
  }
  if (actual.is_number() && expected.is_number()) {
    // The tolerance is 0.0001, scaled up by expected values above 1. Expecting 250 allows 0.025,
    // so 250.02 counts as equal. The strict operators exclude that band: 249.99 < 250 is false,
    // while 249.99 >= 250 is true.
    double a = actual.get<double>(), e = expected.get<double>();
    // Game values are floats: equal within float precision.
    bool equal = std::fabs(a - e) <= 1e-4 * std::max(1.0, std::fabs(e));
    if (op == "==") return equal;
    if (op == "!=") return !equal;
    if (op == "<") return a < e && !equal;
    if (op == "<=") return a < e || equal;
    if (op == ">") return a > e && !equal;
    if (op == ">=") return a > e || equal;
  }
  // Reached when at least one side is not a number. Equality still works on such values, but
  // ordering them throws.
  if (op == "==") return actual == expected;
  if (op == "!=") return actual != expected;
  throw DriverError("'" + op + "' compares numbers only");
}

}  // namespace

// Registering a verb again replaces its earlier command. The constant true lets a call initialize
// a variable and lets several be chained with &&.
bool RegisterDriverCommand(const std::string& verb, DriverCommand command) {
  Commands()[verb] = command;
  return true;
}

// The quit request is checked before each frame, so a long wait ends early once the game asks to
// quit, and fewer frames run than were asked for.
void Driver::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames && !Application::quitRequested(); ++i) program_.Frame(Program::kFrameDelta);
}

json Driver::Expect(const std::string& args) {
  // Each level holds its own copy of the rest of the line: unbounded, a long line of nested
  // expects grows memory with the square of its length and the stack with its length.
  if (expectNesting_ == kMaxExpectNesting) {
    // The counter holds the expects now on the stack, so the fifth nested one is refused. The flag
    // tells the enclosing levels that this is a refusal of the whole line.
    nestedTooDeep_ = true;
    throw DriverError("expect nests at most " + std::to_string(kMaxExpectNesting) + " deep");
  }
  ++expectNesting_;
  // Lowers the count on return and on throw alike. It is set up after the depth check, so a
  // refused call, which never raised the count, doesn't lower it.
  struct Unnest {
    int& nesting;
    ~Unnest() { --nesting; }
  } unnest{expectNesting_};
  auto [first, rest] = SplitWord(args);
  if (first == "logged") {
    if (!Log::Contains(rest)) throw DriverError("expected the log to contain '" + rest + "'");
    return true;
  }
  if (first == "error") {
    json answer = Execute(rest);
    // Without this test the enclosing expect error would take the depth refusal for the failure it
    // wanted and succeed. Rethrowing carries it up through each level.
    if (nestedTooDeep_) throw DriverError(answer["error"].get<std::string>());  // not a failure to expect
    if (answer["ok"] == true) throw DriverError("expected '" + rest + "' to fail, got " + detail::Describe(answer["value"]));
    return answer["error"];
  }
  // expect COMMAND... OP VALUE: the operator is the last standalone operator word.
  static const char* kOps[] = {"==", "!=", "<=", ">=", "<", ">", "contains"};
  auto words = driver::Words(args);
  // Scans from the right and stops before word 0, as an operator there would leave no command. For
  // "get Hero hp >= 50" it stops at i = 3, giving the command "get Hero hp" and the value "50".
  for (size_t i = words.size(); i-- > 1;) {
    for (const char* op : kOps) {
      if (words[i] != op) continue;
      std::string command, value;
      for (size_t k = 0; k < i; ++k) command += (k ? " " : "") + words[k];
      // The value is cut from the raw line and not rejoined from words, which keeps its inner
      // spacing. The 2 skips the spaces on both sides of the operator.
      size_t at = args.rfind(" " + words[i] + " ");
      value = at == std::string::npos ? "" : args.substr(at + words[i].size() + 2);
      json answer = Execute(command);
      if (answer["ok"] != true) throw DriverError("'" + command + "' failed: " + answer["error"].get<std::string>());
      json expected = driver::ParseValue(value);
      if (!Compare(answer["value"], op, expected))
        throw DriverError("expected " + command + " " + op + " " + detail::Describe(expected) + ", got " +
                          detail::Describe(answer["value"]));
      return answer["value"];
    }
  }
  throw DriverError("usage: expect COMMAND OP VALUE (OP: == != < <= > >= contains), expect logged TEXT, expect error COMMAND");
}

bool Driver::IsBlankOrComment(const std::string& line) {
  size_t start = line.find_first_not_of(" \t\r");
  return start == std::string::npos || line[start] == '#';
}

json Driver::Execute(const std::string& line) {
  // A client waits for one answer a line, so a blank or comment line gets an empty one.
  if (IsBlankOrComment(line)) return {{"ok", true}, {"value", nullptr}};
  // The flag describes this line only, and is set once the line is answered: an expect nested
  // in `expect error ...`, or one of an earlier script, must not mark this line.
  bool failedExpect = false;
  // Reset by the outermost line alone; a nested Execute must leave it set for the levels above to
  // see.
  if (expectNesting_ == 0) nestedTooDeep_ = false;
  json answer;
  try {
    auto [verb, rest] = SplitWord(line);
    json value;
    if (verb == "expect") {
      try {
        value = Expect(rest);
      } catch (...) {
        // Noted here and rethrown, so the handlers below still build the answer. The local is
        // copied to the member at the end because nested Execute calls overwrite the member
        // meanwhile.
        failedExpect = true;
        throw;
      }
    } else {
      auto it = Commands().find(verb);
      if (it == Commands().end()) throw DriverError("unknown command '" + verb + "'");
      value = it->second(*this, rest);
    }
    answer = {{"ok", true}, {"value", value}};
  } catch (const DriverError& e) {
    // Must stand before the std::exception handler, which would also catch a DriverError and put
    // "failed: " before its message.
    answer = {{"ok", false}, {"error", e.what()}};
  } catch (const std::exception& e) {
    // A driver line of any shape must never take the game down.
    answer = {{"ok", false}, {"error", std::string("failed: ") + e.what()}};
  }
  expectFailed_ = failedExpect;
  return answer;
}

int Driver::RunInteractive(std::istream& in, std::ostream& out) {
  std::string line;
  while (!quit_ && std::getline(in, line)) {
    // The replace handler turns invalid UTF-8 into replacement characters, where dump would
    // otherwise throw outside Execute's handlers. The flush lets a client on a pipe see its answer
    // before it sends the next line.
    out << Execute(line).dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
  }
  return 0;
}

// Returns 2 for an unreadable script, 1 after a failed expect or a refused command, and 0
// otherwise.
int Driver::RunScript(const std::string& path, std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    out << json{{"ok", false}, {"error", "cannot read script " + path}}.dump() << "\n";
    return 2;
  }
  std::string line;
  int lineNumber = 0, refused = 0;
  while (!quit_ && std::getline(in, line)) {
    ++lineNumber;
    if (IsBlankOrComment(line)) continue;
    json answer = Execute(line);
    out << path << ":" << lineNumber << ": " << line << " -> " << answer.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    if (answer["ok"] == true) continue;
    // A failed expect ends the script at once, even when the cause was a refused command inside
    // it. A command refused on its own is counted and the script goes on, so one run shows later
    // refusals too.
    if (expectFailed_) {
      out << path << ":" << lineNumber << ": expectation failed\n";
      return 1;
    }
    ++refused;
  }
  if (refused) out << path << ": " << refused << " command(s) refused\n";
  return refused ? 1 : 0;
}

}  // namespace qf
