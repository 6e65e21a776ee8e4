#include "app/firstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaintProbe final : public QObject {
public:
    FirstPaintProbe(QWidget* window, bool exitAfter)
        : QObject(window)
        , m_window(window)
        , m_exitAfter(exitAfter) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            // The paint event comes first and the flush to the screen
            // follows it; the reading is taken once both are done.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint %lld %d %d\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    m_window->width(), m_window->height());
        std::fflush(stdout);
        if (m_exitAfter)
            m_window->close();
    }

    QWidget* m_window;
    bool m_exitAfter;
};

} // namespace

void reportFirstPaint(QWidget* window) {
    const QByteArray mode = qgetenv("FORMHAWK_REPORT_FIRST_PAINT");
    if (mode.isEmpty())
        return;
    new FirstPaintProbe(window, mode == "exit");
}
