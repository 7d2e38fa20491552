/*
 * Plays sounds through OpenAL Soft, using a fixed pool of sources and buffers decoded by
 * libsndfile. Device opening and decoding run on QtConcurrent workers. The waiting coroutines
 * check a shared alive flag, because the engine may be destroyed while they wait. play and stop
 * first wait one event-loop turn, counted in pending. play then takes a slot: a silent one, or
 * else the oldest unprotected voice, which it cuts. Handles grow by one for each started voice, so
 * a stale handle matches no slot.
 */
#include "services/audio/audioengine.h"

#include "core/assets.h"
#include "core/error.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <sndfile.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tarvo {

namespace {

struct Opened {
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    QString error;
};

Opened openDevice(const QByteArray &name)
{
    Opened opened;
    // An empty name becomes a null device name, which asks OpenAL for its default output.
    opened.device = alcOpenDevice(name.isEmpty() ? nullptr : name.constData());
    if (!opened.device) {
        opened.error = QStringLiteral("No audio output device could be opened");
        return opened;
    }
    // No effects are used: voices without auxiliary sends take less of the context's memory.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    opened.context = alcCreateContext(opened.device, attributes);
    if (!opened.context) {
        // When the context fails, the device is closed here, so a failed Opened holds nothing to
        // release.
        alcCloseDevice(opened.device);
        opened.device = nullptr;
        opened.error = QStringLiteral("The audio output device refused a context");
    }
    return opened;
}

void closeOpened(const Opened &opened)
{
    if (opened.context)
        alcDestroyContext(opened.context);
    if (opened.device)
        alcCloseDevice(opened.device);
}

struct Decoded {
    QByteArray pcm; // 16-bit interleaved
    int channels = 0;
    int sampleRate = 0;
    QString error;
};

Decoded decode(const QString &path)
{
    Decoded out;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        out.error = QString::fromUtf8(sf_strerror(nullptr));
        return out;
    }
    // Only mono and stereo map to the 16-bit AL formats that loadAsset uses.
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        out.error = QStringLiteral("%1 channels are not supported").arg(info.channels);
        return out;
    }
    // Reads 4096 frames at a time, each frame holding one short per channel. A full stereo chunk
    // therefore appends 4096 × 2 × 2 = 16384 bytes.
    std::vector<short> chunk(4096 * info.channels);
    sf_count_t frames = 0;
    while ((frames = sf_readf_short(file, chunk.data(), 4096)) > 0)
        out.pcm.append(reinterpret_cast<const char *>(chunk.data()), int(frames * info.channels * sizeof(short)));
    sf_close(file);
    // A file that opens but yields no frames counts as an error, so no empty buffer is ever made.
    if (out.pcm.isEmpty()) {
        out.error = QStringLiteral("no audio in the file");
        return out;
    }
    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    return out;
}

} // namespace

struct AudioEngine::Private {
    struct Slot {
        ALuint source = 0;
        VoiceHandle handle = 0; // 0: free
        SoundId sound = 0;
        bool looping = false;
        bool protectedVoice = false;
        float speed = 1.0f;
    };

    AudioEngineOptions options;
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    std::vector<Slot> pool;
    std::map<SoundId, ALuint> buffers;
    // Ids and handles start at 1, because a slot handle of 0 means the slot is free.
    SoundId nextSound = 1;
    VoiceHandle nextHandle = 1;
    float volume = 1.0f;
    // Counts play and stop calls that are waiting for their event-loop turn.
    int pending = 0;
    // A copy is shared with each running coroutine. The destructor clears it, so a coroutine that
    // resumes afterwards stops before it touches d.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // Several engines may exist (tests); each call makes its own context current first.
    bool current() const
    {
        if (!context)
            return false;
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
        return true;
    }

