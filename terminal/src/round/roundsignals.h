#pragma once

#include <QObject>

namespace tarvo {

// A round engine's signal (the engines are templates, which cannot declare one).
class RoundEngineSignals : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // The round moved on: views redraw from round().
    void changed();
};

} // namespace tarvo
