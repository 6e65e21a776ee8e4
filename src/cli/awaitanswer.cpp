#include "cli/awaitanswer.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace cli {

bool awaitAnswer(int timeoutMs, const std::function<void(std::function<void()> answered)>& ask) {
    QEventLoop loop;
    // Shared with the callback, which may outlive the loop.
    auto answered = std::make_shared<bool>(false);
    QPointer<QEventLoop> waiting(&loop);
    ask([answered, waiting] {
        *answered = true;
        if (waiting)
            waiting->quit();
    });
    if (*answered)
        return true;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (timeoutMs >= 0)
        timeout.start(timeoutMs);
    loop.exec();
    return *answered;
}

} // namespace cli
