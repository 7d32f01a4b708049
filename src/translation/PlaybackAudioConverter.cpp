/*
 * Decodes one audio stream of a media file, converts it to 16-bit samples and writes them as a
 * FLAC file. convert() creates the empty target, then run() builds the chain inside a Conversion
 * and feeds it: receiveFrames() passes decoded frames through resample() into the FIFO,
 * encodeFifo() cuts the FIFO into encoder-sized frames, and writePackets() hands the encoded
 * packets to the muxer. At the end of the input the stages are drained in that same order, because
 * each may hold samples back. An exception unwinds through Conversion's destructor, which closes
 * the file before convert() deletes it.
 */
#include "translation/PlaybackAudioConverter.h"

#include "audio/FFmpegLibrary.h"
#include "core/Background.h"
#include "translation/AudioExtractor.h"
#include "translation/MediaPlaybackError.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

[[noreturn]] void fail()
{
    throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
}

// FFmpeg reports errors as negative codes. Zero and positive results pass, so calls that answer a
// count, such as swr_convert, can be checked here too.
void check(int result)
{
    if (result < 0) {
        fail();
    }
}

// Everything one conversion holds, released in one place.
struct Conversion
{
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Shared by both ends: run() reads input packets into it and writePackets() receives encoded
    // ones. The decoder has already taken the input data when receiveFrames() runs, so overwriting
    // the packet there loses nothing.
    AVPacket* packet = ffmpeg().av_packet_alloc();
    AVFrame* frame = ffmpeg().av_frame_alloc();
    AVFrame* encoded = ffmpeg().av_frame_alloc();
    // Owned by the output context and freed with it, so the destructor leaves it alone.
    AVStream* stream = nullptr;
    // Samples per channel sent to the encoder so far. It is also the next frame's timestamp, and
    // zero at the end means the track gave no audio.
    int64_t samplesWritten = 0;

    // Also runs after a failure halfway through the setup. FFmpeg's free functions accept null,
    // but output needs its own test because its pb member is read, and pb must be closed before
    // the context holding it is freed.
    ~Conversion()
    {
        ffmpeg().av_audio_fifo_free(fifo);
        ffmpeg().swr_free(&resampler);
        ffmpeg().avcodec_free_context(&encoder);
        if (output) {
            ffmpeg().avio_closep(&output->pb);
            ffmpeg().avformat_free_context(output);
        }
        ffmpeg().avcodec_free_context(&decoder);
        ffmpeg().avformat_close_input(&input);
        ffmpeg().av_frame_free(&encoded);
        ffmpeg().av_frame_free(&frame);
        ffmpeg().av_packet_free(&packet);
    }

    void writePackets()
    {
        while (true) {
            const int received = ffmpeg().avcodec_receive_packet(encoder, packet);
            // Both are normal ends: the encoder wants more input, or it has been flushed
            // completely.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            check(received);
            // avformat_write_header may have replaced the stream's time base, so timestamps
            // counted in the encoder's base are converted first.
            ffmpeg().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(ffmpeg().av_interleaved_write_frame(output, packet));
        }
    }

    // Encodes whole encoder frames from the FIFO; with `all`, the short rest as well.
    void encodeFifo(bool all)
    {
        const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 4608;
        // With a frame size of 4608 and 10000 samples waiting, two frames are sent and 784 samples
        // stay for the next call. With `all` they go out as a third, short frame, which an encoder
        // with a fixed frame size accepts only as the last one.
        while (ffmpeg().av_audio_fifo_size(fifo) >= frameSize || (all && ffmpeg().av_audio_fifo_size(fifo) > 0)) {
            const int count = std::min(ffmpeg().av_audio_fifo_size(fifo), frameSize);
            // The encoder may still hold the previous buffer. Dropping this reference and
            // allocating anew keeps the next read from overwriting it; the format, layout and
            // count must be set before av_frame_get_buffer.
            ffmpeg().av_frame_unref(encoded);
            encoded->nb_samples = count;
            encoded->format = encoder->sample_fmt;
            encoded->sample_rate = encoder->sample_rate;
            check(ffmpeg().av_channel_layout_copy(&encoded->ch_layout, &encoder->ch_layout));
            check(ffmpeg().av_frame_get_buffer(encoded, 0));
            if (ffmpeg().av_audio_fifo_read(fifo, reinterpret_cast<void**>(encoded->data), count) != count) {
                fail();
            }
            encoded->pts = samplesWritten;
            samplesWritten += count;
            check(ffmpeg().avcodec_send_frame(encoder, encoded));
            writePackets();
        }
    }

