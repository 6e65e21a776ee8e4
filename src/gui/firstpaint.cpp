#include "gui/firstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> work)
        : QObject(window)
        , m_window(window)
        , m_work(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            // The paint event comes first and the flush to the screen
            // follows it; the work waits until both are done.
            QTimer::singleShot(0, this, [this] {
                m_work();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstPaint(QWidget* window, std::function<void()> work) {
    new FirstPaintWatcher(window, std::move(work));
}

void reportFirstPaint(QWidget* window) {
    const QByteArray mode = qgetenv("FORMHAWK_REPORT_FIRST_PAINT");
    if (mode.isEmpty())
        return;
    const bool exitAfter = mode == "exit";
    runAfterFirstPaint(window, [window, exitAfter] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint %lld %d %d\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    window->width(), window->height());
        std::fflush(stdout);
        if (exitAfter)
            window->close();
    });
}
