#pragma once
// The Unity Ads sandbox SDK: initialisation, placement readiness and shows with a result.
//
// Calls are made on the game loop, and the show result comes back on the game loop at a later
// frame. The SDK loads placements itself: from initialisation, every placement is loading,
// ready after its latency when the profile fills it (docs/sdk-sandbox.md); a placement whose
// load failed loads again when next asked about, and a shown one loads again at once.
#include <functional>
#include <string>

namespace qf::sdk::unityads {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;  // may be empty
};

class Advertisement {
 public:
  static bool isSupported();
  static bool isInitialized();
  // Ignored where the SDK is not supported.
  static void Initialize(const std::string& gameId, bool testMode);
  static bool IsReady(const std::string& placementId);
  // A placement that is not ready (or a screen already taken) reports Failed.
  static void Show(const std::string& placementId, const ShowOptions& options = {});
};

// The sandbox's side: what tests ask of it.
class Sandbox {
 public:
  // Whether this platform is one the SDK supports (yes, unless told otherwise in this run).
  static void SetSupported(bool supported);
  // What Initialize was given last.
  static std::string gameId();
  static bool testMode();
};

}  // namespace qf::sdk::unityads
