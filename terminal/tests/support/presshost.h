#pragma once

#include <QStringList>
#include <QWidget>

namespace tarvo::test {

// Records the mouse events that reach it after a press detector has let them through.
class PressHost : public QWidget {
public:
    QStringList seen;

protected:
    void mousePressEvent(QMouseEvent *) override { seen << QStringLiteral("press"); }
    void mouseReleaseEvent(QMouseEvent *) override { seen << QStringLiteral("release"); }
};

} // namespace tarvo::test