    // Resamples what the decoder has (or, without a frame, what the resampler still holds).
    void resample(const AVFrame* decoded)
    {
        const int inSamples = decoded ? decoded->nb_samples : 0;
        // An upper bound that includes samples held back from earlier calls, so the buffer can
        // take everything swr_convert has to give.
        const int capacity = ffmpeg().swr_get_out_samples(resampler, inSamples);
        if (capacity <= 0) {
            return;
        }
        uint8_t* buffer = nullptr;
        check(ffmpeg().av_samples_alloc(&buffer, nullptr, encoder->ch_layout.nb_channels, capacity, encoder->sample_fmt,
                                        0));
        // Frees the buffer on every way out, including the exceptions thrown below.
        const std::unique_ptr<uint8_t, void (*)(uint8_t*)> owner(buffer, [](uint8_t* p) { ffmpeg().av_free(p); });
        // A null input with a count of 0 flushes the resampler. extended_data is used rather than
        // data, since planar audio with more than 8 channels has more planes than data can point
        // to.
        const int converted =
            ffmpeg().swr_convert(resampler, &buffer, capacity,
                                 decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, inSamples);
        check(converted);
        if (converted > 0 &&
            ffmpeg().av_audio_fifo_write(fifo, reinterpret_cast<void**>(&buffer), converted) != converted) {
            fail();
        }
    }

