#pragma once

// FFmpeg for the players: include this instead of the FFmpeg headers. Each call goes
// through the table of medialoader.h, so FFmpeg is loaded by the first call, not at start.

#include "medialoader.h"

#define avformat_network_init(...) (::medialoader::ffmpeg().avformat_network_init(__VA_ARGS__))
#define avformat_alloc_context(...) (::medialoader::ffmpeg().avformat_alloc_context(__VA_ARGS__))
#define avformat_open_input(...) (::medialoader::ffmpeg().avformat_open_input(__VA_ARGS__))
#define avformat_close_input(...) (::medialoader::ffmpeg().avformat_close_input(__VA_ARGS__))
#define avformat_find_stream_info(...) (::medialoader::ffmpeg().avformat_find_stream_info(__VA_ARGS__))
#define av_find_best_stream(...) (::medialoader::ffmpeg().av_find_best_stream(__VA_ARGS__))
#define av_read_frame(...) (::medialoader::ffmpeg().av_read_frame(__VA_ARGS__))
#define av_seek_frame(...) (::medialoader::ffmpeg().av_seek_frame(__VA_ARGS__))
#define av_packet_alloc(...) (::medialoader::ffmpeg().av_packet_alloc(__VA_ARGS__))
#define av_packet_free(...) (::medialoader::ffmpeg().av_packet_free(__VA_ARGS__))
#define av_packet_unref(...) (::medialoader::ffmpeg().av_packet_unref(__VA_ARGS__))
#define av_dict_set(...) (::medialoader::ffmpeg().av_dict_set(__VA_ARGS__))
#define av_dict_free(...) (::medialoader::ffmpeg().av_dict_free(__VA_ARGS__))
#define av_rescale_q(...) (::medialoader::ffmpeg().av_rescale_q(__VA_ARGS__))
#define av_strerror(...) (::medialoader::ffmpeg().av_strerror(__VA_ARGS__))
