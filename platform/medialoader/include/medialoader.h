#pragma once

// libvlc and FFmpeg as the players call them: through tables of their functions,
// filled when a player first needs the library. A library that cannot be loaded, or
// lacks one of the functions, is not used: every function of its table fails (null,
// 0, nothing; the callers' first call is one that makes an object, and null is their
// failure), and it is reported once in the log.
//
// Code that calls libvlc includes "lazyvlc.h" instead of <vlc/vlc.h>, and code that
// calls FFmpeg includes "lazyffmpeg.h": the calls keep their names and go through
// the tables. A function missing from the lists below fails to link, as nothing
// links the libraries themselves: add it to its list.

#include "medialoader_export.h"

#include <vlc/vlc.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#define MEDIALOADER_VLC_FUNCTIONS(X) \
    X(libvlc_new) X(libvlc_release) X(libvlc_free) X(libvlc_errmsg) \
    X(libvlc_event_attach) X(libvlc_event_detach) \
    X(libvlc_media_new_path) X(libvlc_media_new_location) X(libvlc_media_add_option) \
    X(libvlc_media_release) X(libvlc_media_event_manager) X(libvlc_media_get_duration) \
    X(libvlc_media_get_mrl) X(libvlc_media_get_parsed_status) X(libvlc_media_parse_with_options) \
    X(libvlc_media_get_state) X(libvlc_media_tracks_get) X(libvlc_media_tracks_release) \
    X(libvlc_media_player_new) X(libvlc_media_player_new_from_media) X(libvlc_media_player_release) \
    X(libvlc_media_player_set_media) X(libvlc_media_player_get_media) \
    X(libvlc_media_player_event_manager) X(libvlc_media_player_play) X(libvlc_media_player_pause) \
    X(libvlc_media_player_set_pause) X(libvlc_media_player_stop) X(libvlc_media_player_is_playing) \
    X(libvlc_media_player_get_state) X(libvlc_media_player_get_length) X(libvlc_media_player_get_time) \
    X(libvlc_media_player_set_time) X(libvlc_media_player_get_position) \
    X(libvlc_media_player_set_position) X(libvlc_media_player_get_rate) X(libvlc_media_player_set_rate) \
    X(libvlc_media_player_is_seekable) X(libvlc_media_player_can_pause) X(libvlc_media_player_get_fps) \
    X(libvlc_media_player_set_hwnd) X(libvlc_media_player_set_xwindow) X(libvlc_media_player_set_nsobject) \
    X(libvlc_audio_get_volume) X(libvlc_audio_set_volume) X(libvlc_audio_get_mute) X(libvlc_audio_set_mute) \
    X(libvlc_audio_get_track) X(libvlc_audio_set_track) \
    X(libvlc_video_get_track_count) X(libvlc_video_get_size) X(libvlc_video_set_aspect_ratio) \
    X(libvlc_video_set_key_input) X(libvlc_video_set_mouse_input) X(libvlc_video_take_snapshot)

#define MEDIALOADER_FFMPEG_FUNCTIONS(X) \
    X(avformat_network_init) X(avformat_alloc_context) X(avformat_open_input) X(avformat_close_input) \
    X(avformat_find_stream_info) X(av_find_best_stream) X(av_read_frame) X(av_seek_frame) \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) \
    X(av_dict_set) X(av_dict_free) X(av_rescale_q) X(av_strerror)

// Some of the listed libvlc functions are marked deprecated; the tables still hold them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace medialoader {

#define MEDIALOADER_SLOT(name) decltype(&::name) name;

struct VlcFunctions
{
    MEDIALOADER_VLC_FUNCTIONS(MEDIALOADER_SLOT)
};

struct FfmpegFunctions
{
    MEDIALOADER_FFMPEG_FUNCTIONS(MEDIALOADER_SLOT)
};

#undef MEDIALOADER_SLOT

// The tables; the first call loads the library (thread-safe).
MEDIALOADER_EXPORT const VlcFunctions &vlc();
MEDIALOADER_EXPORT const FfmpegFunctions &ffmpeg();

// Whether the library is loaded and every listed function was found, without loading it.
MEDIALOADER_EXPORT bool vlcLoaded();
MEDIALOADER_EXPORT bool ffmpegLoaded();

} // namespace medialoader

#pragma GCC diagnostic pop