    // One packet can yield no frame, one or several. Encoding after each frame leaves less than
    // one encoder frame in the FIFO.
    void receiveFrames()
    {
        while (true) {
            const int received = ffmpeg().avcodec_receive_frame(decoder, frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            check(received);
            resample(frame);
            ffmpeg().av_frame_unref(frame);
            encodeFifo(false);
        }
    }
};

void run(const QString& mediaFile, int streamIndex, const QString& path)
{
    Conversion c;
    if (!c.packet || !c.frame || !c.encoded) {
        fail();
    }
    c.input = AudioExtractor::openInput(mediaFile);
    if (!c.input || streamIndex < 0 || streamIndex >= static_cast<int>(c.input->nb_streams)) {
        fail();
    }
    const AVStream* source = c.input->streams[streamIndex];
    if (source->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        fail();
    }
    // Lets the demuxer skip the other streams; the read loop still compares the index, as
    // discarding is only a request.
    for (unsigned i = 0; i < c.input->nb_streams; ++i) {
        c.input->streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVCodec* decoderCodec = ffmpeg().avcodec_find_decoder(source->codecpar->codec_id);
    if (!decoderCodec || !(c.decoder = ffmpeg().avcodec_alloc_context3(decoderCodec))) {
        fail();
    }
    check(ffmpeg().avcodec_parameters_to_context(c.decoder, source->codecpar));
    check(ffmpeg().avcodec_open2(c.decoder, decoderCodec, nullptr));
    // Some streams state only a channel count. The encoder and resampler need a real layout, so
    // the default one for that count is used.
    if (c.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = c.decoder->ch_layout.nb_channels;
        ffmpeg().av_channel_layout_uninit(&c.decoder->ch_layout);
        ffmpeg().av_channel_layout_default(&c.decoder->ch_layout, channels);
    }

    const AVCodec* encoderCodec = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_FLAC);
    if (!encoderCodec || !(c.encoder = ffmpeg().avcodec_alloc_context3(encoderCodec))) {
        fail();
    }
    c.encoder->sample_fmt = AV_SAMPLE_FMT_S16;
    c.encoder->sample_rate = c.decoder->sample_rate;
    // FLAC holds at most 8 channels; a track with more is mixed down to stereo by the resampler.
    if (c.decoder->ch_layout.nb_channels <= 8) {
        check(ffmpeg().av_channel_layout_copy(&c.encoder->ch_layout, &c.decoder->ch_layout));
    } else {
        ffmpeg().av_channel_layout_default(&c.encoder->ch_layout, 2);
    }
    c.encoder->time_base = AVRational{1, c.encoder->sample_rate};
    check(ffmpeg().avformat_alloc_output_context2(&c.output, nullptr, "flac", nullptr));
    // Must be set before the encoder is opened, as must the format, rate, layout and time base
    // above.
    if (c.output->oformat->flags & AVFMT_GLOBALHEADER) {
        c.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(ffmpeg().avcodec_open2(c.encoder, encoderCodec, nullptr));
    c.stream = ffmpeg().avformat_new_stream(c.output, nullptr);
    if (!c.stream) {
        fail();
    }
    check(ffmpeg().avcodec_parameters_from_context(c.stream->codecpar, c.encoder));
    c.stream->time_base = c.encoder->time_base;
    check(ffmpeg().avio_open(&c.output->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE));
    check(ffmpeg().avformat_write_header(c.output, nullptr));

    check(ffmpeg().swr_alloc_set_opts2(&c.resampler, &c.encoder->ch_layout, c.encoder->sample_fmt,
                                       c.encoder->sample_rate, &c.decoder->ch_layout, c.decoder->sample_fmt,
                                       c.decoder->sample_rate, 0, nullptr));
    check(ffmpeg().swr_init(c.resampler));
    // 4096 is only the initial size: av_audio_fifo_write enlarges the FIFO when needed.
    c.fifo = ffmpeg().av_audio_fifo_alloc(c.encoder->sample_fmt, c.encoder->ch_layout.nb_channels, 4096);
    if (!c.fifo) {
        fail();
    }

    while (true) {
        const int read = ffmpeg().av_read_frame(c.input, c.packet);
        if (read == AVERROR_EOF) {
            break;
        }
        check(read);
        if (c.packet->stream_index == streamIndex) {
            const int sent = ffmpeg().avcodec_send_packet(c.decoder, c.packet);
            // A damaged packet is skipped, as a player would.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) {
                ffmpeg().av_packet_unref(c.packet);
                fail();
            }
            c.receiveFrames();
        }
        ffmpeg().av_packet_unref(c.packet);
    }
    // A null packet starts the decoder's drain. Its last frames must reach the resampler before
    // that is flushed, and the FIFO must be emptied before the encoder gets its own null frame;
    // the trailer follows the last packet.
    check(ffmpeg().avcodec_send_packet(c.decoder, nullptr));
    c.receiveFrames();
    c.resample(nullptr);
    c.encodeFifo(true);
    check(ffmpeg().avcodec_send_frame(c.encoder, nullptr));
    c.writePackets();
    check(ffmpeg().av_write_trailer(c.output));
    if (c.samplesWritten == 0) {
        fail();
    }
}

} // namespace

QString PlaybackAudioConverter::convert(const QString& mediaFile, int streamIndex, const QString& folder)
{
    // The random part keeps repeated conversions of the same track from claiming one name; O_EXCL
    // below refuses a name that already exists.
    const QString path = QDir(folder).filePath(
        QStringLiteral("track-%1-%2.flac").arg(streamIndex).arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Made owner-only before FFmpeg writes into it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        fail();
    }
    ::close(descriptor);
    try {
        run(mediaFile, streamIndex, path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

// The strings are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<QString> PlaybackAudioConverter::prepare(QString mediaFile, int streamIndex, QString folder)
{
    auto converting =
        Background::run([mediaFile, streamIndex, folder] { return convert(mediaFile, streamIndex, folder); });
    co_return co_await converting;
}
