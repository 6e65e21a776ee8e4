// Tests and benchmarks of the URL checker wait for its answers here; the
// program itself never waits for them.
#pragma once

#include "platform/urlchecker.h"

#include <QObject>
#include <QTest>

// The checker's answers to `urls`; empty when none came within two minutes.
inline QList<UrlCheck> checkUrlsAndWait(UrlChecker& checker, const QStringList& urls) {
    QObject context;
    QList<UrlCheck> results;
    bool answered = false;
    checker.check(urls, &context, [&](const QList<UrlCheck>& answers) {
        results = answers;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 120000))
        qWarning("the URL checker did not answer");
    return results;
}
