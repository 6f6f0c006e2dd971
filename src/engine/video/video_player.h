#pragma once
// A video player for a local file: decodes its frames into a picture of ui::Textures under
// `targetTexture`, which a RawImage shows, paced on scaled game time (it stands still while the
// game is paused). Headless runs decode too, so the driver sees what plays: `isPlaying`,
// `frame`, `time` and the log lines "video playing: PATH", "video ended: PATH".
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/wiring.h"
#include "engine/video/video_decoder.h"

namespace qf {

class VideoPlayer : public Component {
 public:
  std::string url;                         // a local file path
  std::string targetTexture = "VideoFrame";
  bool isLooping = false;
  Wiring loopPointReached;                 // runs each time playback reaches the end

  // What plays; set by the player, read by the game and the driver.
  bool isPlaying = false;
  int frame = -1;     // the frame on show, from 0 in each lap; -1 before the first
  double time = 0;    // seconds played in this lap
  int width = 0, height = 0;

  ~VideoPlayer() override;
  // Starts `url` from its first frame; a file that cannot be played logs an error and leaves
  // the picture as it was.
  void Play();
  void Stop();
  void Update() override;
  void OnDisable() override { Stop(); }

 private:
  void ShowDueFrames();
  void ReachEnd();

  std::unique_ptr<video::VideoDecoder> decoder_;
  std::optional<video::VideoFrame> pending_;  // the next frame, decoded ahead of its time
  double lastFrameTime_ = 0;
};

}  // namespace qf
