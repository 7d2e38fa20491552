#pragma once

#include <QStackedWidget>

#include <functional>

namespace tarvo {

// The page stack: login at the bottom, the lobby on top of it, a game screen on top of that.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    // Shows `page` on top; the navigator owns it.
    void push(QWidget *page);
    // Covers the top page first (it frees its layers), then builds the new page and shows it on
    // top: the two pages' pictures are never held at once. Shows the top page again when `make`
    // builds none.
    void push(const std::function<QWidget *()> &make);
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
