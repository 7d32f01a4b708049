/*
 * Converts interleaved 16-bit PCM to AAC and writes it into an MPEG-4 audio file through FFmpeg.
 * The constructor opens the whole chain. write() then passes samples through the resampler into
 * `pending`, cuts whole AAC frames from it, and moves each packet the encoder gives back into the
 * file. finish() pushes out what the resampler, `pending` and the encoder still hold, then writes
 * the index, without which the file is incomplete. All of this works on one State, whose sample
 * counters give the input cap and the timestamps.
 */
#include "dictation/CaptureEncoder.h"

#include "audio/FFmpegLibrary.h"
#include "core/FileSystemError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::string describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

// Throws Error for a negative FFmpeg result.
int check(int result, const char* operation)
{
    if (result < 0) {
        throw CaptureEncoder::Error(operation, result);
    }
    return result;
}

} // namespace

CaptureEncoder::Error::Error(const char* operation, int code)
    : m_what(std::string("capture encoder: ") + operation + ": " + describe(code))
{
}

// Owns every FFmpeg object of one recording. The pointers start null and the FFmpeg free functions
// accept null, so the destructor also cleans up after an open() that threw halfway.
struct CaptureEncoder::State
{
    // FFmpeg is opened before anything of it is made, so the destructor always finds it.
    State() { ffmpeg(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    QByteArray path;
    // Set once this object has made the file. The constructor deletes the file after a failure
    // only when this is true, so a file that already existed is left alone.
    bool created = false;
    bool finished = false;
    int inputChannels = 1;
    std::int64_t maximumInputFrames = 0;
    std::int64_t takenFrames = 0;
    // Timestamp of the next frame, counted in samples at 24000 Hz. With 1024 samples a frame the
    // third frame gets 2048, about 85 ms.
    std::int64_t nextPts = 0;

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Resampled samples that do not fill a whole AAC frame yet.
    std::vector<float> pending;

    ~State()
    {
        // Freeing the format context does not close its file, so the file is closed first, while
        // `format` can still be read. After finish() `pb` is null and this is skipped.
        if (format && format->pb) {
            ffmpeg().avio_closep(&format->pb);
        }
        ffmpeg().avformat_free_context(format);
        ffmpeg().avcodec_free_context(&codec);
        ffmpeg().swr_free(&resampler);
        ffmpeg().av_frame_free(&frame);
        ffmpeg().av_packet_free(&packet);
    }

    void open(int inputRate)
    {
        // Created here, owner-only, before FFmpeg opens it: its file protocol would create it
        // readable by everyone (0666 less the umask).
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            throw FileSystemError::fromErrno(QStringLiteral("create"), QFile::decodeName(path));
        }
        ::close(descriptor);
        created = true;

        check(ffmpeg().avformat_alloc_output_context2(&format, nullptr, "ipod", path.constData()), "select muxer");
        const AVCodec* encoder = ffmpeg().avcodec_find_encoder_by_name("aac");
        if (!encoder) {
            throw Error("find AAC encoder", AVERROR_ENCODER_NOT_FOUND);
        }
        codec = ffmpeg().avcodec_alloc_context3(encoder);
        if (!codec) {
            throw Error("allocate encoder", AVERROR(ENOMEM));
        }
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = sampleRate;
        codec->bit_rate = bitRate;
        codec->profile = FF_PROFILE_AAC_LOW;
        codec->time_base = AVRational{1, sampleRate};
        ffmpeg().av_channel_layout_default(&codec->ch_layout, channelCount);
        // The MPEG-4 container keeps the AAC configuration in its header instead of in the
        // packets. The encoder must know this before avcodec_open2().
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        check(ffmpeg().avcodec_open2(codec, encoder, nullptr), "open encoder");

        stream = ffmpeg().avformat_new_stream(format, nullptr);
        if (!stream) {
            throw Error("add stream", AVERROR(ENOMEM));
        }
        check(ffmpeg().avcodec_parameters_from_context(stream->codecpar, codec), "describe stream");
        stream->time_base = codec->time_base;

        AVChannelLayout inputLayout{};
        ffmpeg().av_channel_layout_default(&inputLayout, inputChannels);
        const int made = ffmpeg().swr_alloc_set_opts2(&resampler, &codec->ch_layout, AV_SAMPLE_FMT_FLTP, sampleRate,
                                                      &inputLayout, AV_SAMPLE_FMT_S16, inputRate, 0, nullptr);
        // Released before the result is checked, so a throw does not leak it.
        ffmpeg().av_channel_layout_uninit(&inputLayout);
        check(made, "configure resampler");
        check(ffmpeg().swr_init(resampler), "start resampler");

        frame = ffmpeg().av_frame_alloc();
        packet = ffmpeg().av_packet_alloc();
        if (!frame || !packet) {
            throw Error("allocate frame", AVERROR(ENOMEM));
        }
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        // The buffer allocated below is sized from this count, so sendFrame() may never be given
        // more than 1024 samples.
        frame->nb_samples = frameSize;
        check(ffmpeg().av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "describe frame");
        check(ffmpeg().av_frame_get_buffer(frame, 0), "allocate frame");

        // The explicit protocol keeps FFmpeg from reading a colon in the path as the end of a
        // protocol name.
        const QByteArray url = "file:" + path;
        checkFile(ffmpeg().avio_open(&format->pb, url.constData(), AVIO_FLAG_WRITE), "open file");
        checkFile(ffmpeg().avformat_write_header(format, nullptr), "write header");
    }

    // A failed file operation with an operating-system error (no space, no permission) is a
    // FileSystemError, as the store's own file errors are.
    int checkFile(int result, const char* operation) const
    {
        // FFmpeg passes system errors on as the negated errno, a small number: a full disk is -28
        // and becomes a FileSystemError. Its own codes are far larger than 4096 and go to check().
        if (result < 0 && -result < 4096) {
            throw FileSystemError(QString::fromLatin1(operation), QFile::decodeName(path), -result);
        }
        return check(result, operation);
    }

    // Resamples `frames` input frames (none: drains the resampler) onto `pending`.
    void resample(const std::int16_t* samples, int frames)
    {
        // An upper bound that includes samples still buffered in the resampler. While draining,
        // zero means nothing is left, and finish() sees that `pending` did not grow.
        const int room = ffmpeg().swr_get_out_samples(resampler, frames);
        if (room <= 0) {
            return;
        }
        const std::size_t start = pending.size();
        pending.resize(start + static_cast<std::size_t>(room));
        auto* out = reinterpret_cast<std::uint8_t*>(pending.data() + start);
        const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
        const int made = ffmpeg().swr_convert(resampler, &out, room, samples ? &in : nullptr, frames);
        // Cut back to the samples really made before the check, so a failed call leaves no padding
        // behind in `pending`.
        pending.resize(start + static_cast<std::size_t>(std::max(made, 0)));
        check(made, "resample");
    }

    void sendFrame(const float* samples, int count)
    {
        // The encoder may still hold a reference to the buffer of the previous frame; this gives
        // the frame a buffer of its own before it is overwritten.
        check(ffmpeg().av_frame_make_writable(frame), "prepare frame");
        frame->nb_samples = count;
        std::memcpy(frame->data[0], samples, static_cast<std::size_t>(count) * sizeof(float));
        frame->pts = nextPts;
        nextPts += count;
        check(ffmpeg().avcodec_send_frame(codec, frame), "encode");
        drainPackets();
    }

    void drainPackets()
    {
        while (true) {
            const int received = ffmpeg().avcodec_receive_packet(codec, packet);
            // Both codes are normal ends: the encoder wants more input, or it has given its last
            // packet after the null frame from finish().
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            check(received, "encode");
            // The muxer may change the stream's time base when it writes the header, so the
            // encoder's timestamps are converted for each packet.
            ffmpeg().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = ffmpeg().av_write_frame(format, packet);
            // av_write_frame() leaves the packet with the caller. It is released before the result
            // is checked, so a throw cannot skip this.
            ffmpeg().av_packet_unref(packet);
            checkFile(written, "write");
        }
    }

    // Encodes every whole frame of `pending`; the rest stays for the next call.
    void encodeWholeFrames()
    {
        // The used samples are erased once, after the loop. With 2500 pending, two frames go out,
        // `used` is 2048 and 452 samples stay.
        std::size_t used = 0;
        while (pending.size() - used >= static_cast<std::size_t>(frameSize)) {
            sendFrame(pending.data() + used, frameSize);
            used += frameSize;
        }
        if (used > 0) {
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        }
    }
};

CaptureEncoder::CaptureEncoder(const QString& path, int inputRate, int inputChannels, std::int64_t maximumInputFrames)
    : d(std::make_unique<State>())
{
    // The FFmpeg log level applies to the whole process, so the first encoder sets it for all.
    static std::once_flag quiet;
    std::call_once(quiet, [] { ffmpeg().av_log_set_level(AV_LOG_ERROR); });
    if (inputRate <= 0 || inputChannels <= 0) {
        throw Error("accept input format", AVERROR(EINVAL));
    }
    d->path = QFile::encodeName(path);
    d->inputChannels = inputChannels;
    d->maximumInputFrames = maximumInputFrames;
    try {
        d->open(inputRate);
    } catch (...) {
        const bool created = d->created;
        const QByteArray createdPath = d->path;
        // Destroying the State closes the file before it is unlinked. The flag and the path are
        // copied first because they live in it.
        d.reset();
        if (created) {
            ::unlink(createdPath.constData());
        }
        throw;
    }
}

CaptureEncoder::~CaptureEncoder() = default;

std::int64_t CaptureEncoder::write(const std::int16_t* samples, std::int64_t frames)
{
    if (d->finished || frames <= 0) {
        return 0;
    }
    // With a cap of 480000 and 479000 taken, a call with 4096 frames takes 1000. At the cap this
    // is 0 and the loop does not run.
    const std::int64_t taken = std::min(frames, d->maximumInputFrames - d->takenFrames);
    std::int64_t done = 0;
    // The resampler counts in int: feed it in slices.
    constexpr std::int64_t slice = 1 << 16;
    while (done < taken) {
        // 150000 frames go in as 65536, 65536 and 18928. The sample offset is `done` times the
        // channel count because the channels are interleaved.
        const auto count = static_cast<int>(std::min(slice, taken - done));
        d->resample(samples + done * d->inputChannels, count);
        d->encodeWholeFrames();
        done += count;
    }
    d->takenFrames += taken;
    return taken;
}

bool CaptureEncoder::full() const
{
    return d->takenFrames >= d->maximumInputFrames;
}

std::int64_t CaptureEncoder::inputFrames() const
{
    return d->takenFrames;
}

void CaptureEncoder::finish()
{
    if (d->finished) {
        return;
    }
    // Set before the work, so after a failure write() takes nothing more and a second finish()
    // does nothing.
    d->finished = true;
    // One call may not empty the resampler, so it is asked again until `pending` stops growing.
    while (true) {
        const std::size_t before = d->pending.size();
        d->resample(nullptr, 0);
        if (d->pending.size() == before) {
            break;
        }
    }
    d->encodeWholeFrames();
    if (!d->pending.empty()) {
        // The encoder takes a shorter last frame.
        d->sendFrame(d->pending.data(), static_cast<int>(d->pending.size()));
        d->pending.clear();
    }
    check(ffmpeg().avcodec_send_frame(d->codec, nullptr), "drain encoder");
    d->drainPackets();
    d->checkFile(ffmpeg().av_write_trailer(d->format), "write index");
    d->checkFile(ffmpeg().avio_closep(&d->format->pb), "close file");
}
