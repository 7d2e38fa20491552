/*
 * Implements FrameCheck. check steps the animation with synchronous update requests and grabs both
 * the on-screen window and a full repaint of the widget, which must match within kFrameTolerance.
 * It then reduces the shown image to per-block mean colours and compares them with those read from
 * screens_before.txt, or stores them when recording. The destructor merges the stored means into
 * that file, so recording needs the FrameCheck to be destroyed normally. Failures go through
 * QTest::qVerify, so check reports like QVERIFY and returns false.
 */
#include "framecheck.h"

#include "screenshots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace tarvo::test {

namespace {

// At 1920 x 1080 this gives 48 x 27 = 1296 blocks, each 3 bytes, so 7776 hex characters per
// screen.
constexpr int kBlock = 40;

QString beforePath() { return QStringLiteral(TARVO_SOURCE_DIR "/terminal/tests/gui/screens_before.txt"); }

// RGB32 lets each scan line be read directly as an array of QRgb.
QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// The largest difference of any channel of any pixel.
int maxDifference(const QImage &a, const QImage &b, QPoint *where)
{
    // Both images must have the same size; check verifies this before calling. `where` moves only
    // on a strict increase, so it marks the first pixel with the largest difference and stays
    // untouched when the images are equal.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = qMax(qMax(qAbs(qRed(pa[x]) - qRed(pb[x])), qAbs(qGreen(pa[x]) - qGreen(pb[x]))),
                               qAbs(qBlue(pa[x]) - qBlue(pb[x])));
            if (d > worst) {
                worst = d;
                *where = QPoint(x, y);
            }
        }
    }
    return worst;
}

// Mean red, green and blue of each block, row by row, as hex.
QByteArray blockMeans(const QImage &image)
{
    QByteArray out;
    // Partial blocks at the right or bottom edge are skipped; at 1920 x 1080 both sides divide
    // evenly.
    for (int by = 0; by + kBlock <= image.height(); by += kBlock) {
        for (int bx = 0; bx + kBlock <= image.width(); bx += kBlock) {
            long r = 0, g = 0, b = 0;
            for (int y = by; y < by + kBlock; ++y) {
                const auto *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = bx; x < bx + kBlock; ++x) {
                    r += qRed(p[x]);
                    g += qGreen(p[x]);
                    b += qBlue(p[x]);
                }
            }
            const int n = kBlock * kBlock;
            // Adding n / 2 rounds to the nearest level: a red sum of 205600 over 1600 pixels gives
            // (205600 + 800) / 1600 = 129. Each mean fits in one byte.
            out.append(char((r + n / 2) / n)).append(char((g + n / 2) / n)).append(char((b + n / 2) / n));
        }
    }
    return out.toHex();
}

QHash<QString, QByteArray> readBefore()
{
    QHash<QString, QByteArray> means;
    QFile file(beforePath());
    // A missing file yields an empty table, so every name then fails the "recorded" check unless
    // recording.
    if (!file.open(QIODevice::ReadOnly))
        return means;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        // Lines that are not exactly a name and hex joined by one space are ignored.
        if (parts.size() == 2)
            means.insert(QString::fromLatin1(parts[0]), parts[1]);
    }
    return means;
}

} // namespace

// Recording is on when the variable is set at all, whatever its value.
FrameCheck::FrameCheck() : before_(readBefore()), record_(qEnvironmentVariableIsSet("TARVO_WRITE_SCREENS_BEFORE")) {}

FrameCheck::~FrameCheck()
{
    // Nothing is written unless at least one check ran while recording.
    if (!record_ || recorded_.isEmpty())
        return;
    QHash<QString, QByteArray> all = before_;
    // New means replace those of the same name, and unrecorded names keep their old values.
    all.insert(recorded_);
    QFile file(beforePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("cannot write %s", qPrintable(beforePath()));
        return;
    }
    file.write("# Mean colour (r, g, b, hex) of each 40 x 40 block, row by row, of the screens at 1920 x 1080\n"
               "# at fixed clock phases; see tests/support/framecheck.h.\n");
    // Sorting the names keeps the file order the same from run to run.
    QStringList names = all.keys();
    names.sort();
    for (const QString &name : names)
        file.write(name.toLatin1() + ' ' + all.value(name) + '\n');
}

bool FrameCheck::check(QWidget *root, const std::function<void(qint64)> &moveTo, std::initializer_list<qint64> steps,
                       const QString &name, int lookTolerance)
{
    for (qint64 step : steps) {
        moveTo(step);
        // Sending the event synchronously makes the window paint its dirty regions at each step,
        // as a real frame would.
        QEvent frame(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(root, &frame);
    }
    // `shown` is what the screen holds after the partial repaints, and `full` is a fresh repaint
    // of the whole widget.
    const QImage shown = rgb(root->screen()->grabWindow(root->winId()).toImage());
    const QImage full = rgb(root->grab().toImage());
    if (!QTest::qVerify(shown.size() == kSize && full.size() == kSize, "size", qPrintable(name), __FILE__, __LINE__))
        return false;
    if (!QTest::qVerify(shown.save(test::screenshotPath(QStringLiteral("frames_") + name, kSize)), "save", "",
                        __FILE__, __LINE__))
        return false;
    QPoint at;
    const int frameDiff = maxDifference(shown, full, &at);
    if (frameDiff > kFrameTolerance) { // for a look at what went wrong
        full.save(test::screenshotPath(name + "_full", kSize));
        shown.save(test::screenshotPath(name + "_shown", kSize));
    }
    if (!QTest::qVerify(frameDiff <= kFrameTolerance, "frame", 
                        qPrintable(QStringLiteral("%1: %2 levels at %3,%4").arg(name).arg(frameDiff).arg(at.x()).arg(at.y())),
                        __FILE__, __LINE__))
        return false;

    const QByteArray means = blockMeans(shown);
    // While recording, the look comparison is skipped and every checked screen passes.
    if (record_) {
        recorded_.insert(name, means);
        return true;
    }
    if (!QTest::qVerify(before_.contains(name), "recorded", qPrintable(name), __FILE__, __LINE__))
        return false;
    // Hex is decoded so channels compare as numbers. The quint8 casts keep values above 127 from
    // turning negative.
    const QByteArray was = QByteArray::fromHex(before_.value(name)), now = QByteArray::fromHex(means);
    if (!QTest::qVerify(now.size() == was.size(), "blocks", qPrintable(name), __FILE__, __LINE__))
        return false;
    int worst = 0, block = 0;
    for (int i = 0; i < now.size(); ++i) {
        const int d = qAbs(int(quint8(now[i])) - int(quint8(was[i])));
        if (d > worst)
            worst = d, block = i / 3;
    }
    // Example: with 48 columns, block 50 is reported at x = 50 % 48 * 40 = 80, y = 50 / 48 * 40 =
    // 40.
    const int columns = kSize.width() / kBlock;
    return QTest::qVerify(worst <= lookTolerance, "look",
                          qPrintable(QStringLiteral("%1: block %2,%3 differs by %4")
                                         .arg(name)
                                         .arg(block % columns * kBlock)
                                         .arg(block / columns * kBlock)
                                         .arg(worst)),
                          __FILE__, __LINE__);
}

} // namespace tarvo::test
