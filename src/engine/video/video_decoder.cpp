/*
 * Decodes one video file through FFmpeg into timed RGBA pictures. Open builds the whole state in
 * Impl or returns null with a reason; each Next then feeds packets until the codec yields a frame,
 * dates it and converts it. Impl carries the last time, the draining state and the error between
 * calls, and Rewind resets them so the file can play again.
 */
#include "engine/video/video_decoder.h"

#include <filesystem>

#include "engine/video/ffmpeg_library.h"

namespace qf::video {
namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

}  // namespace

// Creating one allocates through FFmpeg's function table, so ffmpeg::Load must have succeeded
// first. Members are destroyed in reverse order, the codec before the format.
struct VideoDecoder::Impl {
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVCodecContext, CodecFreer> codec;
  std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  int stream = -1;
  double timeBase = 0;
  double frameInterval = 0;  // from the stream's average rate, for frames without a timestamp
  double lastTime = -1;
  bool draining = false;  // the file is read to its end; the decoder gives out what it holds
  std::string error;

  // Feeds the decoder until it has a frame; false at the end or on an error.
  bool Receive() {
    for (;;) {
      int got = avcodec_receive_frame(codec.get(), frame.get());
      if (got == 0) return true;
      if (got == AVERROR_EOF) return false;
      if (got != AVERROR(EAGAIN)) return Fail("decoding", got);
      // Nothing is left to feed, so a decoder that still asks for input ends the loop here.
      if (draining) return false;
      int read = av_read_frame(format.get(), packet.get());
      if (read == AVERROR_EOF) {
        draining = true;
        // A null packet tells the decoder that no more will come, so it hands out the frames it
        // held back.
        avcodec_send_packet(codec.get(), nullptr);
        continue;
      }
      if (read < 0) return Fail("reading", read);
      if (packet->stream_index == stream) {
        int sent = avcodec_send_packet(codec.get(), packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
          av_packet_unref(packet.get());
          return Fail("decoding", sent);
        }
      }
      // Packets of other streams, such as sound, arrive here unsent; each one read is released
      // before the next.
      av_packet_unref(packet.get());
    }
  }

  bool Fail(const char* what, int code) {
    error = std::string(what) + ": " + AvError(code);
    return false;
  }

  double FrameTime() {
    int64_t stamp = frame->best_effort_timestamp;
    // Without a timestamp a frame follows the last by one interval: at 25 frames a second, 1.00 is
    // followed by 1.04; the first gets 0.
    if (stamp == AV_NOPTS_VALUE) return lastTime < 0 ? 0 : lastTime + frameInterval;
    int64_t start = format->streams[stream]->start_time;
    // With a time base of 1/90000, a start of 3000 and a stamp of 93000 give 90000 / 90000 = 1
    // second.
    return double(stamp - (start == AV_NOPTS_VALUE ? 0 : start)) * timeBase;
  }

  ui::Picture ToRgba() {
    const int w = frame->width, h = frame->height;
    // FFmpeg returns the same scaler, or frees it and makes another when the size or format
    // changes, so ownership is given up first and taken back from the answer.
    scaler.reset(sws_getCachedContext(scaler.release(), w, h, AVPixelFormat(frame->format), w, h,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    ui::Picture picture{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {w * 4, 0, 0, 0};
    if (scaler) sws_scale(scaler.get(), frame->data, frame->linesize, 0, h, planes, strides);
    return picture;
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error) {
  if (!ffmpeg::Load()) {
    error = "no video decoder (FFmpeg's libraries are missing)";
    return nullptr;
  }
  // FFmpeg's own messages would bypass the game's log; failures are reported there instead.
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "no such file";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* format = nullptr;
  int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    error = "opening: " + AvError(opened);
    return nullptr;
  }
  // Adopted only after success, since a failed opening frees the context itself.
  impl->format.reset(format);
  if (int found = avformat_find_stream_info(format, nullptr); found < 0) {
    error = "reading the streams: " + AvError(found);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  impl->stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (impl->stream < 0 || !codec) {
    error = "no video stream";
    return nullptr;
  }
  AVStream* stream = format->streams[impl->stream];
  impl->codec.reset(avcodec_alloc_context3(codec));
  if (!impl->codec || avcodec_parameters_to_context(impl->codec.get(), stream->codecpar) < 0 ||
      avcodec_open2(impl->codec.get(), codec, nullptr) < 0) {
    error = "no decoder for the video";
    return nullptr;
  }
  impl->timeBase = av_q2d(stream->time_base);
  AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
  // The inverse of the rate is the gap between frames: 25/1 gives 0.04 s, also the fallback when
  // neither rate is known.
  impl->frameInterval = rate.num ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

int VideoDecoder::width() const { return impl_->codec->width; }
int VideoDecoder::height() const { return impl_->codec->height; }

double VideoDecoder::duration() const {
  AVStream* stream = impl_->format->streams[impl_->stream];
  if (stream->duration != AV_NOPTS_VALUE) return double(stream->duration) * impl_->timeBase;
  // The container counts in AV_TIME_BASE units, not the stream's time base: 10500000 is 10.5 s.
  if (impl_->format->duration != AV_NOPTS_VALUE) return double(impl_->format->duration) / AV_TIME_BASE;
  return 0;
}

std::optional<VideoFrame> VideoDecoder::Next() {
  if (!impl_->Receive()) return std::nullopt;
  // Dated before lastTime moves on, as a frame without a timestamp counts from the one before.
  VideoFrame out{impl_->FrameTime(), impl_->ToRgba()};
  impl_->lastTime = out.time;
  av_frame_unref(impl_->frame.get());
  return out;
}

bool VideoDecoder::Rewind() {
  int sought = av_seek_frame(impl_->format.get(), impl_->stream, 0, AVSEEK_FLAG_BACKWARD);
  if (sought < 0) return impl_->Fail("rewinding", sought);
  // Drops what the decoder held from the old position and ends its drained state, in which it
  // would accept no more packets.
  avcodec_flush_buffers(impl_->codec.get());
  impl_->draining = false;
  impl_->lastTime = -1;
  impl_->error.clear();
  return true;
}

const std::string& VideoDecoder::error() const { return impl_->error; }

}  // namespace qf::video
