/*
 * Playback keeps one decoded frame waiting in `pending_` and hands it to the target texture once
 * the clip's clock reaches its time. Play opens the decoder and shows what is due at time 0; each
 * Update while playing moves the clock on and shows due frames again. When no frame waits and the
 * clip's length has passed, ReachEnd starts a new lap or stops, and runs the end wiring in both
 * cases.
 */
#include "engine/video/video_player.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

namespace qf {

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Play() {
  // Clears the clock and the frame count first, so a failed open leaves the player stopped at
  // frame -1.
  Stop();
  std::string error;
  decoder_ = video::VideoDecoder::Open(url, error);
  if (!decoder_) {
    Log::Error("video cannot be played: " + url + " (" + error + ")");
    return;
  }
  width = decoder_->width();
  height = decoder_->height();
  isPlaying = true;
  Log::Info("video playing: " + url);
  pending_ = decoder_->Next();
  ShowDueFrames();
}

void VideoPlayer::Stop() {
  isPlaying = false;
  decoder_.reset();
  pending_.reset();
  frame = -1;
  time = 0;
  lastFrameTime_ = 0;
}

void VideoPlayer::Update() {
  if (!isPlaying) return;
  time += Time::deltaTime();
  ShowDueFrames();
  // The last frame stays on show for the rest of the clip's length.
  if (!pending_ && time + kTimeSlack >= std::max(decoder_->duration(), lastFrameTime_)) ReachEnd();
}

void VideoPlayer::ShowDueFrames() {
  // A long frame (a slow machine, a big step of game time) skips the frames it passed over.
  while (pending_ && pending_->time <= time + kTimeSlack) {
    // The last frame may be timed after the decoder's stated duration; the later of the two ends
    // the lap.
    lastFrameTime_ = pending_->time;
    ui::Textures::Put(targetTexture, std::move(pending_->picture));
    ++frame;
    pending_ = decoder_->Next();
  }
}

void VideoPlayer::ReachEnd() {
  if (!decoder_->error().empty()) Log::Error("video " + url + ": " + decoder_->error());
  // A lap that showed no frame still has `frame` at -1 and is not repeated.
  if (isLooping && frame >= 0 && decoder_->Rewind()) {
    // The overshoot carries into the next lap: a 10 s clip with its clock at 10.02 restarts at
    // 0.02.
    time = std::max(0.0, time - std::max(decoder_->duration(), lastFrameTime_));
    frame = -1;
    pending_ = decoder_->Next();
    ShowDueFrames();
  } else {
    isPlaying = false;
    Log::Info("video ended: " + url);
  }
  // Runs last, so a listener finds the new lap already begun or `isPlaying` already false.
  loopPointReached.Invoke();
}

QF_REGISTER_TYPE(VideoPlayer) {
  type.field("url", &VideoPlayer::url);
  type.field("targetTexture", &VideoPlayer::targetTexture);
  type.field("isLooping", &VideoPlayer::isLooping);
  type.field("loopPointReached", &VideoPlayer::loopPointReached);
  type.field("isPlaying", &VideoPlayer::isPlaying);
  type.field("frame", &VideoPlayer::frame);
  type.field("time", &VideoPlayer::time);
  type.field("width", &VideoPlayer::width);
  type.field("height", &VideoPlayer::height);
  type.op("Play", &VideoPlayer::Play);
  type.op("Stop", &VideoPlayer::Stop);
}

}  // namespace qf