    static bool sounding(const Slot &slot)
    {
        if (slot.handle == 0)
            return false;
        ALint state = AL_STOPPED;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        // A paused voice counts as sounding, so freeSlot does not hand it out. A free slot is
        // silent whatever its source reports.
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    Slot *find(VoiceHandle voice)
    {
        if (voice == 0 || !current())
            return nullptr;
        auto it = std::find_if(pool.begin(), pool.end(), [voice](const Slot &s) { return s.handle == voice; });
        return it == pool.end() ? nullptr : &*it;
    }

    // A silent slot, else the oldest voice that is not protected; protected voices are never cut.
    Slot &freeSlot()
    {
        Slot *oldest = nullptr;
        for (Slot &slot : pool) {
            if (!sounding(slot))
                return slot;
            // The smallest handle belongs to the voice started earliest, because handles only
            // grow.
            if (!slot.protectedVoice && (!oldest || slot.handle < oldest->handle))
                oldest = &slot;
        }
        // Reached when every slot is sounding and protected, or when the pool is empty.
        if (!oldest)
            throw Error(QStringLiteral("All %1 voices are protected; no voice is free").arg(pool.size()));
        alSourceStop(oldest->source);
        // Clearing the handle means the cut voice's old handle matches nothing from now on.
        oldest->handle = 0;
        return *oldest;
    }

    void release(Slot &slot)
    {
        alSourceStop(slot.source);
        // Detaching the buffer lets disposeSound delete it, since OpenAL refuses to delete a
        // buffer that a source still uses.
        alSourcei(slot.source, AL_BUFFER, 0);
        slot.handle = 0;
    }
};

AudioEngine::AudioEngine(AudioEngineOptions options) : d(std::make_unique<Private>())
{
    d->options = std::move(options);
}

AudioEngine::~AudioEngine()
{
    *d->alive = false;
    deinit();
}

bool AudioEngine::isRunning() const
{
    return d->context != nullptr;
}

QCoro::Task<> AudioEngine::start()
{
    if (isRunning())
        co_return;
    // alive and the timeout are copied before any await, because the engine may be destroyed
    // during it.
    const auto alive = d->alive;
    const auto timeout = d->options.startTimeout;
    QFuture<Opened> future = QtConcurrent::run(openDevice, d->options.deviceName);
    // The worker may already have finished; in that case no watcher or timeout is needed.
    if (!future.isFinished()) {
        QFutureWatcher<Opened> watcher;
        watcher.setFuture(future);
        // Resumes on finished or at the timeout, whichever comes first.
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, timeout);
        if (!future.isFinished()) {
            // A device that opens after all is closed again where it opens.
            future.then([](const Opened &late) { closeOpened(late); });
            throw Error(QStringLiteral("The audio engine did not start within %1 ms").arg(timeout.count()));
        }
    }
    const Opened opened = future.result();
    // A start that finished during the wait keeps its device, and this second device is closed.
    if (!*alive || isRunning()) {
        closeOpened(opened);
        if (!*alive)
            throw Error(QStringLiteral("The audio engine was released while starting"));
        co_return;
    }
    if (!opened.error.isEmpty())
        throw Error(opened.error);

    d->device = opened.device;
    d->context = opened.context;
    d->current();
    // Clears earlier errors, so the loop's check sees only failures from alGenSources.
    alGetError();
    // Makes up to voiceLimit sources and stops at the first one the device refuses. voiceLimit()
    // later reports how many were made.
    for (int i = 0; i < d->options.voiceLimit; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break;
        // Placed relative to the listener at the origin, so no voice is panned by position.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE); // centred
        alSource3f(source, AL_POSITION, 0, 0, 0);
        d->pool.push_back({source});
    }
    if (d->pool.empty()) {
        deinit();
        throw Error(QStringLiteral("The audio output device has no voices"));
    }
    // Applies any volume set before the engine started.
    alListenerf(AL_GAIN, d->volume);
}

void AudioEngine::deinit()
{
    // Without a context there is nothing to release, so calling deinit twice does nothing the
    // second time.
    if (!d->current())
        return;
    for (auto &slot : d->pool) {
        alSourceStop(slot.source);
        alDeleteSources(1, &slot.source);
    }
    d->pool.clear();
    for (auto &[id, buffer] : d->buffers)
        alDeleteBuffers(1, &buffer);
    d->buffers.clear();
    // The context stops being current before it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d->context);
    alcCloseDevice(d->device);
    d->context = nullptr;
    d->device = nullptr;
}

QCoro::Task<SoundId> AudioEngine::loadAsset(const QString &relative)
{
    const auto alive = d->alive;
    // Awaits the worker's decode; d is used only after alive has been checked.
    const Decoded decoded = co_await QtConcurrent::run(decode, assetPath(relative));
    if (!*alive)
        throw Error(QStringLiteral("The audio engine was released while loading %1").arg(relative));
    if (!decoded.error.isEmpty())
        throw Error(QStringLiteral("Cannot load %1: %2").arg(relative, decoded.error));
    if (!d->current())
        throw Error(QStringLiteral("Cannot load %1: the audio engine is not running").arg(relative));
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Two channels give stereo16 and one gives mono16; decode allows no other counts.
    alBufferData(buffer, decoded.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, decoded.pcm.constData(),
                 ALsizei(decoded.pcm.size()), decoded.sampleRate);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        throw Error(QStringLiteral("Cannot load %1: OpenAL error 0x%2").arg(relative).arg(error, 0, 16));
    }
    // An id is assigned only after OpenAL accepts the data, so a failed load uses up no id.
    const SoundId id = d->nextSound++;
    d->buffers.emplace(id, buffer);
    co_return id;
}

