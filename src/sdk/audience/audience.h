#pragma once
// The Audience Network sandbox SDK: initialisation, the banner view, the full-screen ad and the
// rewarded video.
//
// Calls are made on the game loop. Each ad object is registered with a scene object, through
// which the SDK delivers that object's callbacks on the game loop, at a later frame than the
// call that caused them. An object that was never registered, or whose scene object is gone,
// gets no callbacks. Loads end after the placement's latency, by the profile
// (docs/sdk-sandbox.md).
//
// Ad objects are shared: the SDK holds one while it has work for it (a load, an ad on screen,
// a banner not yet disposed), so an object the game drops without disposing still delivers
// the callbacks of that work. Dispose() ends it all at once.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "sdk/sandbox/sandbox.h"

namespace qf::sdk::audience {

class AudienceNetworkAds {
 public:
  static void Initialize();
  static bool IsInitialized();
};

enum class AdSize { BannerHeight50 };
enum class AdPosition { Custom = 0, Top = 1, Bottom = 2 };

// What every ad object shares: its placement, registration, load, disposal and the callbacks
// every kind has. Callbacks are read when delivered, so they may be set after LoadAd().
class Ad : public std::enable_shared_from_this<Ad> {
 public:
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onError;  // a failed load, or a show that failed
  std::function<void()> onImpression;
  std::function<void()> onClicked;

  void Register(GameObject* object);
  // Starts a load, unless one is in flight.
  void LoadAd();
  bool IsValid() const { return loaded_ && !disposed_; }
  void Dispose();

  const std::string& placementId() const { return placementId_; }
  bool isDisposed() const { return disposed_; }
  bool isLoading() const { return pendingLoad_ != 0; }

 protected:
  Ad(AdType type, std::string placementId);
  // Runs `callback` at the sandbox's next tick, if the object is still registered and alive.
  void Deliver(std::function<void()> callback);
  // Takes the screen for a full-screen show; false when nothing is loaded or another ad is up.
  bool BeginShow(const char* call, std::function<void(UserAction)> ended);
  virtual void Disposed() {}

  const AdType type_;
  const std::string placementId_;
  bool loaded_ = false;

 private:
  Ref<GameObject> registered_;
  bool everRegistered_ = false;
  bool disposed_ = false;
  uint64_t pendingLoad_ = 0;
};

class AdView : public Ad {
 public:
  // Throws std::invalid_argument for an empty placement id.
  static std::shared_ptr<AdView> Create(const std::string& placementId, AdSize size);

  // Puts the loaded banner on screen at `position`; false when nothing is loaded.
  bool Show(AdPosition position);

  AdPosition position() const { return position_; }
  bool isOnScreen() const { return shown_ && IsValid(); }

 private:
  AdView(const std::string& placementId, AdSize size);
  void Disposed() override;

  AdSize size_;
  AdPosition position_ = AdPosition::Bottom;
  bool shown_ = false;
};

class InterstitialAd : public Ad {
 public:
  static std::shared_ptr<InterstitialAd> Create(const std::string& placementId);

  // Shows the loaded ad; false when nothing is loaded or another ad is on screen.
  bool Show();

 private:
  explicit InterstitialAd(const std::string& placementId);
};

class RewardedVideoAd : public Ad {
 public:
  static std::shared_ptr<RewardedVideoAd> Create(const std::string& placementId);

  std::function<void()> onRewardValidationSucceeded;
  std::function<void()> onRewardValidationFailed;
  std::function<void()> onClosed;
  // The video's screen went away; it follows every close too, as on Android.
  std::function<void()> onScreenDestroyed;

  bool Show();

 private:
  explicit RewardedVideoAd(const std::string& placementId);
};

}  // namespace qf::sdk::audience
