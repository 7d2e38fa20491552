#pragma once

#include <QAbstractButton>

namespace tarvo {

// A rounded, filled button with a centred label.
class ReportTextButton : public QAbstractButton {
    Q_OBJECT
public:
    ReportTextButton(const QString &text, QColor fill, const QFont &font, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor fill_;
};

// A red close cross, `size` pixels square.
class ReportCloseIcon : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReportCloseIcon(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarvo
