#include "widgets/navigator.h"

namespace tarvo {

namespace {
Navigator *g_instance = nullptr;
}

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    if (!g_instance)
        g_instance = this;
    connect(this, &QObject::destroyed, [this] {
        if (g_instance == this)
            g_instance = nullptr;
    });
}

void Navigator::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    Q_EMIT pagesChanged();
}

void Navigator::pop()
{
    if (count() <= 1)
        return;
    QWidget *page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
    Q_EMIT pagesChanged();
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return g_instance;
}

Navigator *Navigator::instance() { return g_instance; }

} // namespace tarvo
