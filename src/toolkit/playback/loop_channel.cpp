#include "toolkit/playback/loop_channel.h"

#include <pulse/pulseaudio.h>
#include <sndfile.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPromise>

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/playback/audio_playback.h"

namespace pestrel {

namespace {

// The stream keeps this much sound queued in the server and asks for more once half of it has played: about one
// wake-up of the client every two seconds. Neither length delays a stop or a volume change, which the server
// applies to what it has queued.
constexpr pa_usec_t kQueuedUsec = 4'000'000;
constexpr pa_usec_t kRefillUsec = 2'000'000;

QFuture<void> failed(const QString& why) {
    return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(PlaybackError(why.toStdString())));
}

struct Pcm {
    std::vector<qint16> samples;  // interleaved
    int channels = 0;
    int rate = 0;
};

// The whole asset as 16-bit samples, or an error text.
QString decode(const QString& file, Pcm& out) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    if (!sf) return QStringLiteral("cannot decode %1: %2").arg(file, QString::fromUtf8(sf_strerror(nullptr)));
    if (info.channels < 1 || info.channels > static_cast<int>(PA_CHANNELS_MAX) || info.samplerate < 1 ||
        info.samplerate > static_cast<int>(PA_RATE_MAX)) {
        sf_close(sf);
        return QStringLiteral("cannot decode %1: unsupported format").arg(file);
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    // The frame count of a compressed file is an estimate: read until the decoder has no more.
    std::vector<qint16> chunk(static_cast<size_t>(4096) * info.channels);
    for (;;) {
        const sf_count_t frames = sf_readf_short(sf, chunk.data(), 4096);
        if (frames <= 0) break;
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);
    }
    sf_close(sf);
    if (out.samples.empty()) return QStringLiteral("cannot decode %1: no sound in it").arg(file);
    return {};
}

}  // namespace

// One playing loop: its decoded sound, a PulseAudio connection on a thread of its own, and one stream. Callbacks
// run on that thread; they report to the channel's thread by queued calls. Destroying it stops the sound.
class LoopStream final {
public:
    LoopStream(LoopChannel* channel, quint64 id, Pcm pcm, double volume)
        : channel_(channel), id_(id), pcm_(std::move(pcm)) {
        promise_.start();
        format_.format = PA_SAMPLE_S16NE;
        format_.channels = static_cast<uint8_t>(pcm_.channels);
        format_.rate = static_cast<uint32_t>(pcm_.rate);
        setVolumeLocked(volume);
    }

    ~LoopStream() {
        if (loop_) {
            pa_threaded_mainloop_lock(loop_);
            if (stream_) {
                pa_stream_set_state_callback(stream_, nullptr, nullptr);
                pa_stream_set_write_callback(stream_, nullptr, nullptr);
                pa_stream_disconnect(stream_);
                pa_stream_unref(stream_);
            }
            if (context_) {
                pa_context_set_state_callback(context_, nullptr, nullptr);
                pa_context_disconnect(context_);
                pa_context_unref(context_);
            }
            pa_threaded_mainloop_unlock(loop_);
            pa_threaded_mainloop_stop(loop_);
            pa_threaded_mainloop_free(loop_);
        }
        fail(QStringLiteral("stopped before it started"));
    }

    QFuture<void> future() { return promise_.future(); }

    // Connects to the sound server; the stream follows once the connection is ready.
    bool start() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return false;
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name.isEmpty() ? "pestrel" : name.constData());
        if (!context_) return false;
        pa_context_set_state_callback(context_, &LoopStream::onContextState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
        // Names the loop's thread, so it can be told apart in a profile.
        pa_threaded_mainloop_set_name(loop_, "loop-stream");
        return pa_threaded_mainloop_start(loop_) >= 0;
    }

    void setVolume(double volume) {
        pa_threaded_mainloop_lock(loop_);
        setVolumeLocked(volume);
        if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
            pa_operation* op =
                pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_), &volume_, nullptr, nullptr);
            if (op) pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
    }

    bool playing() const { return playing_; }
    qsizetype bytes() const { return static_cast<qsizetype>(pcm_.samples.size()) * qsizetype(sizeof(qint16)); }

    // Both run on the channel's thread, in the order the stream reported.
    void succeed() {
        if (done_) return;
        done_ = true;
        playing_ = true;
        promise_.finish();
    }
    void fail(const QString& why) {
        playing_ = false;
        if (done_) return;
        done_ = true;
        promise_.setException(std::make_exception_ptr(PlaybackError(why.toStdString())));
        promise_.finish();
    }
    quint64 id() const { return id_; }

