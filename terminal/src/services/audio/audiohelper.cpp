/*
 * Wraps one AudioEngine: initialize starts the engine and loads every entry in kSoundAssets,
 * keeping each SoundId at its Sound's index. The play methods start voices and remember the latest
 * handle for each sound, which lets stopAllAudio stop them. Tap and long-press playback use
 * generation counters. A newer call or a stop bumps the counter, and a voice whose start finishes
 * under an older generation is stopped at once. App lifecycle changes mute, unmute or dispose the
 * engine.
 */
#include "services/audio/audiohelper.h"

#include "core/errorlog.h"
#include "core/detached.h"
#include "core/error.h"

#include <exception>
#include <vector>

namespace tarvo {

const std::array<SoundAsset, kSoundCount> kSoundAssets{{
    {Sound::spinWheel, "spinWheel", "assets/sounds/wheelStart.wav"},
    {Sound::spinRouletteWheel, "spinRouletteWheel", "assets/sounds/rouletteoldlong.mp3"},
    {Sound::onTap, "onTap", "assets/sounds/bet.mp3"},
    // The same file once more, so that a tap and the loop can sound at the same time.
    {Sound::longPressLoopSound, "longPressLoopSound", "assets/sounds/bet.mp3"},
    {Sound::winSound, "winSound", "assets/sounds/winsound.mp3"},
    {Sound::loseSound, "loseSound", "assets/sounds/losssound.mp3"},
    {Sound::timerSound, "timerSound", "assets/sounds/timer2.mp3"},
    {Sound::betokSound, "betokSound", "assets/sounds/betok.mp3"},
    {Sound::takeSound, "takeSound", "assets/sounds/takesound.mp3"},
    {Sound::chipSelectSound, "chipSelectSound", "assets/sounds/chipplace.wav"},
}};

namespace {
size_t at(Sound sound)
{
    // The enum's value is used directly as the index into sounds_ and voices_.
    return size_t(sound);
}
} // namespace

AudioHelper &AudioHelper::instance()
{
    // Lives until the process ends; the engine is released by dispose when the app detaches.
    static AudioHelper *helper = new AudioHelper;
    return *helper;
}

AudioHelper::AudioHelper(AudioEngineOptions options) : engine_(std::move(options))
{
    // observing_ records the registration, so dispose removes it exactly once.
    AppLifecycle::instance().addObserver(this);
    observing_ = true;
}

AudioHelper::~AudioHelper()
{
    AppLifecycle::instance().removeObserver(this);
}

QCoro::Task<> AudioHelper::initialize()
{
    // After a success, another call does nothing; after a failure, the next call starts over.
    if (isInitialized_)
        co_return;
    try {
        co_await engine_.start();
        // Decoded side by side on workers, taken in the table's order; every load is awaited
        // before a failure goes on.
        std::array<QString, kSoundCount> assets;
        std::vector<QCoro::Task<SoundId>> loads;
        for (size_t i = 0; i < kSoundCount; ++i) {
            // The names live in an array for the whole function, because loadAsset takes its name
            // by reference and a coroutine keeps the reference, not a copy.
            assets[i] = QString::fromLatin1(kSoundAssets[i].asset);
            loads.push_back(engine_.loadAsset(assets[i]));
        }
        std::exception_ptr failure;
        for (size_t i = 0; i < kSoundCount; ++i) {
            try {
                // Only the first failure is kept and rethrown after the loop.
                sounds_[at(kSoundAssets[i].sound)] = co_await loads[i];
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        isInitialized_ = true;
    } catch (...) {
        isInitialized_ = false;
        releaseSounds();
        engine_.deinit();
        // The error goes to logException instead of leaving the coroutine.
        logException(std::current_exception(), QLatin1String(kAudioInitializeSource));
    }
}

QCoro::Task<> AudioHelper::playPlain(Sound sound, bool protect, const char *notInitialized)
{
    // The caller chooses the message; the win sound passes its own.
    if (!isInitialized_)
        throw Error(QString::fromLatin1(notInitialized));
    const VoiceHandle voice = co_await engine_.play(*sounds_[at(sound)], false);
    // Only the latest handle is kept, so an earlier voice of the same sound plays on, out of
    // stopAllAudio's reach.
    voices_[at(sound)] = voice;
    engine_.setProtectVoice(voice, protect);
}

QCoro::Task<> AudioHelper::playSpinWheelSound()
{
    return playPlain(Sound::spinWheel, false, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playSpinRouletteWheelSound()
{
    return playPlain(Sound::spinRouletteWheel, false, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playWinSound()
{
    // Win, lose and bet-OK voices are protected, so freeSlot never cuts them for a new voice.
    return playPlain(Sound::winSound, true, kAudioNotInitializedWin);
}

QCoro::Task<> AudioHelper::playLoseSound()
{
    return playPlain(Sound::loseSound, true, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playTimerSound()
{
    return playPlain(Sound::timerSound, false, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playBetOKSound()
{
    return playPlain(Sound::betokSound, true, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playTakeSound()
{
    return playPlain(Sound::takeSound, false, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playChipSelectSound()
{
    return playPlain(Sound::chipSelectSound, false, kAudioNotInitialized);
}

QCoro::Task<> AudioHelper::playOnTapSound()
{
    if (!isInitialized_)
        co_return;
    // If another tap or stopAllAudio bumps the generation during the awaits below, this call's
    // voice is stale.
    const int generation = ++tapGeneration_;
    auto &remembered = voices_[at(Sound::onTap)];
    if (remembered) {
        const VoiceHandle previous = *remembered;
        remembered.reset();
        // The previous tap is stopped before the new one starts, so taps do not stack.
        co_await engine_.stop(previous);
    }
    // `dispose` may have run during the wait and released the sounds.
    const auto sound = sounds_[at(Sound::onTap)];
    if (!isInitialized_ || !sound)
        co_return;
    VoiceHandle voice{};
    try {
        voice = co_await engine_.play(*sound, false);
    } catch (...) {
        if (!isInitialized_)
            co_return; // disposed while the voice was starting: nothing left to play on
        throw;
    }
    if (!isInitialized_)
        co_return;
    // Only the newest tap keeps its voice; an older start that finishes late is stopped.
    if (tapGeneration_ == generation) {
        voices_[at(Sound::onTap)] = voice;
        engine_.setProtectVoice(voice, false);
    } else {
        co_await engine_.stop(voice);
    }
}

QCoro::Task<> AudioHelper::playLongPressLoop()
{
    // Works like the tap's generation: stopLongPressLoop or a newer call bumps it while this call
    // waits.
    const int generation = ++longPressGeneration_;
    auto &remembered = voices_[at(Sound::longPressLoopSound)];
    if (remembered) {
        const VoiceHandle previous = *remembered;
        remembered.reset();
        co_await engine_.stop(previous);
    }
    const auto sound = sounds_[at(Sound::longPressLoopSound)];
    // Unlike the tap, this has no initialization check; a missing sound raises an Error.
    if (!sound)
        throw Error(QStringLiteral("AudioHelper: longPressLoopSound is not loaded"));
    const VoiceHandle voice = co_await engine_.play(*sound, true);
    if (longPressGeneration_ == generation) {
        voices_[at(Sound::longPressLoopSound)] = voice;
        engine_.setProtectVoice(voice, false);
        engine_.setRelativePlaySpeed(voice, kLongPressLoopSpeed);
    } else {
        co_await engine_.stop(voice);
    }
}

void AudioHelper::stopLongPressLoop()
{
    // Bumping the generation makes a start still in flight stop its voice when it finishes.
    ++longPressGeneration_;
    auto &remembered = voices_[at(Sound::longPressLoopSound)];
    if (remembered) {
        // The stop runs detached, and the handle is forgotten at once.
        runDetached(engine_.stop(*remembered));
        remembered.reset();
    }
}

void AudioHelper::stopAllAudio()
{
    if (!isInitialized_)
        return;
    ++longPressGeneration_;
    ++tapGeneration_;
    // Only remembered voices stop, which means the latest one for each sound.
    for (auto &remembered : voices_) {
        if (remembered)
            runDetached(engine_.stop(*remembered));
        remembered.reset();
    }
}

void AudioHelper::muteAllAudio()
{
    // Muting goes through the listener gain, so voices keep playing silently and are heard again
    // on unmute.
    if (isInitialized_)
        engine_.setGlobalVolume(0.0f);
}

void AudioHelper::unmuteAllAudio()
{
    if (isInitialized_)
        engine_.setGlobalVolume(1.0f);
}

void AudioHelper::dispose()
{
    if (!isInitialized_)
        return;
    // Voices stop before their sounds are released.
    stopAllAudio();
    releaseSounds();
    if (observing_) {
        AppLifecycle::instance().removeObserver(this);
        observing_ = false;
    }
    // Cleared before deinit, so a tap coroutine that resumes later sees the helper disposed and
    // returns.
    isInitialized_ = false;
    engine_.deinit();
}

void AudioHelper::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        unmuteAllAudio();
        break;
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
        muteAllAudio();
        break;
    case AppLifecycleState::detached:
        // dispose also unregisters the helper, so no later lifecycle event reaches it.
        dispose();
        break;
    }
}

std::optional<Sound> AudioHelper::soundOf(SoundId id) const
{
    for (size_t i = 0; i < sounds_.size(); ++i) {
        // onTap and longPressLoopSound were loaded separately, so they hold different ids even
        // though they share one file.
        if (sounds_[i] == id)
            return Sound(i);
    }
    return std::nullopt;
}

void AudioHelper::releaseSounds()
{
    for (auto &sound : sounds_) {
        if (sound)
            engine_.disposeSound(*sound);
        sound.reset();
    }
}

} // namespace tarvo
