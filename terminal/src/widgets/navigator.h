#pragma once

#include <QStackedWidget>

namespace tarvo {

// The page stack: login at the bottom, the lobby on top of it, a game screen on top of that.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    // Shows `page` on top; the navigator owns it.
    void push(QWidget *page);
    // Removes the top page (never the home page) and deletes it.
    void pop();
    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }

    // The navigator that holds `widget`, or the app's one.
    static Navigator *of(const QWidget *widget);
    static Navigator *instance();

Q_SIGNALS:
    void pagesChanged();

private:
    void trimSoon();
};

} // namespace tarvo
