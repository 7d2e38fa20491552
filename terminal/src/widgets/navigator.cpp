#include "widgets/navigator.h"

#include "core/memory.h"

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
    trimSoon();
}

void Navigator::push(const std::function<QWidget *()> &make)
{
    QWidget *covered = currentWidget();
    if (covered)
        covered->hide();
    returnFreedMemory();
    QWidget *page = nullptr;
    try {
        page = make();
    } catch (...) {
        if (covered)
            covered->show();
        throw;
    }
    if (page)
        push(page);
    else if (covered)
        covered->show();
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
    trimSoon();
}

// A covered page frees its layers as it is hidden and a popped page is deleted on the next
// turn; what they freed goes back to the system after that.
void Navigator::trimSoon()
{
    QMetaObject::invokeMethod(this, [] { returnFreedMemory(); }, Qt::QueuedConnection);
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
