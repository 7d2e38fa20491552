/*
 * Checks the blinking widgets and the image-fit geometry. initTestCase writes two solid-colour 40
 * × 20 pictures into a temporary directory and points TARVO_ASSET_DIR at it; the tests name them
 * as assets/normal.png and assets/blink.png. Drawing is checked by grabbing a widget and comparing
 * pixels with those two colours. Fade and pulse timing is checked against wall time with QTRY
 * waits. BlinkHandle tests cover a handle before, during and after it is attached to a widget.
 */
#include "widgets/blinkingimage.h"
#include "widgets/blinkingwrapper.h"
#include "widgets/imagefit.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvo;

namespace {

// The two colours differ in red and blue, so one pixel shows which picture was drawn.
const QColor kNormal(220, 30, 30);
const QColor kBlink(30, 30, 220);

QImage snapshot(QWidget &widget)
{
    // Converted to ARGB32 so pixel() compares the same way whatever format grab returns.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestBlinking : public QObject {
    Q_OBJECT

private:
    // A member, so the pictures stay on disk through every test and are removed with the test
    // object.
    QTemporaryDir assets;

    static void writePicture(const QString &path, const QColor &colour, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(image.save(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(assets.isValid());
        // Set before any widget loads a picture.
        qputenv("TARVO_ASSET_DIR", QFile::encodeName(assets.path()));
        writePicture(assets.filePath("normal.png"), kNormal, {40, 20});
        writePicture(assets.filePath("blink.png"), kBlink, {40, 20});
    }

    void fit_data()
    {
        QTest::addColumn<ImageFit>("fit");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("target");
        // A 100 × 50 picture in a 60 × 60 box at (10, 10).
        QTest::newRow("fill") << ImageFit::Fill << QRectF(0, 0, 100, 50) << QRectF(10, 10, 60, 60);
        // Scale 60/100 = 0.6 gives 60 × 30, centred vertically: y = 10 + (60 − 30) / 2 = 25.
        QTest::newRow("contain") << ImageFit::Contain << QRectF(0, 0, 100, 50) << QRectF(10, 25, 60, 30);
        // Scale 60/50 = 1.2 fills the box's height; only a 50 × 50 middle of the source fits, so
        // it starts at x = (100 − 50) / 2 = 25.
        QTest::newRow("cover") << ImageFit::Cover << QRectF(25, 0, 50, 50) << QRectF(10, 10, 60, 60);
        QTest::newRow("fitWidth") << ImageFit::FitWidth << QRectF(0, 0, 100, 50) << QRectF(10, 25, 60, 30);
        QTest::newRow("fitHeight") << ImageFit::FitHeight << QRectF(25, 0, 50, 50) << QRectF(10, 10, 60, 60);
        // Natural size: only the middle 60 of 100 columns fit (from x = 20), and the 50-high
        // picture is centred at y = 10 + (60 − 50) / 2 = 15.
        QTest::newRow("none") << ImageFit::None << QRectF(20, 0, 60, 50) << QRectF(10, 15, 60, 50);
        // The picture is larger than the box, so this is the same as contain.
        QTest::newRow("scaleDown") << ImageFit::ScaleDown << QRectF(0, 0, 100, 50) << QRectF(10, 25, 60, 30);
    }

    void fit()
    {
        QFETCH(ImageFit, fit);
        QFETCH(QRectF, source);
        QFETCH(QRectF, target);
        const FittedRects fitted = fitImage(fit, QSizeF(100, 50), QRectF(10, 10, 60, 60));
        QCOMPARE(fitted.source, source);
        QCOMPARE(fitted.target, target);
    }

    void scaleDownKeepsSmallPicturesNatural()
    {
        const FittedRects fitted = fitImage(ImageFit::ScaleDown, QSizeF(20, 10), QRectF(0, 0, 60, 60));
        // A 20 × 10 picture is not enlarged and sits centred: x = (60 − 20) / 2 = 20, y = (60 −
        // 10) / 2 = 25.
        QCOMPARE(fitted.target, QRectF(20, 25, 20, 10));
    }

    void drawsThePictureOfItsState()
    {
        BlinkingImage image("assets/normal.png", "assets/blink.png", 40, 20, ImageFit::Fill);
        image.resize(60, 40);
        // A 40 × 20 box centred in 60 × 40 starts at (10, 10); pixel (30, 20) is its middle.
        QCOMPARE(image.pictureBox(), QRectF(10, 10, 40, 20));

        QImage still = snapshot(image);
        QCOMPARE(QColor(still.pixel(30, 20)), kNormal);

        image.startBlinking();
        // The fade starts at full opacity and moves only when the event loop runs.
        QCOMPARE(QColor(snapshot(image).pixel(30, 20)), kBlink);

        image.stopBlinking();
        // Stopping puts the fade back at full at once, with no animation left to run.
        QCOMPARE(image.fadeValue(), 1.0);
        QCOMPARE(QColor(snapshot(image).pixel(30, 20)), kNormal);
    }

    void blinkFadesOutAndBackIn()
    {
        BlinkingImage image("assets/normal.png", "assets/blink.png");
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        // The timing below holds only for this duration.
        QCOMPARE(BlinkingImage::kFadeDuration, std::chrono::milliseconds(250));
        QElapsedTimer clock;
        image.startBlinking();
        clock.start();
        QVERIFY(image.isBlinking());
        QTRY_VERIFY_WITH_TIMEOUT(image.fadeValue() < 0.02, 1000);
        // The ease-in-out curve is within 2 % of its end only in the last ~65 ms of 250.
        QVERIFY2(clock.elapsed() >= 180, qPrintable(QString::number(clock.elapsed())));
        // Out, back in and out again: the fade repeats for as long as the blink runs.
        QTRY_VERIFY_WITH_TIMEOUT(image.fadeValue() > 0.98, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(image.fadeValue() < 0.02, 1000);
    }

    void startAndStopAreHarmlessWhenRepeated()
    {
        BlinkingImage image("assets/normal.png", "assets/blink.png");
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        image.stopBlinking();
        QVERIFY(!image.isBlinking());
        QCOMPARE(image.fadeValue(), 1.0);

        image.startBlinking();
        // Waits until the fade has moved, so a restart to the top would show as a change.
        QTRY_VERIFY(image.fadeValue() < 0.9);
        const double before = image.fadeValue();
        image.startBlinking(); // must not restart the fade from the top
        QVERIFY(image.fadeValue() == before);
        QVERIFY(image.isBlinking());
    }

    // A blink that cannot be seen stands, and goes on where wall time puts it once it shows.
    void blinkMovesOnlyWhileShowing()
    {
        QWidget host;
        host.resize(80, 80);
        auto *image = new BlinkingImage("assets/normal.png", "assets/blink.png", 40, 20, ImageFit::Fill, {}, &host);
        image->setGeometry(0, 0, 40, 20);
        image->hide();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        image->startBlinking();
        QTest::qWait(150);
        // The image stayed hidden while the host showed, so after 150 ms the fade has not moved.
        QCOMPARE(image->fadeValue(), 1.0);
        QElapsedTimer clock;
        clock.start();
        image->show();
        // Shown 150 ms into the blink: the first frame is well into the fade, not at its start.
        QTRY_VERIFY_WITH_TIMEOUT(image->fadeValue() < 0.98, 1000);
        // Either the first drop below 0.98 took 100 ms, or the fade was already past halfway when
        // it came.
        QVERIFY2(clock.elapsed() >= 100 || image->fadeValue() < 0.5, qPrintable(QString::number(image->fadeValue())));
    }

    void missingPictureTakesItsPlaceAndShowsNothing_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<QSize>("hint");
        QTest::newRow("sized") << std::optional<double>(60) << std::optional<double>(50) << QSize(60, 50);
        // With no size and no picture the hint is 40 × 28, the same as the natural row below.
        QTest::newRow("unsized") << std::optional<double>() << std::optional<double>() << QSize(40, 28);
    }

    void missingPictureTakesItsPlaceAndShowsNothing()
    {
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, height);
        QFETCH(QSize, hint);
        QWidget host;
        host.resize(80, 80);
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::black));
        auto *image = new BlinkingImage("assets/missing.png", "assets/missing-too.png", width, height,
                                        ImageFit::Contain, {}, &host);
        QCOMPARE(image->sizeHint(), hint);
        image->setGeometry(QRect(QPoint(0, 0), hint));
        image->startBlinking();
        // Even while blinking, neither missing picture draws anything over the black host.
        const QImage shot = snapshot(host);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QCOMPARE(QColor(shot.pixel(x, y)), QColor(Qt::black));
    }

