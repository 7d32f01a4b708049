// Makes the onboarding film and its poster at build time from the onboarding art: every frame of
// OnboardingFilmScene encoded as H.264 in MP4 without audio, and frame 0 as the poster PNG.
//
//   quibrel_onboarding_film_maker OUTPUT_FOLDER
//
// Runs on Qt's offscreen platform; a build tool, not part of the application.
#include "ui/onboarding/OnboardingFilmFiles.h"
#include "ui/onboarding/OnboardingFilmScene.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// FFmpeg reports errors as negative numbers, while zero and positive results mean success, so only
// the former throw. The exception ends up in main, which prints it.
void check(int result, const char* what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// The output file hangs on the context, so it must be closed before the context is freed. `pb` is
// still null when a failure comes before the file is opened.
struct FormatCloser
{
    void operator()(AVFormatContext* format) const
    {
        if (format && format->pb) {
            avio_closep(&format->pb);
        }
        avformat_free_context(format);
    }
};

// Takes out everything the encoder has ready. One frame sent may yield no packet or several, as
// the encoder can hold frames back. EAGAIN means that it wants more input, and EOF that it is
// empty after the final flush; both end the loop normally.
void writePackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream)
{
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    while (true) {
        const int received = avcodec_receive_packet(codec, packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        check(received, "encoding a frame");
        // The encoder counts in frames, but the muxer may have chosen finer ticks. At 30 frames a
        // second and 15360 ticks a second, for example, time 2 becomes 1024.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The call takes over the packet's data and leaves the packet blank, so the same one can
        // receive the next.
        check(av_interleaved_write_frame(format, packet.get()), "writing a packet");
    }
}

// The order is fixed by FFmpeg: configure and open the encoder, describe the stream from it, open
// the file, write the header, then packets, then the trailer. The smart pointers release
// everything if a step throws.
void makeFilm(const QString& path)
{
    const QSize size = OnboardingFilmScene::size;
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* rawFormat = nullptr;
    check(avformat_alloc_output_context2(&rawFormat, nullptr, "mp4", file.constData()), "making the MP4 output");
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);

    // libx264 is preferred because the preset and quality options below are its own; another H.264
    // encoder is the fallback.
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) {
        encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    if (!encoder) {
        throw std::runtime_error("no H.264 encoder");
    }
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
        avcodec_alloc_context3(encoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
    codec->width = size.width();
    codec->height = size.height();
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, OnboardingFilmScene::framesPerSecond};
    codec->framerate = AVRational{OnboardingFilmScene::framesPerSecond, 1};
    // A group of as many frames as one second holds puts key frames at most a second apart, which
    // keeps seeking quick.
    codec->gop_size = OnboardingFilmScene::framesPerSecond;
    codec->max_b_frames = 0;
    // MP4 keeps the codec's parameters in the file header instead of repeating them in the stream.
    // The flag must be set before the encoder is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The same bytes on every build: one thread, a fixed quality.
    codec->thread_count = 1;
    av_opt_set(codec->priv_data, "preset", "medium", 0);
    av_opt_set(codec->priv_data, "crf", "18", 0);
    check(avcodec_open2(codec.get(), encoder, nullptr), "opening the H.264 encoder");

    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    if (!stream) {
        throw std::runtime_error("no stream");
    }
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    // Possible only once the encoder is open, since opening it produces the header data copied
    // here.
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "describing the stream");
    check(avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE), "opening the film file");
    check(avformat_write_header(format.get(), nullptr), "writing the MP4 header");

    // Both sizes are equal, so this converts only the pixel format, from BGRA to planar YUV with
    // halved colour resolution.
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
        sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(), AV_PIX_FMT_YUV420P,
                       SWS_BICUBIC, nullptr, nullptr, nullptr),
        sws_freeContext);
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    frame->format = codec->pix_fmt;
    frame->width = size.width();
    frame->height = size.height();
    check(av_frame_get_buffer(frame.get(), 0), "allocating a frame");

    for (int index = 0; index < OnboardingFilmScene::frameCount; ++index) {
        // Format_RGB32 is 0xffRRGGBB words: B, G, R, A bytes in memory on this little-endian machine.
        const QImage picture = OnboardingFilmScene::frame(index).convertToFormat(QImage::Format_RGB32);
        // The encoder may still hold a reference to the last picture's buffer. This gives the
        // frame a new buffer in that case; otherwise drawing the next picture would change one not
        // yet encoded.
        check(av_frame_make_writable(frame.get()), "reusing a frame");
        const uint8_t* source[] = {picture.constBits()};
        const int stride[] = {int(picture.bytesPerLine())};
        sws_scale(scaler.get(), source, stride, 0, size.height(), frame->data, frame->linesize);
        // The time base is one frame, so the index itself is the presentation time.
        frame->pts = index;
        check(avcodec_send_frame(codec.get(), frame.get()), "sending a frame");
        writePackets(codec.get(), format.get(), stream);
    }
    // A null frame tells the encoder that no more will come, and the following call collects the
    // packets it held back.
    check(avcodec_send_frame(codec.get(), nullptr), "ending the film");
    writePackets(codec.get(), format.get(), stream);
    // Writes the index of the MP4, without which the file cannot be played, so it must follow the
    // last packet and precede the closing of the file.
    check(av_write_trailer(format.get()), "writing the MP4 trailer");
}

} // namespace

// Returns 2 for a wrong call and 1 for a failure, so that a build step can stop. The poster is
// written first and stays in place if the film then fails.
int main(int argc, char** argv)
{
    // Must be set before the application object exists, because its constructor loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Checked after the constructor, which removes the options Qt recognises from `argc` and
    // `argv`.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    try {
        const QString poster = folder.filePath(QString::fromLatin1(OnboardingFilmFiles::posterName));
        if (!OnboardingFilmScene::frame(0).save(poster, "PNG")) {
            throw std::runtime_error("cannot write the poster");
        }
        makeFilm(folder.filePath(QString::fromLatin1(OnboardingFilmFiles::filmName)));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "onboarding film: %s\n", failure.what());
        return 1;
    }
    return 0;
}
