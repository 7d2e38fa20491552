#pragma once

#include <QApplication>

namespace tarvo {

// The QApplication whose event dispatch is under the zone guard: a failure escaping an event
// handler becomes one error record and the program goes on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tarvo
