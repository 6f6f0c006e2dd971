#pragma once
// FFmpeg's libavformat, libavcodec, libswscale and libavutil, opened at run time by the first
// video decoded (with the codec libraries they bring along, the bulk of a start's libraries
// otherwise). Include this instead of FFmpeg's headers; their names then call through the
// table ffmpeg::Load() fills.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "engine/platform/dynamic_library.h"

#define QF_AVFORMAT_FUNCTIONS(X)                                                                    \
  X(av_find_best_stream) X(av_read_frame) X(av_seek_frame) X(avformat_close_input) \
  X(avformat_find_stream_info) X(avformat_open_input)
#define QF_AVCODEC_FUNCTIONS(X)                                                                       \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(avcodec_alloc_context3) X(avcodec_flush_buffers) \
  X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)      \
  X(avcodec_send_packet)
#define QF_SWSCALE_FUNCTIONS(X) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)
#define QF_AVUTIL_FUNCTIONS(X)                                                                   \
  X(av_dict_free) X(av_dict_set) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_log_set_level) \
  X(av_strerror)

namespace qf::ffmpeg {

struct Functions {
  QF_AVFORMAT_FUNCTIONS(QF_DYNAMIC_SLOT)
  QF_AVCODEC_FUNCTIONS(QF_DYNAMIC_SLOT)
  QF_SWSCALE_FUNCTIONS(QF_DYNAMIC_SLOT)
  QF_AVUTIL_FUNCTIONS(QF_DYNAMIC_SLOT)
};
extern Functions functions;

// Opens the four libraries once; false, with an error in the log, when one or a function is
// missing.
bool Load();

}  // namespace qf::ffmpeg

#define av_find_best_stream ::qf::ffmpeg::functions.av_find_best_stream_
#define av_read_frame ::qf::ffmpeg::functions.av_read_frame_
#define av_seek_frame ::qf::ffmpeg::functions.av_seek_frame_
#define avformat_close_input ::qf::ffmpeg::functions.avformat_close_input_
#define avformat_find_stream_info ::qf::ffmpeg::functions.avformat_find_stream_info_
#define avformat_open_input ::qf::ffmpeg::functions.avformat_open_input_
#define av_packet_alloc ::qf::ffmpeg::functions.av_packet_alloc_
#define av_packet_free ::qf::ffmpeg::functions.av_packet_free_
#define av_packet_unref ::qf::ffmpeg::functions.av_packet_unref_
#define avcodec_alloc_context3 ::qf::ffmpeg::functions.avcodec_alloc_context3_
#define avcodec_flush_buffers ::qf::ffmpeg::functions.avcodec_flush_buffers_
#define avcodec_free_context ::qf::ffmpeg::functions.avcodec_free_context_
#define avcodec_open2 ::qf::ffmpeg::functions.avcodec_open2_
#define avcodec_parameters_to_context ::qf::ffmpeg::functions.avcodec_parameters_to_context_
#define avcodec_receive_frame ::qf::ffmpeg::functions.avcodec_receive_frame_
#define avcodec_send_packet ::qf::ffmpeg::functions.avcodec_send_packet_
#define sws_freeContext ::qf::ffmpeg::functions.sws_freeContext_
#define sws_getCachedContext ::qf::ffmpeg::functions.sws_getCachedContext_
#define sws_scale ::qf::ffmpeg::functions.sws_scale_
#define av_dict_free ::qf::ffmpeg::functions.av_dict_free_
#define av_dict_set ::qf::ffmpeg::functions.av_dict_set_
#define av_frame_alloc ::qf::ffmpeg::functions.av_frame_alloc_
#define av_frame_free ::qf::ffmpeg::functions.av_frame_free_
#define av_frame_unref ::qf::ffmpeg::functions.av_frame_unref_
#define av_log_set_level ::qf::ffmpeg::functions.av_log_set_level_
#define av_strerror ::qf::ffmpeg::functions.av_strerror_
