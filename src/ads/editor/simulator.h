#pragma once
// What a configuration would show: the real dispatcher and its three adapters run headless on
// the sandbox SDKs over a script of placement requests, pauses, resumes, waits and network
// fills, and each request is answered with the ad shown or the reason nothing was.
//
// Script, one command a line ("#" starts a comment):
//   request PLACEMENT   OnGameOver, OnPlaying, OnBecomeActive, OnPause, OnMainMenu, OnMoreGames,
//                       OnHalfSummaryMenu, Default, OnRewarded (or the placement's number)
//   pause | resume      the app goes to the background / comes back (the delay starts again)
//   wait SECONDS        time passes: loads end, shown ads are watched to the end, rewards come
//   fill AD | nofill AD from now on loads of that ad end with a fill / with no fill; AD is an
//                       ad code (1 2 5 6 9 10 11) or its name (unity-video, admob-static, ...)
// Every ad starts with no fill, and every load takes 0.5 s. The house ads need their scene's
// widgets and downloads, so the simulation has none: codes 25 and 26 never show.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ads/ad_constants.h"
#include "ads/ads.h"

struct SimulationStep {
  enum class Kind { Request, Pause, Resume, Wait, Fill, NoFill };
  Kind kind;
  std::size_t line;
  AdConstants::States placement = AdConstants::States::Default;
  double seconds = 0;
  int adCode = 0;
};

// The steps of a script; nullopt with `error` naming the line at fault.
std::optional<std::vector<SimulationStep>> ParseSimulationScript(const std::string& script, std::string& error);

// Runs the steps on `record` from a fresh launch and writes one line a request, pause, resume,
// fill and event to `out`.
void RunSimulation(const Ads& record, const std::vector<SimulationStep>& steps, std::ostream& out);
