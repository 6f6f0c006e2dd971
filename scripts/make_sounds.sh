#!/usr/bin/env bash
# Synthesises the game's sound clips into assets/audio/ with sox: short mono effects as WAV
# (22050 Hz, 16 bit) and two looping music tracks as OGG. Each clip has a sound of its own, so
# a listener can tell them apart. Run again after changing a recipe; the output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets/audio
mkdir -p "$out"

effect() {  # name, then sox synth and effect arguments
  local name=$1
  shift
  sox -q -n -r 22050 -c 1 -b 16 "$out/$name.wav" "$@"
}

# Menus and level end.
effect button            synth 0.06 sine 1200 fade 0 0.06 0.04 gain -6
effect complete          synth 0.12 sine 523 : synth 0.12 sine 659 : synth 0.3 sine 784 fade 0 0.3 0.2 gain -4
effect fail              synth 0.2 sawtooth 330 : synth 0.2 sawtooth 262 : synth 0.4 sawtooth 196 fade 0 0.4 0.3 gain -10

# The fighter's strikes: thumps of falling pitch, heavier for kicks.
effect player_punch      synth 0.12 sine 180:60 fade 0 0.12 0.1 gain -2
effect player_kick       synth 0.18 sine 140:45 fade 0 0.18 0.15 gain -2
effect player_round_kick synth 0.3 brownnoise synth 0.3 sine amod 120:40 fade 0 0.3 0.25 gain -2

# Strikes landing on the fighter, and a blocked strike.
effect player_punch_impact    synth 0.1 pinknoise gain -9 lowpass 900 fade 0 0.1 0.08
effect player_kick_impact     synth 0.16 pinknoise gain -9 lowpass 600 fade 0 0.16 0.12
effect player_blocking_impact synth 0.08 square 900 : synth 0.1 square 700 fade 0 0.1 0.08 gain -14

# Enemy strikes and enemies being hit.
effect enemy_punch        synth 0.1 sine 220:90 fade 0 0.1 0.08 gain -3
effect enemy_kick         synth 0.16 sine 160:55 fade 0 0.16 0.12 gain -3
effect enemy_punch_impact synth 0.1 whitenoise gain -9 lowpass 1500 fade 0 0.1 0.08
effect enemy_kick_impact  synth 0.16 whitenoise gain -9 lowpass 1000 fade 0 0.16 0.12

# The exit fence, a held weapon.
effect fence_breaking synth 0.5 brownnoise highpass 300 fade 0 0.5 0.4 gain -2
effect baseball_bat   synth 0.14 square 300:120 gain -9 lowpass 1800 fade 0 0.14 0.1

# Deaths: four enemy cries and the fighter's fall.
effect enemy_death1 synth 0.45 sawtooth 420:180 gain -9 lowpass 2000 fade 0 0.45 0.3
effect enemy_death2 synth 0.45 sawtooth 360:140 gain -9 lowpass 1800 fade 0 0.45 0.3
effect enemy_death3 synth 0.5 triangle 500:200 tremolo 12 60 fade 0 0.5 0.35 gain -6
effect enemy_death4 synth 0.5 triangle 300:110 tremolo 8 60 fade 0 0.5 0.35 gain -6
effect player_death synth 0.8 sawtooth 260:70 gain -9 lowpass 1200 fade 0 0.8 0.6

music() {  # name, then a bar of notes as sox synth chains
  local name=$1
  shift
  sox -q -n -r 22050 -c 1 "$out/$name.ogg" "$@" gain -12 repeat 1
}

music menu_music synth 0.5 pluck C4 : synth 0.5 pluck E4 : synth 0.5 pluck G4 : synth 0.5 pluck E4
music gameplay_music synth 0.25 square A2 gain -8 lowpass 800 : synth 0.25 square A2 gain -8 lowpass 800 \
  : synth 0.25 square C3 gain -8 lowpass 800 : synth 0.25 square D3 gain -8 lowpass 800

ls -l "$out"