    void sizeFollowsThePicture_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<QSize>("hint");
        QTest::newRow("natural") << std::optional<double>() << std::optional<double>() << QSize(40, 28);
        QTest::newRow("width only") << std::optional<double>(100) << std::optional<double>() << QSize(100, 50);
        // The 40 × 20 pictures are 2:1, so a width of 100 gives a height of 50 and a height of 30
        // gives a width of 60.
        QTest::newRow("height only") << std::optional<double>() << std::optional<double>(30) << QSize(60, 30);
        // A 20 × 10 request still gets 40 × 28, the same hint as the natural size.
        QTest::newRow("smaller than the blink box") << std::optional<double>(20) << std::optional<double>(10)
                                                    << QSize(40, 28);
    }

    void sizeFollowsThePicture()
    {
        QFETCH(std::optional<double>, width);
        QFETCH(std::optional<double>, height);
        QFETCH(QSize, hint);
        BlinkingImage image("assets/normal.png", "assets/blink.png", width, height);
        QCOMPARE(image.sizeHint(), hint);
    }

    void handleAddressesItsPicture()
    {
        BlinkHandle key;
        // A handle with no widget ignores start and reports not blinking.
        key.startBlinking(); // nothing attached yet: ignored
        QVERIFY(!key.isBlinking());
        QVERIFY(!key.isAttached());

        auto *plain = new CustomImageWidget("assets/normal.png", 40, 20, ImageFit::Fill, key);
        // Without a separate blink picture, the widget blinks with its own picture.
        QCOMPARE(plain->blinkImagePath(), plain->imagePath());
        const BlinkHandle copy = key;
        // A const copy reaches the same widget, and both handles report its state.
        copy.startBlinking();
        QVERIFY(plain->isBlinking());
        QVERIFY(key.isBlinking());
        key.stopBlinking();
        QVERIFY(!plain->isBlinking());

        key.startBlinking();
        // Deleting the widget detaches every handle and clears blinking; the stop after it must do
        // nothing.
        delete plain;
        QVERIFY(!key.isAttached());
        QVERIFY(!key.isBlinking());
        key.stopBlinking();
    }

    void wrapperCreatedBlinkingPulsesAtOnce()
    {
        QLabel *text = new QLabel("10");
        BlinkingWrapper wrapper(text, true);
        wrapper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wrapper));
        QCOMPARE(wrapper.child(), text);
        // A first pulse above 1.29 scale and below 0.31 opacity, then back to 1 and 1, proves the
        // pulse began without a setBlinking call.
        QTRY_VERIFY_WITH_TIMEOUT(wrapper.scale() > 1.29 && wrapper.opacity() < 0.31, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(wrapper.scale() < 1.01 && wrapper.opacity() > 0.99, 1000);
    }

    void wrapperCreatedStillStaysStill()
    {
        // Never shown, and after 200 ms still at rest.
        BlinkingWrapper wrapper(new QWidget, false);
        QTest::qWait(200);
        QCOMPARE(wrapper.scale(), 1.0);
        QCOMPARE(wrapper.opacity(), 1.0);
    }

    void wrapperPulseIsDrawnAndSnapsBack()
    {
        QWidget host;
        host.resize(100, 100);
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::black));
        auto *square = new QWidget;
        square->setAutoFillBackground(true);
        square->setPalette(QPalette(Qt::red));
        auto *wrapper = new BlinkingWrapper(square, false, &host);
        wrapper->setGeometry(40, 40, 20, 20);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        wrapper->setBlinking(true);
        QTRY_VERIFY_WITH_TIMEOUT(wrapper->scale() > 1.25, 1000);
        // 20 × 1.25 = 25: the square reaches 2.5 past each edge, faded.
        QImage shot = snapshot(host);
        // The wrapper spans x 40–60, so x 38 lies inside the 2.5 px overhang; red blended with
        // black leaves red between the bounds and green at 0.
        const QColor beside = shot.pixelColor(38, 50);
        QVERIFY2(beside.red() > 20 && beside.red() < 200, qPrintable(beside.name()));
        QCOMPARE(beside.green(), 0);

        wrapper->setBlinking(false);
        // Stopping snaps scale and opacity back at once, without waiting for the pulse to end.
        QCOMPARE(wrapper->scale(), 1.0);
        QCOMPARE(wrapper->opacity(), 1.0);
        shot = snapshot(host);
        // The overhang is gone at once, and the centre is still red.
        QCOMPARE(QColor(shot.pixel(38, 50)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(50, 50)), QColor(Qt::red));
        // After 100 ms no leftover animation has moved the scale.
        QTest::qWait(100);
        QCOMPARE(wrapper->scale(), 1.0);
    }
};

QTEST_MAIN(TestBlinking)
#include "tst_blinking.moc"
