/*
 * Qt Test cases drive an AudioHelper through its play, stop, mute, lifecycle and dispose calls,
 * and check the results through the engine's list of active voices and the helper's remembered
 * last voice for each sound. Each case builds a fresh helper through make or initialized and
 * awaits its coroutine tasks with a five-second limit. cleanup stops everything, waits until the
 * engine has no pending operations and deletes the helper before the next case. The error log is
 * redirected into a temporary directory through APPDATA and a test executable path, so logText can
 * show what initialize or a tap wrote there. The rows of kPlainPlays let one pair of tests cover
 * every plain play method.
 */
#include "core/errorlog.h"
#include "awaittask.h"
#include "core/error.h"
#include "core/lifecycle.h"
#include "services/audio/audiohelper.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace tarvo;

namespace {

using Play = QCoro::Task<> (AudioHelper::*)();

// One row per plain play method: the member to call, the Sound whose voices it should start,
// whether those voices must be protected, and the failure text expected before initialize.
struct PlayCase {
    const char *name;
    Play play;
    Sound sound;
    bool protect;
    const char *notInitialized;
};

// Win, lose and betOK expect protected voices; only playWinSound expects kAudioNotInitializedWin.
// The position in this array is the index that the data functions put in each row.
const PlayCase kPlainPlays[] = {
    {"playSpinWheelSound", &AudioHelper::playSpinWheelSound, Sound::spinWheel, false, kAudioNotInitialized},
    {"playSpinRouletteWheelSound", &AudioHelper::playSpinRouletteWheelSound, Sound::spinRouletteWheel, false,
     kAudioNotInitialized},
    {"playWinSound", &AudioHelper::playWinSound, Sound::winSound, true, kAudioNotInitializedWin},
    {"playLoseSound", &AudioHelper::playLoseSound, Sound::loseSound, true, kAudioNotInitialized},
    {"playTimerSound", &AudioHelper::playTimerSound, Sound::timerSound, false, kAudioNotInitialized},
    {"playBetOKSound", &AudioHelper::playBetOKSound, Sound::betokSound, true, kAudioNotInitialized},
    {"playTakeSound", &AudioHelper::playTakeSound, Sound::takeSound, false, kAudioNotInitialized},
    {"playChipSelectSound", &AudioHelper::playChipSelectSound, Sound::chipSelectSound, false, kAudioNotInitialized},
};

// Blocks until the task ends, allowing it 5000 ms; failureOf relies on a failure from the task
// leaving this call as an Error.
void wait(QCoro::Task<> task)
{
    test::awaitTask(std::move(task), 5000);
}

// The message of the failure the task ends with, or an empty text.
QString failureOf(QCoro::Task<> task)
{
    // Only Error is caught here; any other exception escapes and fails the running test.
    try {
        wait(std::move(task));
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestAudioHelper : public QObject {
    Q_OBJECT

private:
    // Owned by the test object so cleanup can stop and release whatever a case left running; each
    // make call destroys the previous helper.
    std::unique_ptr<AudioHelper> helper;
    // Holds both the APPDATA tree the error log writes into and the fake install path, for the
    // whole run.
    QTemporaryDir logDir;

    // Builds a helper without initializing it, for cases that need the uninitialized state.
    AudioHelper &make(AudioEngineOptions options = {})
    {
        helper = std::make_unique<AudioHelper>(std::move(options));
        return *helper;
    }
    // qFatal ends the whole run rather than one case, because every caller needs a running engine
    // with the given options.
    AudioHelper &initialized(AudioEngineOptions options = {})
    {
        make(std::move(options));
        wait(helper->initialize());
        if (!helper->isInitialized())
            qFatal("the audio engine did not start on the null output");
        return *helper;
    }
    // Maps each active voice back to its Sound through soundOf and keeps the engine's order, which
    // plainPlay relies on to find the newest voice last.
    QList<AudioEngine::VoiceInfo> voicesOf(Sound sound) const
    {
        QList<AudioEngine::VoiceInfo> out;
        for (const auto &voice : helper->engine().activeVoices()) {
            if (helper->soundOf(voice.sound) == sound)
                out.append(voice);
        }
        return out;
    }
    // Polls with the QTRY default timeout until the engine has no queued operations, so
    // asynchronous stops have finished before voices are counted.
    void settle() { QTRY_COMPARE(helper->engine().pendingOperations(), 0); }
    // A missing log file gives empty text, so "nothing logged" and "no log file" compare the same.
    QString logText() const
    {
        // The appdata/tarvona path under logDir follows from the APPDATA value set in
        // initTestCase.
        QFile file(logDir.path() + QStringLiteral("/appdata/tarvona/tarvo_error.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(logDir.isValid());
        // Set before any helper exists, so every error-log write in this run lands under logDir.
        qputenv("APPDATA", QFile::encodeName(logDir.path() + QStringLiteral("/appdata")));
        QDir().mkpath(logDir.path() + QStringLiteral("/install/bin"));
        errorlog::setExecutablePathForTesting(logDir.path() + QStringLiteral("/install/bin/tarvo-terminal"));
        // Points the helpers at the built assets; cleanup sets it again because one case redirects
        // it to a damaged copy.
        qputenv("TARVO_ASSET_DIR", TARVO_ASSET_DIR);
    }

    // Stops, then settles, then resets, so no stop is still pending when the helper is destroyed.
    // Deleting the log lets the next case start with none.
    void cleanup()
    {
        if (helper) {
            helper->stopAllAudio();
            settle();
            helper.reset();
        }
        qputenv("TARVO_ASSET_DIR", TARVO_ASSET_DIR);
        QFile::remove(logDir.path() + QStringLiteral("/appdata/tarvona/tarvo_error.txt"));
    }

    // After initialize, no sound has a last voice, the engine has the default voice limit and full
    // volume, no voice plays and nothing is logged.
    void initializeLoadsEverySound()
    {
        auto &audio = initialized();
        for (const SoundAsset &entry : kSoundAssets)
            QVERIFY2(!audio.lastVoice(entry.sound), entry.field);
        QCOMPARE(audio.engine().voiceLimit(), AudioEngineOptions{}.voiceLimit);
        QCOMPARE(audio.engine().globalVolume(), 1.0f);
        QVERIFY(audio.engine().activeVoices().isEmpty());
        wait(audio.initialize()); // a second call changes nothing
        QVERIFY(audio.isInitialized());
        QVERIFY(logText().isEmpty());
    }

    // One row per kPlainPlays entry, named after its method; the row carries only the index into
    // the array.
    void plainPlay_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kPlainPlays)); ++i)
            QTest::newRow(kPlainPlays[i].name) << i;
    }
    void plainPlay()
    {
        QFETCH(int, index);
        const PlayCase &c = kPlainPlays[index];
        auto &audio = initialized();
        // Calls the row's member function through its pointer on this helper.
        wait((audio.*c.play)());
        const auto first = audio.lastVoice(c.sound);
        QVERIFY(first);
        // A repeat overlaps the first voice; only the newest is remembered.
        wait((audio.*c.play)());
        const auto voices = voicesOf(c.sound);
        // Exactly two voices means the second play did not cut the first.
        QCOMPARE(voices.size(), 2);
        QCOMPARE(voices.last().handle, *audio.lastVoice(c.sound));
        // Different handles show that the remembered voice was replaced, not reused.
        QVERIFY(*first != *audio.lastVoice(c.sound));
        for (const auto &voice : voices) {
            QCOMPARE(voice.looping, false);
            QCOMPARE(voice.protectedVoice, c.protect);
            QCOMPARE(voice.speed, 1.0f);
        }
    }

    // Reuses the same rows, one per plain play method.
    void plainPlayBeforeInitializeFails_data() { plainPlay_data(); }
    void plainPlayBeforeInitializeFails()
    {
        QFETCH(int, index);
        const PlayCase &c = kPlainPlays[index];
        auto &audio = make();
        // Before initialize, each play must fail with its row's fixed text and remember no voice.
        QCOMPARE(failureOf((audio.*c.play)()), QString::fromLatin1(c.notInitialized));
        QVERIFY(!audio.lastVoice(c.sound));
    }

    // On a helper that was never initialized, a tap ends without failure and leaves tapGeneration
    // at 0, the long-press loop fails with its own "not loaded" text, and the stop, mute and
    // dispose calls return normally.
    void withoutSoundsTheRestIsSilent()
    {
        auto &audio = make();
        QCOMPARE(failureOf(audio.playOnTapSound()), QString());
        QCOMPARE(audio.tapGeneration(), 0);
        QCOMPARE(failureOf(audio.playLongPressLoop()), QStringLiteral("AudioHelper: longPressLoopSound is not loaded"));
        audio.stopLongPressLoop();
        audio.stopAllAudio();
        audio.muteAllAudio();
        audio.unmuteAllAudio();
        audio.dispose();
        QVERIFY(!audio.isInitialized());
        QVERIFY(!audio.engine().isRunning());
    }

    void tapCutsThePreviousTap_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::newRow("50 ms apart") << 50;
        QTest::newRow("second while the first is starting") << 0;
    }
    // In both rows, only the second tap's voice remains, it is unprotected, and tapGeneration is 2
    // after two taps.
    void tapCutsThePreviousTap()
    {
        QFETCH(int, gapMs);
        auto &audio = initialized();
        auto first = audio.playOnTapSound();
        if (gapMs > 0) {
            wait(std::move(first));
            QTest::qWait(gapMs);
            // The first voice is still playing 50 ms later, so the cut checked below is made by
            // the second tap and not by the sound ending.
            QCOMPARE(voicesOf(Sound::onTap).size(), 1);
        }
        auto second = audio.playOnTapSound();
        // In the 0 ms row both tasks are in flight together; the first is awaited before the
        // second.
        if (gapMs == 0)
            wait(std::move(first));
        wait(std::move(second));
        // Lets the stop of the first voice run before the taps are counted.
        settle();
        const auto taps = voicesOf(Sound::onTap);
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().handle, *audio.lastVoice(Sound::onTap));
        QCOMPARE(taps.first().protectedVoice, false);
        QCOMPARE(audio.tapGeneration(), 2);
    }

    // A tap whose waits outlast a dispose ends quietly: no released sound is read, nothing logged.
    void tapDuringDisposeEndsQuietly_data()
    {
        QTest::addColumn<bool>("previousTap");
        QTest::newRow("while stopping the previous tap") << true;
        QTest::newRow("while starting the voice") << false;
    }
    // With previousTap, a voice already exists, so the new tap is caught waiting on its stop;
    // otherwise it is caught starting its own voice.
    void tapDuringDisposeEndsQuietly()
    {
        QFETCH(bool, previousTap);
        auto &audio = initialized();
        if (previousTap)
            wait(audio.playOnTapSound());
        auto tap = audio.playOnTapSound();
        // dispose runs before the tap task is awaited, so the tap resumes after everything is
        // released.
        audio.dispose();
        QCOMPARE(failureOf(std::move(tap)), QString());
        settle();
        QVERIFY(!audio.isInitialized());
        QVERIFY(audio.engine().activeVoices().isEmpty());
        QVERIFY(!audio.lastVoice(Sound::onTap));
        QCOMPARE(logText(), QString());
    }

    void holdEndingEarlyLeavesNoLoop_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::newRow("ended before the voice starts") << 0;
        QTest::newRow("ended 10 ms later") << 10;
    }
    // A stopLongPressLoop that arrives before the voice starts, or 10 ms after, leaves no loop
    // voice. One play and one stop end with longPressGeneration at 2.
    void holdEndingEarlyLeavesNoLoop()
    {
        QFETCH(int, holdMs);
        auto &audio = initialized();
        auto loop = audio.playLongPressLoop();
        if (holdMs > 0)
            QTest::qWait(holdMs);
        audio.stopLongPressLoop();
        wait(std::move(loop));
        settle();
        QVERIFY(voicesOf(Sound::longPressLoopSound).isEmpty());
        QVERIFY(!audio.lastVoice(Sound::longPressLoopSound));
        QCOMPARE(audio.longPressGeneration(), 2);
    }

    // A second hold leaves exactly one loop voice, a new one, that is looping, unprotected and at
    // kLongPressLoopSpeed. A tap sounds beside the loop without stopping it.
    void newHoldReplacesTheLoop()
    {
        auto &audio = initialized();
        wait(audio.playLongPressLoop());
        const auto first = audio.lastVoice(Sound::longPressLoopSound);
        QVERIFY(first);
        wait(audio.playOnTapSound()); // a tap sounds beside the loop
        QCOMPARE(voicesOf(Sound::onTap).size(), 1);

        wait(audio.playLongPressLoop());
        settle();
        const auto loops = voicesOf(Sound::longPressLoopSound);
        QCOMPARE(loops.size(), 1);
        QCOMPARE(loops.first().handle, *audio.lastVoice(Sound::longPressLoopSound));
        QVERIFY(loops.first().handle != *first);
        QCOMPARE(loops.first().looping, true);
        QCOMPARE(loops.first().protectedVoice, false);
        QCOMPARE(loops.first().speed, kLongPressLoopSpeed);

        audio.stopLongPressLoop();
        settle();
        QVERIFY(voicesOf(Sound::longPressLoopSound).isEmpty());
    }

    void protectedVoicesSurviveAFullPool()
    {
        // A pool of 4 voices makes the cutting order easy to trace below.
        auto &audio = initialized({.deviceName = {}, .voiceLimit = 4});
        wait(audio.playWinSound());
        wait(audio.playBetOKSound());
        const VoiceHandle win = *audio.lastVoice(Sound::winSound);
        const VoiceHandle betOk = *audio.lastVoice(Sound::betokSound);
        QList<VoiceHandle> spins;
        // Trace: win and betOK take 2 protected slots. Spins 0 and 1 fill the pool to 4, spin 2
        // cuts spin 0, spin 3 cuts spin 1 and spin 4 cuts spin 2. That leaves win, betOK, spin 3
        // and spin 4.
        for (int i = 0; i < 5; ++i) {
            wait(audio.playSpinRouletteWheelSound());
            spins << *audio.lastVoice(Sound::spinRouletteWheel);
        }
        QVERIFY(audio.engine().isPlaying(win));
        QVERIFY(audio.engine().isPlaying(betOk));
        QCOMPARE(audio.engine().activeVoices().size(), 4);
        // The oldest unprotected voices were cut for the new ones.
        QVERIFY(!audio.engine().isPlaying(spins[0]));
        QVERIFY(audio.engine().isPlaying(spins[3]));
        QVERIFY(audio.engine().isPlaying(spins[4]));

        // The protected lose and win voices cut spins 3 and 4, so all 4 slots are protected and
        // the timer play cannot find a free slot.
        wait(audio.playLoseSound());
        wait(audio.playWinSound());
        QCOMPARE(voicesOf(Sound::spinRouletteWheel).size(), 0);
        QCOMPARE(failureOf(audio.playTimerSound()), QStringLiteral("All 4 voices are protected; no voice is free"));
        QVERIFY(audio.engine().isPlaying(win));
        QCOMPARE(audio.engine().activeVoices().size(), 4);
    }

    // stopAllAudio ends every voice, including that of a tap still starting, and clears every
    // remembered voice.
    void stopAllAudioStopsEveryRememberedVoice()
    {
        auto &audio = initialized();
        wait(audio.playWinSound());
        wait(audio.playSpinWheelSound());
        wait(audio.playLongPressLoop());
        // Not awaited yet, so stopAllAudio reaches this tap mid-start.
        auto tap = audio.playOnTapSound(); // still starting when everything stops
        audio.stopAllAudio();
        wait(std::move(tap));
        settle();
        QVERIFY(audio.engine().activeVoices().isEmpty());
        for (const SoundAsset &entry : kSoundAssets)
            QVERIFY2(!audio.lastVoice(entry.sound), entry.field);
    }

    // The inactive, hidden and paused states give volume 0; resumed gives 1.0.
    void lifecycleMutesAndUnmutes_data()
    {
        QTest::addColumn<AppLifecycleState>("state");
        QTest::addColumn<float>("volume");
        QTest::newRow("inactive") << AppLifecycleState::inactive << 0.0f;
        QTest::newRow("hidden") << AppLifecycleState::hidden << 0.0f;
        QTest::newRow("paused") << AppLifecycleState::paused << 0.0f;
        QTest::newRow("resumed") << AppLifecycleState::resumed << 1.0f;
    }
    void lifecycleMutesAndUnmutes()
    {
        QFETCH(AppLifecycleState, state);
        QFETCH(float, volume);
        auto &audio = initialized();
        wait(audio.playLongPressLoop());
        // The expected volume is the same after muteAllAudio and after unmuteAllAudio, so the
        // lifecycle state decides it in both orders.
        audio.muteAllAudio();
        audio.didChangeAppLifecycleState(state);
        QCOMPARE(audio.engine().globalVolume(), volume);
        audio.unmuteAllAudio();
        audio.didChangeAppLifecycleState(state);
        QCOMPARE(audio.engine().globalVolume(), volume);
        // Muting keeps the voices running.
        QCOMPARE(voicesOf(Sound::longPressLoopSound).size(), 1);
    }

    void lifecycleStates_data()
    {
        QTest::addColumn<Qt::ApplicationState>("application");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<AppLifecycleState>("expected");
        QTest::newRow("active") << Qt::ApplicationActive << true << AppLifecycleState::resumed;
        QTest::newRow("active, minimised") << Qt::ApplicationActive << false << AppLifecycleState::hidden;
        QTest::newRow("inactive") << Qt::ApplicationInactive << true << AppLifecycleState::inactive;
        QTest::newRow("hidden") << Qt::ApplicationHidden << true << AppLifecycleState::hidden;
        QTest::newRow("suspended") << Qt::ApplicationSuspended << false << AppLifecycleState::paused;
    }
    // Qt's application state and window visibility map to an AppLifecycleState; an active
    // application whose window is not shown counts as hidden.
    void lifecycleStates()
    {
        QFETCH(Qt::ApplicationState, application);
        QFETCH(bool, windowShown);
        QFETCH(AppLifecycleState, expected);
        QCOMPARE(AppLifecycle::stateFor(application, windowShown), expected);
    }

    // Uses a real window, so AppLifecycle::instance() sees the minimise and restore, and the
    // helper's global volume follows. The case is skipped where the platform cannot activate
    // windows.
    void minimisedWindowMutes()
    {
        auto &audio = initialized();
        QWindow window;
        window.resize(200, 100);
        window.show();
        window.requestActivate();
        if (!QTest::qWaitForWindowActive(&window))
            QSKIP("the platform does not activate windows");
        QTRY_COMPARE(AppLifecycle::instance().state(), AppLifecycleState::resumed);
        window.showMinimized();
        QTRY_VERIFY(AppLifecycle::instance().state() != AppLifecycleState::resumed);
        QCOMPARE(audio.engine().globalVolume(), 0.0f);
        window.showNormal();
        window.requestActivate();
        QTRY_COMPARE(AppLifecycle::instance().state(), AppLifecycleState::resumed);
        QCOMPARE(audio.engine().globalVolume(), 1.0f);
    }

    // The detached state disposes the helper: the engine stops, voices are gone and plays fail
    // with their not-initialized texts.
    void disposeReleasesEverything()
    {
        auto &audio = initialized();
        wait(audio.playWinSound());
        wait(audio.playLongPressLoop());
        audio.didChangeAppLifecycleState(AppLifecycleState::detached);
        QVERIFY(!audio.isInitialized());
        QVERIFY(!audio.engine().isRunning());
        QVERIFY(audio.engine().activeVoices().isEmpty());
        QCOMPARE(failureOf(audio.playWinSound()), QString::fromLatin1(kAudioNotInitializedWin));
        QCOMPARE(failureOf(audio.playLongPressLoop()), QStringLiteral("AudioHelper: longPressLoopSound is not loaded"));
        // No longer observing: a later resume changes nothing.
        audio.didChangeAppLifecycleState(AppLifecycleState::resumed);
        // A second dispose after the detached one must be accepted, and settle waits for the stops
        // it queued.
        audio.dispose();
        settle();
    }

    void failedInitializeRunsSilently_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("brokenAsset"); // removed, or replaced by garbage when it ends in '!'
        QTest::addColumn<QString>("error");
        QTest::newRow("no device") << QByteArray("No Such Device") << QString()
                                   << QStringLiteral("No audio output device could be opened");
        QTest::newRow("missing asset") << QByteArray() << QStringLiteral("takesound.mp3")
                                       << QStringLiteral("Cannot load assets/sounds/takesound.mp3: ");
        QTest::newRow("unreadable asset") << QByteArray() << QStringLiteral("chipplace.wav!")
                                          << QStringLiteral("Cannot load assets/sounds/chipplace.wav: ");
    }
    // A missing device, a removed asset or an unreadable asset each make initialize return
    // normally. The helper is left uninitialized, and exactly one error record is logged with the
    // AudioHelper.initialize source and the row's error text.
    void failedInitializeRunsSilently()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, brokenAsset);
        QFETCH(QString, error);
        QTemporaryDir assets;
        if (!brokenAsset.isEmpty()) {
            QDir().mkpath(assets.path() + QStringLiteral("/sounds"));
            // Copies every generated sound, so only the named file differs from the built assets.
            const QDir generated(QStringLiteral(TARVO_ASSET_DIR "/sounds"));
            for (const QString &name : generated.entryList(QDir::Files))
                QVERIFY(QFile::copy(generated.filePath(name), assets.path() + QStringLiteral("/sounds/") + name));
            QString name = brokenAsset;
            const bool garbage = name.endsWith(QLatin1Char('!'));
            // Removes the '!' marker: "chipplace.wav!" becomes "chipplace.wav" with garbage true,
            // while "takesound.mp3" stays whole and is only removed.
            name.chop(garbage ? 1 : 0);
            const QString path = assets.path() + QStringLiteral("/sounds/") + name;
            QVERIFY(QFile::remove(path));
            if (garbage) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not a sound at all");
            }
            // Points this run at the damaged copy; cleanup restores the built asset directory.
            qputenv("TARVO_ASSET_DIR", QFile::encodeName(assets.path()));
        }

        auto &audio = make({.deviceName = device, .voiceLimit = 32});
        wait(audio.initialize()); // completes normally
        QVERIFY(!audio.isInitialized());
        QVERIFY(!audio.engine().isRunning());
        const QString log = logText();
        // Each record starts with this header, so a count of 1 means exactly one record.
        QCOMPARE(log.count(QStringLiteral("----- ERROR [")), 1);
        QVERIFY2(log.contains(QStringLiteral("Source     : AudioHelper.initialize\n")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Error      : ") + error), qPrintable(log));

        // Silent from now on: taps do nothing, plain plays fail with the fixed text.
        QCOMPARE(failureOf(audio.playOnTapSound()), QString());
        // After the failed initialize, plain plays fail with the fixed not-initialized text.
        QCOMPARE(failureOf(audio.playBetOKSound()), QString::fromLatin1(kAudioNotInitialized));
        QCOMPARE(failureOf(audio.playLongPressLoop()), QStringLiteral("AudioHelper: longPressLoopSound is not loaded"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test case.
QTEST_MAIN(TestAudioHelper)
#include "tst_audiohelper.moc"
