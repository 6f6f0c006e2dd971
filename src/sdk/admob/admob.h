#pragma once
// The AdMob sandbox SDK: initialisation, banner views, full-screen ads, rewarded ads, the shared
// reward-based video of iOS and ad requests.
//
// Calls are made on the game loop. Like the real SDK, it raises every event on a thread of its
// own, never inside the call that caused it: a handler that touches game state must move onto
// the game loop itself (MainThread::Post). Loads end after the unit's latency, by the profile
// (docs/sdk-sandbox.md); admob::Sandbox::Flush() waits until raised events have been handled.
//
// Ad objects are shared: the SDK holds one while it has work for it (a load, an ad on screen,
// a banner not yet destroyed), so an object the game drops without destroying still raises the
// events of that work. Destroy() ends it all at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sandbox/sandbox.h"

namespace qf::sdk::admob {

// A subscribable event; handlers run on the SDK's thread, each once for each event raised
// after it subscribed.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Event& operator+=(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
    return *this;
  }

 private:
  friend class Ad;
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class RewardBasedVideoAd;

  void Raise(Args... args) {
    std::vector<Handler> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    for (auto& handler : handlers) handler(args...);
  }

  std::mutex mutex_;
  std::vector<Handler> handlers_;
};

struct AdError {
  std::string message;  // "No fill", "Internal error", or why a show was refused
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
  int width = 320;
  int height = 50;
  static const AdSize Banner;  // the standard banner, 320 x 50
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

class AdRequest {
 public:
  class Builder;

  // Absent unless the builder set it.
  const std::optional<bool>& tagForChildDirectedTreatment() const { return tag_; }
  const std::map<std::string, std::string>& extras() const { return extras_; }

 private:
  std::optional<bool> tag_;
  std::map<std::string, std::string> extras_;
};

class AdRequest::Builder {
 public:
  Builder& TagForChildDirectedTreatment(bool tag) {
    request_.tag_ = tag;
    return *this;
  }
  Builder& AddExtra(const std::string& key, const std::string& value) {
    request_.extras_[key] = value;
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

class MobileAds {
 public:
  static void SetiOSAppPauseOnBackground(bool pause);
  static void Initialize(const std::string& appId);
};

// What every ad object shares: its ad unit, its loads and their two events.
class Ad : public std::enable_shared_from_this<Ad> {
 public:
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  Event<> OnAdLoaded;
  Event<const AdError&> OnAdFailedToLoad;

  const std::string& adUnitId() const { return adUnitId_; }
  // The request of the latest load.
  const std::optional<AdRequest>& lastRequest() const { return lastRequest_; }
  bool isDestroyed() const { return destroyed_; }
  bool isLoading() const { return pendingLoad_ != 0; }

 protected:
  Ad(AdType type, std::string adUnitId);

  // Starts a load, unless one is in flight: that one then serves this request too.
  void StartLoad(const AdRequest& request, const char* call);
  bool loading() const { return pendingLoad_ != 0; }
  // On the game loop, when a load ends, before its event is raised.
  virtual void LoadEnded(bool filled) = 0;
  // Queues `raise` for the SDK's thread; it is skipped if the object is destroyed by then.
  void OnSdkThread(std::function<void()> raise);
  // Destroy(): cancels the load, takes the ad off the screen, drops queued events. False when
  // refused or already destroyed.
  bool MarkDestroyed(const char* call);

  const AdType type_;
  std::string adUnitId_;
  bool loaded_ = false;

 private:
  uint64_t pendingLoad_ = 0;
  std::optional<AdRequest> lastRequest_;
  std::atomic<bool> destroyed_{false};
};

class BannerView : public Ad {
 public:
  static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);

  Event<> OnAdOpening;  // the user opened the banner's ad
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;

  // Once loaded, the banner is on screen unless hidden.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool isOnScreen() const { return loaded_ && visible_ && !isDestroyed(); }

 private:
  BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
  void LoadEnded(bool filled) override;
  void Click();
  void SetVisible(bool visible);

  AdSize size_;
  AdPosition position_;
  bool visible_ = true;
};

// What the full-screen kinds share: one loaded ad, shown at most once.
class FullScreenAd : public Ad {
 public:
  bool IsLoaded() const { return loaded_ && !isDestroyed(); }
  void Show();

 protected:
  using Ad::Ad;
  // A failed reload leaves an ad that is already loaded in place.
  void LoadEnded(bool filled) override { loaded_ = loaded_ || filled; }
  virtual void Opened() = 0;
  virtual void Ended(UserAction action) = 0;
  virtual void Clicked() {}
  virtual void ShowRefused(const std::string& /*why*/) {}
};

class InterstitialAd : public FullScreenAd {
 public:
  static std::shared_ptr<InterstitialAd> Create(const std::string& adUnitId);

  Event<> OnAdOpening;
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;

  void LoadAd(const AdRequest& request) { StartLoad(request, "InterstitialAd.LoadAd"); }
  void Destroy();

 private:
  explicit InterstitialAd(const std::string& adUnitId);
  void Opened() override;
  void Ended(UserAction action) override;
  void Clicked() override;
};

class RewardedAd : public FullScreenAd {
 public:
  static std::shared_ptr<RewardedAd> Create(const std::string& adUnitId);

  Event<> OnAdOpening;
  Event<const AdError&> OnAdFailedToShow;
  Event<> OnUserEarnedReward;
  Event<> OnAdClosed;

  void LoadAd(const AdRequest& request) { StartLoad(request, "RewardedAd.LoadAd"); }
  void Destroy();

 private:
  explicit RewardedAd(const std::string& adUnitId);
  void Opened() override;
  void Ended(UserAction action) override;
  void ShowRefused(const std::string& why) override;
};

// iOS: one object for the whole app, loaded for an ad unit at each load.
class RewardBasedVideoAd : public FullScreenAd {
 public:
  static std::shared_ptr<RewardBasedVideoAd> Instance();

  Event<> OnAdOpening;
  Event<> OnAdStarted;
  Event<> OnAdRewarded;
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;

  void LoadAd(const AdRequest& request, const std::string& adUnitId);

 private:
  RewardBasedVideoAd();
  void Opened() override;
  void Ended(UserAction action) override;
  void Clicked() override;
};

// The sandbox's side: what tests and the driver ask of it.
class Sandbox {
 public:
  // Waits until the SDK's thread has raised every event queued so far.
  static void Flush();
  // What MobileAds was told last.
  static std::string appId();
  static bool iOSAppPauseOnBackground();
};

}  // namespace qf::sdk::admob
