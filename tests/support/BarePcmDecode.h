#pragma once

// A plain FFmpeg decode of one audio stream into 16 kHz mono signed 16-bit PCM, written the way the
// FFmpeg examples do it, with nothing kept between calls: the reference that the media kit's pieces
// are checked and measured against. Users link libavformat, libavcodec, libavutil, libswresample.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// The stream's audio from `start` seconds for `seconds` (to its end when negative): seeks when the
// start is not 0, places the first decoded frame by its timestamp and drops what lies before the
// start. Empty when anything fails.
inline QByteArray barePcm(const QString& file, int streamIndex, double start = 0, double seconds = -1)
{
    constexpr int rate = 16000;
    QByteArray out;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(file).constData(), nullptr, nullptr) < 0) {
        return {};
    }
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok =
        avformat_find_stream_info(input, nullptr) >= 0 && streamIndex >= 0 && streamIndex < int(input->nb_streams);
    const AVStream* stream = ok ? input->streams[streamIndex] : nullptr;
    const AVCodec* codec = ok ? avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    ok = codec && (decoder = avcodec_alloc_context3(codec)) &&
         avcodec_parameters_to_context(decoder, stream->codecpar) >= 0;
    if (ok) {
        decoder->pkt_timebase = stream->time_base;
        ok = avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    const std::int64_t origin = ok && input->start_time != AV_NOPTS_VALUE
                                    ? av_rescale_q(input->start_time, AV_TIME_BASE_Q, stream->time_base)
                                    : 0;
    const std::int64_t from = std::llround(start * rate);
    if (ok && from > 0) {
        const std::int64_t target = av_rescale_q(from, AVRational{1, rate}, stream->time_base) + origin;
        ok = avformat_seek_file(input, streamIndex, INT64_MIN, target, target, 0) >= 0;
    }
    for (unsigned i = 0; ok && i < input->nb_streams; ++i) {
        input->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    std::optional<std::int64_t> outStart;
    AVChannelLayout mono{};
    av_channel_layout_default(&mono, 1);
    const auto convert = [&](const AVFrame* decoded) {
        if (decoded && !resampler) {
            AVChannelLayout layout{};
            if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&layout, decoded->ch_layout.nb_channels);
            } else {
                av_channel_layout_copy(&layout, &decoded->ch_layout);
            }
            ok = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, rate, &layout,
                                     AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr) >= 0 &&
                 swr_init(resampler) >= 0;
            av_channel_layout_uninit(&layout);
        }
        if (!ok || !resampler) {
            return;
        }
        const int capacity = swr_get_out_samples(resampler, decoded ? decoded->nb_samples : 0);
        if (capacity <= 0) {
            return;
        }
        const qsizetype before = out.size();
        out.resize(before + qsizetype(capacity) * 2);
        auto* target = reinterpret_cast<uint8_t*>(out.data() + before);
        const int made = swr_convert(resampler, &target, capacity,
                                     decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                                     decoded ? decoded->nb_samples : 0);
        ok = made >= 0;
        out.resize(before + qsizetype(std::max(made, 0)) * 2);
    };
    const auto receive = [&] {
        while (ok && avcodec_receive_frame(decoder, frame) >= 0) {
            if (!outStart) {
                outStart =
                    frame->best_effort_timestamp == AV_NOPTS_VALUE
                        ? from
                        : av_rescale_q_rnd(frame->best_effort_timestamp - origin, stream->time_base,
                                           AVRational{1, rate}, AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            }
            convert(frame);
            av_frame_unref(frame);
        }
    };
    const auto enough = [&] {
        return seconds >= 0 && outStart &&
               *outStart + out.size() / 2 >= std::max(*outStart, from) + std::llround(seconds * rate);
    };
    while (ok && !enough()) {
        const int read = av_read_frame(input, packet);
        if (read < 0) {
            avcodec_send_packet(decoder, nullptr);
            receive();
            convert(nullptr);
            break;
        }
        if (packet->stream_index == streamIndex) {
            avcodec_send_packet(decoder, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    av_channel_layout_uninit(&mono);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    if (!ok || !outStart) {
        return {};
    }
    const std::int64_t begin = std::max(*outStart, from);
    QByteArray span = out.mid((begin - *outStart) * 2);
    if (seconds >= 0) {
        span.truncate(std::llround(seconds * rate) * 2);
    }
    return span;
}
