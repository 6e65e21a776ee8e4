#include "core/formfill/eventwait.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

bool waitFor(const bool& finished, int timeoutMs) {
    if (finished)
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The flag is set by the events the loop handles; it is looked at each
    // time the loop has handled what was there and is about to sleep, so the
    // wait ends as soon as the answer is in rather than at a polling tick.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (finished)
                loop.quit();
        });
    if (timeoutMs >= 0)
        timeout.start(timeoutMs);
    loop.exec();
    return finished;
}
