#!/usr/bin/env bash
# Screenshots of the menu and fight screens and the ad test bench in a window under Xvfb, at 1920x1080 and portrait 1080x1920, into
# docs/screenshots/SCREEN-WIDTHxHEIGHT.png. Each screen is a short driver walk from a fresh
# start; a walk that fails (a screen not there yet) is reported and skipped.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-${QF_BUILD_DIR:-build}}"
game="$build/quorbek"
out=docs/screenshots
[ -x "$game" ] || { echo "no $game: build first (scripts/build.sh)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "xvfb-run is needed (apt-get install xvfb)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A player part-way through: levels 1 to 6 open, the first five with stars (TotalStarsN is level
# N+1's best), the sixth still without.
earned_stars="prefs set LevelManager 5;prefs set TotalStars0 3;prefs set TotalStars1 2;prefs set TotalStars2 3;prefs set TotalStars3 1;prefs set TotalStars4 2"

in_fight="load Gameplay;wait 2;click Canvas/SkipButton;wait 2"
over_hud() { echo "click Canvas/ObjectivePanel/OkButton;call Canvas/$1 SetActive true"; }

# name|driver commands before the picture, separated by ';'
# Level 1 after the cut-scene, walked and fought with the keys alone.
fight="prefs set LevelManager 0;set Constants.selectedLevel 0;set Constants.selectedPlayer 0;load Gameplay;wait 0.5"
fight="$fight;click Canvas/SkipButton;click Canvas/ObjectivePanel/OkButton;key down w;wait 2.2;key up w"
fight="$fight;key down j;frames 1;key up j;wait 0.6;key down j;frames 1;key up j;wait 0.1"

walks=(
  "boot-splash|load Boot;frames 1"
  "main-menu|wait 2"
  "garage|wait 2;click Canvas/MainMenuPanel/Content/PlayButton;wait 2"
  "level-selection|wait 2;click Canvas/MainMenuPanel/Content/PlayButton;wait 2;click Canvas/VehicleSelectionPanel/PlayButton;wait 2"
  "level-selection-stars|$earned_stars;wait 2;click Canvas/MainMenuPanel/Content/PlayButton;wait 2;click Canvas/VehicleSelectionPanel/PlayButton;wait 2"
  "settings|wait 2;click Canvas/MainMenuPanel/Content/SettingsButton;wait 2"
  "controls|wait 2;click Canvas/MainMenuPanel/Content/SettingsButton;wait 2;click Canvas/SettingsPanel/Window/Controls/Button;wait 2"
  # one frame after the click: by the second the gameplay scene has replaced the loading screen
  "loading|wait 2;click Canvas/MainMenuPanel/Content/PlayButton;wait 2;click Canvas/VehicleSelectionPanel/PlayButton;wait 2;click Canvas/LevelSelectionPanel/Levels/Level1;frames 1"
  # the fight's screens: the objective as the cut-scene is skipped, the HUD with every control up,
  # then each panel shown over it by hand (their layout, not how a level ends)
  "gameplay-objective|$in_fight"
  "gameplay-hud|$in_fight;click Canvas/ObjectivePanel/OkButton;call Canvas/MobileControls/WeaponButton SetActive true;wait 0.5"
  "gameplay-pause|$in_fight;click Canvas/ObjectivePanel/OkButton;click Canvas/HudControls/PauseButton;wait 0.5"
  "gameplay-completed-panel|$in_fight;$(over_hud CompletedPanel);call Canvas/CompletedPanel/Body/Stars2 SetActive true;wait 0.5"
  "gameplay-failed-panel|$in_fight;$(over_hud FailedPanel);wait 0.5"
  "gameplay-refill|$in_fight;$(over_hud HealthRefillPanel);wait 0.5"
  # a fight in level 1: up the street into the first thugs with the keys, punching on the way
  "gameplay-fight|$fight"
  "ad-test-bench|load AdTest;wait 2"
  # a rewarded video as the window shows it: the test ad, its countdown and its skip button
  "ad-test-rewarded-video|load AdTest;wait 4;click Canvas/BenchPanel/Directads/AdMobReward10;wait 0.3"
)

status=0
for size in 1920x1080 1080x1920; do
  width=${size%x*}
  height=${size#*x}
  for walk in "${walks[@]}"; do
    name=${walk%%|*}
    file="$out/$name-$size.png"
    script="$work/$name.qfs"
    tr ';' '\n' <<< "${walk#*|}" > "$script"
    echo "screenshot $PWD/$file" >> "$script"
    if xvfb-run -a -s "-screen 0 ${width}x${height}x24" \
        "$game" --window --window-size "$size" --script "$script" --scene MainMenu --local-config --assets assets \
        --data-dir "$work/data" --fresh-data > "$work/$name.log" 2>&1; then
      echo "wrote $file"
    else
      echo "skipped $name at $size:" >&2
      grep -m1 '"ok":false' "$work/$name.log" >&2 || tail -n 3 "$work/$name.log" >&2
      status=1
    fi
  done
done
exit $status