private:
    void setVolumeLocked(double volume) {
        pa_cvolume_set(&volume_, format_.channels, pa_sw_volume_from_linear(std::clamp(volume, 0.0, 1.0)));
    }

    // Reports to the channel's thread; the report is dropped when this stream is gone by then.
    void report(bool ok, QString why = {}) {
        LoopChannel* channel = channel_;
        const quint64 id = id_;
        QMetaObject::invokeMethod(
            channel, [channel, id, ok, why] { channel->onStreamReport(id, ok, why); }, Qt::QueuedConnection);
    }

    static void onContextState(pa_context* context, void* data) {
        auto* self = static_cast<LoopStream*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: self->openStream(); break;
        case PA_CONTEXT_FAILED:
            self->report(
                false,
                QStringLiteral("no sound server: %1").arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
            break;
        default: break;
        }
    }

    void openStream() {
        stream_ = pa_stream_new(context_, "loop", &format_, nullptr);
        if (!stream_) {
            report(false, QStringLiteral("cannot open a sound stream"));
            return;
        }
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kQueuedUsec, &format_));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRefillUsec, &format_));
        attr.fragsize = static_cast<uint32_t>(-1);
        pa_stream_set_state_callback(stream_, &LoopStream::onStreamState, this);
        pa_stream_set_write_callback(stream_, &LoopStream::onWrite, this);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, &volume_, nullptr) < 0) {
            report(false, QStringLiteral("cannot start a sound stream"));
        }
    }

    static void onStreamState(pa_stream* stream, void* data) {
        auto* self = static_cast<LoopStream*>(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY: self->report(true); break;
        case PA_STREAM_FAILED:
            self->report(false, QStringLiteral("sound stream failed: %1")
                                    .arg(QString::fromUtf8(pa_strerror(pa_context_errno(self->context_)))));
            break;
        default: break;
        }
    }

    // Fills what the server asks for from the decoded sound, wrapping round to its start: the loop has no seam.
    static void onWrite(pa_stream* stream, size_t wanted, void* data) {
        auto* self = static_cast<LoopStream*>(data);
        const size_t frameBytes = pa_frame_size(&self->format_);
        const auto* pcm = reinterpret_cast<const char*>(self->pcm_.samples.data());
        const size_t total = self->pcm_.samples.size() * sizeof(qint16);
        while (wanted >= frameBytes) {
            void* out = nullptr;
            size_t room = wanted;
            if (pa_stream_begin_write(stream, &out, &room) < 0 || !out || room < frameBytes) return;
            room = std::min(room, wanted);
            room -= room % frameBytes;
            auto* dst = static_cast<char*>(out);
            for (size_t filled = 0; filled < room;) {
                const size_t n = std::min(room - filled, total - self->position_);
                std::memcpy(dst + filled, pcm + self->position_, n);
                filled += n;
                self->position_ = (self->position_ + n) % total;
            }
            if (pa_stream_write(stream, out, room, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
            wanted -= room;
        }
    }

    LoopChannel* channel_;
    quint64 id_;
    Pcm pcm_;
    pa_sample_spec format_{};
    pa_cvolume volume_{};
    size_t position_ = 0;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // Channel-thread state.
    QPromise<void> promise_;
    bool done_ = false;
    bool playing_ = false;
};

LoopChannel::LoopChannel(QString assetDir, QObject* parent) : QObject(parent), assetDir_(std::move(assetDir)) {}

LoopChannel::~LoopChannel() = default;

QFuture<void> LoopChannel::setVolume(double volume) {
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (stream_) stream_->setVolume(volume_);
    return QtFuture::makeReadyFuture();
}

QFuture<void> LoopChannel::play(const QString& assetPath) {
    if (stream_) stream_->fail(QStringLiteral("replaced by a later sound"));
    stream_.reset();
    const QString file = QDir::isAbsolutePath(assetPath) ? assetPath : QDir(assetDir_).filePath(assetPath);
    if (!QFileInfo(file).isFile()) return failed(QStringLiteral("no such asset: %1").arg(assetPath));
    Pcm pcm;
    const QString error = decode(file, pcm);
    if (!error.isEmpty()) return failed(error);
    stream_ = std::make_unique<LoopStream>(this, ++lastStreamId_, std::move(pcm), volume_);
    QFuture<void> result = stream_->future();
    if (!stream_->start()) {
        stream_->fail(QStringLiteral("no sound server"));
        stream_.reset();
    }
    return result;
}

QFuture<void> LoopChannel::stop() {
    stream_.reset();
    return QtFuture::makeReadyFuture();
}

bool LoopChannel::isPlaying() const {
    return stream_ && stream_->playing();
}

qsizetype LoopChannel::bufferBytes() const {
    return stream_ ? stream_->bytes() : 0;
}

void LoopChannel::onStreamReport(quint64 streamId, bool ok, const QString& why) {
    // A report from a stream already replaced or stopped is stale.
    if (!stream_ || stream_->id() != streamId) return;
    if (ok) {
        stream_->succeed();
        return;
    }
    stream_->fail(why);
    stream_.reset();
}

}  // namespace pestrel
