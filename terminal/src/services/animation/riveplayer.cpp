#include "services/animation/riveplayer.h"

#include "core/assets.h"
#include "services/animation/riveprofiles.h"
#include "services/animation/spinsound.h"

#include <QCoroFuture>
#include <QTimer>
#include <QtConcurrent>

namespace tarvo::anim {

namespace {

// Result of loading in the worker thread; the error is raised again on the UI thread.
struct Loaded {
    std::optional<AnimationFile> file;
    QString error;
};

Loaded loadFile(const QString &relative)
{
    try {
        return {AnimationFile::load(assetPath(relative)), {}};
    } catch (const AnimationFileError &e) {
        return {std::nullopt, QStringLiteral("Cannot load animation file %1: %2").arg(relative, e.message())};
    }
}

ControllerMap buildLayer(const QStringList &names)
{
    ControllerMap map;
    map.put(idleName(), std::make_unique<TimelineController>(idleName(), true, 1.0));
    for (const QString &name : names)
        map.put(name, std::make_unique<TimelineController>(name, false, 1.0));
    return map;
}

} // namespace

RivePlayerBase::RivePlayerBase(Setup setup) : setup_(std::move(setup)), spinSound_(&playRouletteSpinSound) {}

QCoro::Task<> RivePlayerBase::initialize()
{
    if (initialized_)
        co_return;
    // Read and parse off the UI thread; the four players load side by side at start-up.
    Loaded loaded = co_await QtConcurrent::run(&loadFile, setup_.file);
    if (!loaded.file)
        throw AnimationFileError(loaded.error);
    AnimationFile &file = *loaded.file;
    const size_t index = setup_.mainArtboard ? size_t(file.mainArtboard) : 0;

    // A second overlapping call replaces the first one's artboard and controllers.
    auto artboard = std::make_unique<Artboard>(std::move(file.artboards[index]));
    timelineControllers_.putAll(buildLayer(setup_.timelines));
    if (!setup_.bandTimelines.isEmpty())
        sliderControllers_.putAll(buildLayer(setup_.bandTimelines));
    artboard_ = std::move(artboard);

    artboard_->attach(*timelineControllers_.find(idleName()));
    if (!setup_.bandTimelines.isEmpty())
        artboard_->attach(*sliderControllers_.find(idleName()));
    initialized_ = true;
}

void RivePlayerBase::playOnLayer(const ControllerMap &layer, const QString &name)
{
    if (!artboard_)
        return;
    for (const auto &[key, controller] : layer)
        if (key != idleName() && controller->isAttached())
            artboard_->detach(*controller);
    if (TimelineController *controller = layer.find(name)) {
        if (artboard_->attach(*controller))
            controller->setActive(true);
    }
}

void RivePlayerBase::playRoulette(const QString &name)
{
    playOnLayer(timelineControllers_, name);
    if (name.contains(QLatin1String("Timeline"))) {
        // A later play does not cancel a pending sound.
        QTimer::singleShot(kSpinSoundDelayMs, Qt::PreciseTimer, &timerContext_, [play = spinSound_] {
            if (play)
                play();
        });
    }
}

} // namespace tarvo::anim
