#pragma once
// Frames of a local video file, in presentation order, as RGBA pictures (FFmpeg's libavformat,
// libavcodec and libswscale, loaded at the first Open). Only plain files are opened: no network
// or other protocols, so a path that came from configuration cannot turn into a request.
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/textures.h"

namespace qf::video {

struct VideoFrame {
  double time = 0;  // presentation time in seconds from the start of the stream
  ui::Picture picture;
};

class VideoDecoder {
 public:
  // The file's best video stream; null with `error` set when the file cannot be opened or holds
  // no video it can decode.
  static std::unique_ptr<VideoDecoder> Open(const std::string& path, std::string& error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const;
  int height() const;
  // Seconds from the start to the end of the last frame; an estimate from the container.
  double duration() const;

  // The next frame; none at the end of the stream or after a decoding error (see error()).
  std::optional<VideoFrame> Next();
  // Back to the first frame.
  bool Rewind();
  const std::string& error() const;

 private:
  struct Impl;
  explicit VideoDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf::video
