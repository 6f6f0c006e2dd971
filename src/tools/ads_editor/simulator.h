#pragma once
// What a configuration would show: the real dispatcher and its three adapters run headless on
// the sandbox SDKs over a script of placement requests, pauses, resumes, waits and network
// fills, and each request is answered with the dispatcher's own decision record: the same
// records a driven game keeps for the same script.
//
// Script, one command a line ("#" starts a comment):
//   request PLACEMENT   OnGameOver, OnPlaying, OnBecomeActive, OnPause, OnMainMenu, OnMoreGames,
//                       OnHalfSummaryMenu, Default, OnRewarded (or the placement's number)
//   pause | resume      the app goes to the background / comes back (the delay starts again)
//   wait SECONDS        time passes, in whole frames of 1/60 s: loads end, shown ads are
//                       watched to the end, rewards come
//   fill AD | nofill AD from now on loads of that ad end with a fill / with no fill; AD is an
//                       ad code (1 2 5 6 9 10 11) or its name (unity-video, admob-static, ...)
// Every ad starts with no fill, and every load takes 0.5 s. The house ads need their scene's
// widgets and downloads, so the simulation has none: codes 25 and 26 never show.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adconfig/ad_constants.h"
#include "adconfig/ads.h"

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

// Text: one line a pause, resume, fill and wait, and each request's decision records for people.
// Records: only the decision records, as the JSON lines of decisions.jsonl.
enum class SimulationOutput { Text, Records };

// Runs the steps on `record` from a fresh launch (the clock at 0) and writes to `out`.
void RunSimulation(const Ads& record, const std::vector<SimulationStep>& steps, std::ostream& out,
                   SimulationOutput output = SimulationOutput::Text);
