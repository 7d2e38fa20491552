#pragma once

#include "widgets/icons.h"
#include "widgets/layercache.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPainter;

namespace tarvo {

// A dark rounded input line: an optional icon and an optional fixed prefix in front of the text.
// The owner sets its height; lengths in Look are design units (Scale::h). Its look is a cached
// picture: it sits under moving backgrounds that repaint it every frame.
class TextField : public QWidget {
public:
    struct Look {
        double fontSize;
        double radius;
        double iconLeft;
        double iconSide;
        double textLeft;     // with an icon
        double textLeftBare; // without one
        double textRight;
        QColor fill;
        QColor disabledFill;
        QColor border;
        QColor focusBorder;
        QColor icon;
        QColor focusIcon;
        QString editStyleSheet;
    };

    TextField(const Look &look, std::optional<Icon> icon, const QString &prefix, QWidget *parent);
    QLineEdit *edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double textStart() const;
    void paintLook(QPainter &p, const QSize &size) const;

    Look look_;
    std::optional<Icon> icon_;
    QString prefix_;
    QLineEdit *edit_;
    LayerCache picture_;
};

} // namespace tarvo
