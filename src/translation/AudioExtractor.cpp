#include "translation/AudioExtractor.h"

#include "core/Background.h"
#include "translation/MediaPlaybackError.h"

#include <QFile>

#include <cmath>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace {

bool allowed(const char* demuxerName)
{
    // A demuxer's name may list several formats ("matroska,webm"): one of them must be allowed.
    return demuxerName && av_match_list(demuxerName, AudioExtractor::allowedDemuxers(), ',') > 0;
}

QString metadata(const AVDictionary* dictionary, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0);
    return entry ? QString::fromUtf8(entry->value) : QString();
}

} // namespace

const char* AudioExtractor::allowedDemuxers()
{
    return "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,asf,flv,mpegts,mpeg,mp3,aac,ac3,eac3,wav,w64,flac,ogg,"
           "aiff,caf";
}

AVFormatContext* AudioExtractor::openInput(const QString& file)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });

    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", allowedDemuxers(), 0);
    // The "file:" prefix keeps a colon in the path from being read as another protocol.
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(file);
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return nullptr;
    }
    if (!allowed(context->iformat ? context->iformat->name : nullptr) ||
        avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        return nullptr;
    }
    return context;
}

MediaInfo AudioExtractor::readMediaInfo(const QString& file)
{
    AVFormatContext* context = openInput(file);
    if (!context) {
        throw MediaPlaybackError(MediaPlaybackError::Kind::unreadable);
    }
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
            const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
            if (matrix && size >= 9 * sizeof(int32_t)) {
                const double rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
                info.rotation = std::isfinite(rotation) ? rotation : 0;
            }
            const AVRational aspect = av_guess_sample_aspect_ratio(context, stream, nullptr);
            if (aspect.num > 0 && aspect.den > 0) {
                info.sampleAspectRatio = av_q2d(aspect);
            }
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            MediaAudioStream audio;
            audio.index = stream->index;
            audio.codecName = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
            audio.language = metadata(stream->metadata, "language");
            audio.title = metadata(stream->metadata, "title");
            audio.channels = parameters->ch_layout.nb_channels;
            audio.sampleRate = parameters->sample_rate;
            audio.extractable = avcodec_find_decoder(parameters->codec_id) != nullptr;
            info.audioStreams.push_back(audio);
        }
    }
    if (!info.audioStreams.empty()) {
        const int best = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        info.defaultAudioStreamIndex = best >= 0 ? best : info.audioStreams.front().index;
    }
    avformat_close_input(&context);
    return info;
}

QCoro::Task<MediaInfo> AudioExtractor::getMediaInfo(QString file)
{
    auto reading = Background::run([file] { return readMediaInfo(file); });
    co_return co_await reading;
}
