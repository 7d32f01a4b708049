#include "translation/AudioExtractor.h"

#include "audio/FFmpegLibrary.h"
#include "core/Background.h"
#include "core/CancellationError.h"
#include "translation/MediaPlaybackError.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace {

bool allowed(const char* demuxerName)
{
    // A demuxer's name may list several formats ("matroska,webm"): one of them must be allowed.
    return demuxerName && ffmpeg().av_match_list(demuxerName, AudioExtractor::allowedDemuxers(), ',') > 0;
}

QString metadata(const AVDictionary* dictionary, const char* key)
{
    const AVDictionaryEntry* entry = ffmpeg().av_dict_get(dictionary, key, nullptr, 0);
    return entry ? QString::fromUtf8(entry->value) : QString();
}

} // namespace

const char* AudioExtractor::allowedDemuxers()
{
    return "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,asf,flv,mpegts,mpeg,mp3,aac,ac3,eac3,wav,w64,flac,ogg,"
           "aiff,caf";
}

AVFormatContext* AudioExtractor::openInput(const QString& file, const AVIOInterruptCB* interrupt)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { ffmpeg().av_log_set_level(AV_LOG_ERROR); });

    AVFormatContext* context = ffmpeg().avformat_alloc_context();
    if (!context) {
        return nullptr;
    }
    if (interrupt) {
        context->interrupt_callback = *interrupt;
    }
    AVDictionary* options = nullptr;
    ffmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ffmpeg().av_dict_set(&options, "format_whitelist", allowedDemuxers(), 0);
    // The "file:" prefix keeps a colon in the path from being read as another protocol.
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(file);
    const int opened = ffmpeg().avformat_open_input(&context, url.constData(), nullptr, &options);
    ffmpeg().av_dict_free(&options);
    if (opened < 0) {
        return nullptr;
    }
    if (!allowed(context->iformat ? context->iformat->name : nullptr) ||
        ffmpeg().avformat_find_stream_info(context, nullptr) < 0) {
        ffmpeg().avformat_close_input(&context);
        return nullptr;
    }
    return context;
}

namespace {

MediaInfo describe(AVFormatContext* context)
{
    MediaInfo info;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        info.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            !info.hasVideo) {
            info.hasVideo = true;
            info.videoSize = QSize(parameters->width, parameters->height);
            size_t size = 0;
            const uint8_t* matrix = ffmpeg().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
            if (matrix && size >= 9 * sizeof(int32_t)) {
                const double rotation = ffmpeg().av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
                info.rotation = std::isfinite(rotation) ? rotation : 0;
            }
            const AVRational aspect = ffmpeg().av_guess_sample_aspect_ratio(context, stream, nullptr);
            if (aspect.num > 0 && aspect.den > 0) {
                info.sampleAspectRatio = av_q2d(aspect);
            }
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            MediaAudioStream audio;
            audio.index = stream->index;
            audio.codecName = QString::fromUtf8(ffmpeg().avcodec_get_name(parameters->codec_id));
            audio.language = metadata(stream->metadata, "language");
            audio.title = metadata(stream->metadata, "title");
            audio.channels = parameters->ch_layout.nb_channels;
            audio.sampleRate = parameters->sample_rate;
            audio.extractable = ffmpeg().avcodec_find_decoder(parameters->codec_id) != nullptr;
            info.audioStreams.push_back(audio);
        }
    }
    if (!info.audioStreams.empty()) {
        const int best = ffmpeg().av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        info.defaultAudioStreamIndex = best >= 0 ? best : info.audioStreams.front().index;
    }
    return info;
}

} // namespace

MediaInfo AudioExtractor::readMediaInfo(const QString& file)
{
    AVFormatContext* context = openInput(file);
    if (!context) {
        throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
    }
    MediaInfo info = describe(context);
    ffmpeg().avformat_close_input(&context);
    return info;
}

QCoro::Task<MediaInfo> AudioExtractor::getMediaInfo(QString file)
{
    auto reading = Background::run([file] { return readMediaInfo(file); });
    co_return co_await reading;
}

// The open file, decoder and resampler of one extractor, and the decoded samples not handed out
// yet. Samples are counted at the output rate from the start of the file (the container's start
// time).
//
// Two locks: `mutex` is held by whoever demuxes and decodes (the worker, for a whole piece or a
// whole decoding ahead); `bufferMutex` guards the decoded samples and is held only for moments, to
// append a frame's samples or to cut a piece, so that a caller can take a ready piece while the
// worker decodes the next.
struct AudioExtractor::Decoding
{
    // How many pieces the worker decodes past the last one asked for.
    static constexpr int readAheadPieces = 2;

