#pragma once

#include "core/lifecycle.h"
#include "services/audio/audioengine.h"

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

namespace tarvo {

// The ten sounds, in the order they are loaded.
enum class Sound {
    spinWheel,
    spinRouletteWheel,
    onTap,
    longPressLoopSound,
    winSound,
    loseSound,
    timerSound,
    betokSound,
    takeSound,
    chipSelectSound,
};
inline constexpr int kSoundCount = 10;

struct SoundAsset {
    Sound sound;
    const char *field;
    const char *asset;
};
extern const std::array<SoundAsset, kSoundCount> kSoundAssets;

inline constexpr auto kAudioNotInitialized =
    "AudioHelper not initialized. Call await AudioHelper().initialize() first.";
inline constexpr auto kAudioNotInitializedWin =
    "AudioHelper not initialized. Call await AudioHelper().initialize() first. playWinSound";
inline constexpr auto kAudioInitializeSource = "AudioHelper.initialize";
inline constexpr float kLongPressLoopSpeed = 1.5f;

// The terminal's one sound player. Plays may be started without waiting; their failures go to
// whoever runs them (runDetached sends them to the error log).
class AudioHelper : public AppLifecycleObserver {
public:
    static AudioHelper &instance();
    // The terminal uses instance(); tests make their own with a small pool or another device.
    explicit AudioHelper(AudioEngineOptions options = {});
    ~AudioHelper() override;
    AudioHelper(const AudioHelper &) = delete;
    AudioHelper &operator=(const AudioHelper &) = delete;

    // Never throws: without an engine or its sounds the terminal runs silently.
    QCoro::Task<> initialize();

    QCoro::Task<> playSpinWheelSound();
    QCoro::Task<> playSpinRouletteWheelSound();
    QCoro::Task<> playOnTapSound();
    QCoro::Task<> playLongPressLoop();
    void stopLongPressLoop();
    QCoro::Task<> playWinSound();
    QCoro::Task<> playLoseSound();
    QCoro::Task<> playTimerSound();
    QCoro::Task<> playBetOKSound();
    QCoro::Task<> playTakeSound();
    QCoro::Task<> playChipSelectSound();

    void stopAllAudio();
    void muteAllAudio();
    void unmuteAllAudio();
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state) override;

    bool isInitialized() const { return isInitialized_; }
    int tapGeneration() const { return tapGeneration_; }
    int longPressGeneration() const { return longPressGeneration_; }
    // Inspection: the last started voice of a sound, and the engine's voices.
    std::optional<VoiceHandle> lastVoice(Sound sound) const { return voices_[size_t(sound)]; }
    std::optional<Sound> soundOf(SoundId id) const;
    const AudioEngine &engine() const { return engine_; }

private:
    QCoro::Task<> playPlain(Sound sound, bool protect, const char *notInitialized);
    void releaseSounds();

    AudioEngine engine_;
    std::array<std::optional<SoundId>, kSoundCount> sounds_;
    std::array<std::optional<VoiceHandle>, kSoundCount> voices_;
    bool isInitialized_ = false;
    bool observing_ = false;
    int tapGeneration_ = 0;
    int longPressGeneration_ = 0;
};

} // namespace tarvo