void AudioEngine::disposeSound(SoundId sound)
{
    auto it = d->buffers.find(sound);
    // Unknown ids are ignored, and so is any call while the engine is stopped.
    if (it == d->buffers.end() || !d->current())
        return;
    for (auto &slot : d->pool) {
        // Voices still playing this buffer are stopped and detached before the buffer is deleted.
        if (slot.handle != 0 && slot.sound == sound)
            d->release(slot);
    }
    alDeleteBuffers(1, &it->second);
    d->buffers.erase(it);
}

QCoro::Task<VoiceHandle> AudioEngine::play(SoundId sound, bool looping)
{
    const auto alive = d->alive;
    ++d->pending;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!*alive)
        throw Error(QStringLiteral("The audio engine was released"));
    // Decremented only after the alive check, because d no longer exists once the engine is
    // released.
    --d->pending;
    if (!d->current())
        throw Error(QStringLiteral("The audio engine is not running"));
    const auto buffer = d->buffers.find(sound);
    if (buffer == d->buffers.end())
        throw Error(QStringLiteral("The sound is not loaded"));

    // Throws when every voice is protected; otherwise the slot may be a voice that was just cut.
    auto &slot = d->freeSlot();
    alGetError();
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, ALint(buffer->second));
    alSourcei(slot.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // Pitch and gain are reset, because a reused source keeps the previous voice's settings.
    alSourcef(slot.source, AL_PITCH, 1.0f);
    alSourcef(slot.source, AL_GAIN, 1.0f);
    alSourcePlay(slot.source);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        d->release(slot);
        throw Error(QStringLiteral("OpenAL error 0x%1 while starting a voice").arg(error, 0, 16));
    }
    // A handle is issued only after OpenAL accepts the start, so a failed start uses up none.
    slot.handle = d->nextHandle++;
    slot.sound = sound;
    slot.looping = looping;
    // Protection and speed are reset because the slot may be reused.
    slot.protectedVoice = false;
    slot.speed = 1.0f;
    co_return slot.handle;
}

QCoro::Task<> AudioEngine::stop(VoiceHandle voice)
{
    const auto alive = d->alive;
    ++d->pending;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!*alive)
        co_return; // a released engine has no voices left
    --d->pending;
    if (auto *slot = d->find(voice)) {
        alSourceStop(slot->source);
        // Unlike release, this leaves the buffer attached; the slot is still free for the next
        // play.
        slot->handle = 0;
    }
}

void AudioEngine::setRelativePlaySpeed(VoiceHandle voice, float speed)
{
    if (auto *slot = d->find(voice)) {
        // AL_PITCH changes speed and pitch together; for example, 1.5 plays half as fast again and
        // higher.
        alSourcef(slot->source, AL_PITCH, speed);
        slot->speed = speed;
    }
}

void AudioEngine::setProtectVoice(VoiceHandle voice, bool protect)
{
    if (auto *slot = d->find(voice))
        slot->protectedVoice = protect;
}

void AudioEngine::setGlobalVolume(float volume)
{
    // The value is always stored, so a volume set while stopped is applied at the next start.
    d->volume = volume;
    if (d->current())
        alListenerf(AL_GAIN, volume);
}

float AudioEngine::globalVolume() const
{
    if (!d->current())
        return d->volume;
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

QList<AudioEngine::VoiceInfo> AudioEngine::activeVoices() const
{
    QList<VoiceInfo> voices;
    if (!d->current())
        return voices;
    for (const auto &slot : d->pool) {
        if (Private::sounding(slot))
            voices.append({slot.handle, slot.sound, slot.looping, slot.protectedVoice, slot.speed});
    }
    // Sorted by handle, which is start order, because pool order only follows slot reuse.
    std::sort(voices.begin(), voices.end(), [](const VoiceInfo &a, const VoiceInfo &b) { return a.handle < b.handle; });
    return voices;
}

bool AudioEngine::isPlaying(VoiceHandle voice) const
{
    auto *slot = d->find(voice);
    return slot && Private::sounding(*slot);
}

int AudioEngine::voiceLimit() const
{
    return int(d->pool.size());
}

int AudioEngine::pendingOperations() const
{
    return d->pending;
}

} // namespace tarvo