    explicit Decoding(AudioFormat outputFormat) : format(outputFormat)
    {
        interrupt.callback = [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; };
        interrupt.opaque = &cancelled;
        ffmpeg().av_channel_layout_default(&outputLayout, format.channels);
    }

    ~Decoding()
    {
        closeInput();
        ffmpeg().av_channel_layout_uninit(&outputLayout);
        ffmpeg().av_channel_layout_uninit(&resamplerLayout);
        ffmpeg().av_frame_free(&frame);
        ffmpeg().av_packet_free(&packet);
    }

    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    const AudioFormat format;
    std::atomic<bool> cancelled{false};
    AVIOInterruptCB interrupt{};
    // A decoding ahead is queued on the worker.
    std::atomic<bool> aheadQueued{false};

    // Demuxing and decoding, under `mutex`.
    std::mutex mutex;
    QString file;
    AVFormatContext* input = nullptr;
    int streamIndex = -1;
    // The container's start time in the stream's time base.
    std::int64_t streamStart = 0;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVChannelLayout outputLayout{};
    // What the resampler was made for; a frame that differs gets a new one.
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = -1;
    int resamplerRate = 0;
    AVPacket* packet = ffmpeg().av_packet_alloc();
    AVFrame* frame = ffmpeg().av_frame_alloc();
    // One frame's resampled samples on their way into `pending`.
    QByteArray converted;
    // Where the decoding was started, for frames without a timestamp.
    std::int64_t restartedAt = 0;

    // The decoded samples, under `bufferMutex`.
    std::mutex bufferMutex;
    // The file and stream the samples come from; empty and -1 while none is prepared.
    QString bufferFile;
    int bufferStream = -1;
    QByteArray pending;
    // The sample of pending's first byte; none until the first frame after a start or seek.
    std::optional<std::int64_t> pendingStart;
    // The input is exhausted and the decoder and resampler have been flushed.
    bool drained = false;
    // Where the last piece ended: a piece asked from there continues without a seek.
    std::optional<std::int64_t> next;
    // The length of the last piece, in samples: the measure of decoding ahead.
    std::int64_t lastLength = 0;
    // What went wrong while decoding ahead, for the piece that needs those samples.
    std::exception_ptr aheadError;

    int bytesPerSample() const { return 2 * format.channels; }

    void throwIfCancelled() const
    {
        if (cancelled.load()) {
            throw CancellationError();
        }
    }

    static bool validSpan(double startTime, double duration)
    {
        return std::isfinite(startTime) && startTime >= 0 && std::isfinite(duration) && duration > 0;
    }

    std::int64_t samples(double seconds) const { return std::llround(seconds * format.sampleRate); }

    // --- The decoded samples; every function here expects `bufferMutex` held. ---

    std::int64_t pendingSamples() const { return pending.size() / bytesPerSample(); }

    // Whether the piece of `length` samples asked from `from` can be cut from what is decoded: it
    // continues the last piece, and the audio has ended or enough of it is decoded.
    bool ready(std::int64_t from, std::int64_t length) const
    {
        return next == from && (drained || (pendingStart && *pendingStart + pendingSamples() >=
                                                                std::max(*pendingStart, from) + length));
    }

    // Cuts the piece from the decoded samples: it begins at `from`, or later where the audio does.
    AudioChunk cut(std::int64_t from, std::int64_t length)
    {
        const std::int64_t begin = pendingStart ? std::max(*pendingStart, from) : from;
        if (pendingStart && *pendingStart < begin) {
            // Decoded from before the start (after a seek): dropped.
            const std::int64_t dropped = std::min(begin - *pendingStart, pendingSamples());
            pending.remove(0, dropped * bytesPerSample());
            *pendingStart += dropped;
        }
        const std::int64_t available = pendingStart && *pendingStart == begin ? pendingSamples() : 0;
        const std::int64_t taken = std::min(available, length);
        AudioChunk chunk;
        chunk.data = pending.left(taken * bytesPerSample());
        pending.remove(0, taken * bytesPerSample());
        if (pendingStart) {
            *pendingStart += taken;
        }
        chunk.startTime = double(begin) / format.sampleRate;
        chunk.duration = double(taken) / format.sampleRate;
        next = begin + taken;
        lastLength = length;
        return chunk;
    }

    // Forgets the decoded samples: the next frame starts a new span.
    void clearBuffer()
    {
        pending.clear();
        pendingStart.reset();
        drained = false;
        aheadError = nullptr;
    }

    // --- Demuxing and decoding; every function here expects `mutex` held. ---

    void closeInput()
    {
        {
            const std::lock_guard buffer(bufferMutex);
            clearBuffer();
            next.reset();
            bufferFile.clear();
            bufferStream = -1;
        }
        ffmpeg().swr_free(&resampler);
        resamplerFormat = -1;
        ffmpeg().avcodec_free_context(&decoder);
        ffmpeg().avformat_close_input(&input);
        streamIndex = -1;
    }

    void open(const QString& path)
    {
        closeInput();
        input = AudioExtractor::openInput(path, &interrupt);
        if (!input) {
            throwIfCancelled();
            throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
        }
        file = path;
        const std::lock_guard buffer(bufferMutex);
        next = 0;
    }

    void prepareStream(int index)
    {
        if (index < 0 || index >= static_cast<int>(input->nb_streams) ||
            input->streams[index]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            input->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        const AVStream* stream = input->streams[index];
        const AVCodec* codec = ffmpeg().avcodec_find_decoder(stream->codecpar->codec_id);
        ffmpeg().avcodec_free_context(&decoder);
        if (!codec || !(decoder = ffmpeg().avcodec_alloc_context3(codec)) ||
            ffmpeg().avcodec_parameters_to_context(decoder, stream->codecpar) < 0) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        decoder->pkt_timebase = stream->time_base;
        if (ffmpeg().avcodec_open2(decoder, codec, nullptr) < 0) {
            ffmpeg().avcodec_free_context(&decoder);
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        streamIndex = index;
        streamStart = input->start_time == AV_NOPTS_VALUE
                          ? 0
                          : ffmpeg().av_rescale_q(input->start_time, AV_TIME_BASE_Q, stream->time_base);
        const std::lock_guard buffer(bufferMutex);
        bufferFile = file;
        bufferStream = index;
    }

    // Drops what the decoder and resampler hold, and the decoded samples.
    void resetDecoding()
    {
        ffmpeg().avcodec_flush_buffers(decoder);
        ffmpeg().swr_free(&resampler);
        resamplerFormat = -1;
        const std::lock_guard buffer(bufferMutex);
        clearBuffer();
    }

    // Moves the input to the sample `at`. A demuxer that cannot seek in the stream is asked to seek
    // by its own choice of stream, and one that cannot seek at all is opened again and read from
    // the start; the samples before `at` are dropped either way.
    void restartAt(std::int64_t at)
    {
        resetDecoding();
        const AVStream* stream = input->streams[streamIndex];
        const std::int64_t target =
            ffmpeg().av_rescale_q(at, AVRational{1, format.sampleRate}, stream->time_base) + streamStart;
        int sought = ffmpeg().avformat_seek_file(input, streamIndex, INT64_MIN, target, target, 0);
        if (sought < 0) {
            throwIfCancelled();
            const std::int64_t microseconds = ffmpeg().av_rescale_q(target, stream->time_base, AV_TIME_BASE_Q);
            sought = ffmpeg().avformat_seek_file(input, -1, INT64_MIN, microseconds, microseconds, 0);
        }
        if (sought < 0) {
            throwIfCancelled();
            const int index = streamIndex;
            open(file);
            prepareStream(index);
        }
        restartedAt = at;
        const std::lock_guard buffer(bufferMutex);
        next = at;
    }

    void ensureResampler(const AVFrame* decoded)
    {
        if (resampler && decoded->format == resamplerFormat && decoded->sample_rate == resamplerRate &&
            ffmpeg().av_channel_layout_compare(&decoded->ch_layout, &resamplerLayout) == 0) {
            return;
        }
        if (resampler) {
            // The stream changed its shape: what the old resampler holds comes first.
            resample(nullptr);
            ffmpeg().swr_free(&resampler);
        }
        // A stream that does not name its channels gets the usual layout for their number.
        AVChannelLayout inputLayout{};
        if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            ffmpeg().av_channel_layout_default(&inputLayout, decoded->ch_layout.nb_channels);
        } else if (ffmpeg().av_channel_layout_copy(&inputLayout, &decoded->ch_layout) < 0) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        const int made = ffmpeg().swr_alloc_set_opts2(&resampler, &outputLayout, AV_SAMPLE_FMT_S16, format.sampleRate,
                                                      &inputLayout, static_cast<AVSampleFormat>(decoded->format),
                                                      decoded->sample_rate, 0, nullptr);
        ffmpeg().av_channel_layout_uninit(&inputLayout);
        if (made < 0 || ffmpeg().swr_init(resampler) < 0) {
            ffmpeg().swr_free(&resampler);
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        resamplerFormat = decoded->format;
        resamplerRate = decoded->sample_rate;
        ffmpeg().av_channel_layout_uninit(&resamplerLayout);
        ffmpeg().av_channel_layout_copy(&resamplerLayout, &decoded->ch_layout);
    }

    // Appends the resampled frame to the decoded samples; without a frame, what the resampler still
    // holds.
    void resample(const AVFrame* decoded)
    {
        if (!resampler) {
            return;
        }
        const int inSamples = decoded ? decoded->nb_samples : 0;
        const int capacity = ffmpeg().swr_get_out_samples(resampler, inSamples);
        if (capacity <= 0) {
            return;
        }
        converted.resize(qsizetype(capacity) * bytesPerSample());
        auto* out = reinterpret_cast<uint8_t*>(converted.data());
        const int made =
            ffmpeg().swr_convert(resampler, &out, capacity,
                                 decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, inSamples);
        if (made < 0) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        const std::lock_guard buffer(bufferMutex);
        pending.append(converted.constData(), qsizetype(made) * bytesPerSample());
    }

    void receiveFrames()
    {
        while (true) {
            const int received = ffmpeg().avcodec_receive_frame(decoder, frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            if (received < 0) {
                throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
            }
            {
                const std::lock_guard buffer(bufferMutex);
                if (!pendingStart) {
                    // The span begins where the stream's clock puts its first frame.
                    const std::int64_t pts = frame->best_effort_timestamp;
                    pendingStart = pts == AV_NOPTS_VALUE
                                       ? restartedAt
                                       : ffmpeg().av_rescale_q_rnd(
                                             pts - streamStart, input->streams[streamIndex]->time_base,
                                             AVRational{1, format.sampleRate},
                                             static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
                }
            }
            try {
                ensureResampler(frame);
                resample(frame);
            } catch (...) {
                ffmpeg().av_frame_unref(frame);
                throw;
            }
            ffmpeg().av_frame_unref(frame);
        }
    }

    // Decodes one more packet of the stream; at the end of the input, flushes the decoder and the
    // resampler.
    void decodeMore()
    {
        throwIfCancelled();
        const int read = ffmpeg().av_read_frame(input, packet);
        if (read == AVERROR_EOF) {
            ffmpeg().avcodec_send_packet(decoder, nullptr);
            receiveFrames();
            resample(nullptr);
            const std::lock_guard buffer(bufferMutex);
            drained = true;
            return;
        }
        if (read == AVERROR(EAGAIN)) {
            return;
        }
        if (read < 0) {
            throwIfCancelled();
            throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
        }
        if (packet->stream_index != streamIndex) {
            ffmpeg().av_packet_unref(packet);
            return;
        }
        const int sent = ffmpeg().avcodec_send_packet(decoder, packet);
        ffmpeg().av_packet_unref(packet);
        // A damaged packet is skipped, as a player would.
        if (sent < 0 && sent != AVERROR_INVALIDDATA) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
        }
        receiveFrames();
    }

    // --- The operations. ---

    MediaInfo info(const QString& path)
    {
        const std::lock_guard guard(mutex);
        throwIfCancelled();
        open(path);
        return describe(input);
    }

    AudioChunk extract(const QString& path, double startTime, double duration, int index)
    {
        const std::lock_guard guard(mutex);
        throwIfCancelled();
        if (!validSpan(startTime, duration)) {
            throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
        }
        if (!input || path != file || (streamIndex >= 0 && streamIndex != index)) {
            open(path);
        }
        if (streamIndex != index) {
            prepareStream(index);
        }
        const std::int64_t from = samples(startTime);
        const std::int64_t length = std::max<std::int64_t>(1, samples(duration));
        while (true) {
            std::exception_ptr failure;
            {
                const std::lock_guard buffer(bufferMutex);
                if (ready(from, length)) {
                    return cut(from, length);
                }
                if (next == from) {
                    // The decoding ahead failed where this piece needs it: the failure is this piece's.
                    failure = std::exchange(aheadError, nullptr);
                }
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
            bool moved = false;
            {
                const std::lock_guard buffer(bufferMutex);
                moved = next != from;
            }
            if (moved) {
                restartAt(from);
            } else {
                decodeMore();
            }
        }
    }

    // The piece, when it is already decoded; cut on the calling thread without waiting for the
    // worker, so that a piece the decoding ahead has prepared costs no trip to it.
    std::optional<AudioChunk> take(const QString& path, double startTime, double duration, int index)
    {
        if (cancelled.load() || !validSpan(startTime, duration)) {
            return std::nullopt;
        }
        const std::int64_t from = samples(startTime);
        const std::int64_t length = std::max<std::int64_t>(1, samples(duration));
        const std::lock_guard buffer(bufferMutex);
        if (path != bufferFile || index != bufferStream || !ready(from, length)) {
            return std::nullopt;
        }
        return cut(from, length);
    }

    // Decodes one more piece past what is decoded, as long as less than `readAheadPieces` pieces lie
    // ready past the last one; true when it should go on. One piece at a time, so that a request
    // queued on the worker meanwhile waits for one piece at most. A failure is kept for the piece
    // that needs the samples behind it.
    bool decodeAhead()
    {
        const std::lock_guard guard(mutex);
        if (cancelled.load() || !input || streamIndex < 0) {
            return false;
        }
        std::optional<std::int64_t> target;
        try {
            while (true) {
                {
                    const std::lock_guard buffer(bufferMutex);
                    if (drained || !next || aheadError || lastLength <= 0) {
                        return false;
                    }
                    const std::int64_t end = pendingStart ? *pendingStart + pendingSamples() : *next;
                    const std::int64_t lead = *next + readAheadPieces * lastLength;
                    if (!target) {
                        target = std::min(lead, std::max(end, *next) + lastLength);
                    }
                    if (end >= *target) {
                        return end < lead;
                    }
                }
                decodeMore();
            }
        } catch (const CancellationError&) {
        } catch (...) {
            const std::lock_guard buffer(bufferMutex);
            aheadError = std::current_exception();
        }
        return false;
    }

    // Queues decoding ahead on the worker unless it is queued already.
    static void scheduleAhead(const std::shared_ptr<Decoding>& decoding, QThreadPool* worker)
    {
        if (decoding->aheadQueued.exchange(true)) {
            return;
        }
        worker->start([decoding, worker] {
            decoding->aheadQueued.store(false);
            if (decoding->decodeAhead()) {
                scheduleAhead(decoding, worker);
            }
        });
    }
};

QCoro::Task<AudioChunk> AudioExtractor::extracting(std::shared_ptr<Decoding> decoding, QThreadPool* worker,
                                                   QString file, double startTime, double duration, int index)
{
    std::optional<AudioChunk> chunk = decoding->take(file, startTime, duration, index);
    if (chunk) {
        Decoding::scheduleAhead(decoding, worker);
        co_return std::move(*chunk);
    }
    auto work = Background::run(worker, [decoding, worker, file, startTime, duration, index] {
        AudioChunk extracted = decoding->extract(file, startTime, duration, index);
        // Queued from the worker itself, so it runs while the piece travels to the caller.
        Decoding::scheduleAhead(decoding, worker);
        return extracted;
    });
    co_return co_await work;
}

AudioExtractor::AudioExtractor(AudioFormat outputFormat, QThreadPool* worker)
    : m_decoding(std::make_shared<Decoding>(outputFormat)), m_worker(worker ? worker : Background::pool())
{
}

AudioExtractor::~AudioExtractor()
{
    cancel();
}

void AudioExtractor::cancel()
{
    m_decoding->cancelled.store(true);
}

QCoro::Task<MediaInfo> AudioExtractor::mediaInfo(QString file)
{
    // The work holds the decoding state, never the extractor.
    return Background::run(m_worker, [decoding = m_decoding, file] { return decoding->info(file); });
}

QCoro::Task<AudioChunk> AudioExtractor::extractAudioChunk(QString file, double startTime, double duration,
                                                          int audioStreamIndex)
{
    return extracting(m_decoding, m_worker, std::move(file), startTime, duration, audioStreamIndex);
}
