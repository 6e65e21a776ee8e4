// Work put off until a window's first paint: it runs once, after that
// paint, and not before the window shows.
#include "gui/firstpaint.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

namespace {

class CountingWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class TestFirstPaint : public QObject {
    Q_OBJECT

private slots:
    void workFollowsTheFirstPaintOnce();
};

void TestFirstPaint::workFollowsTheFirstPaintOnce() {
    CountingWindow window;
    window.resize(200, 100);
    int runs = 0;
    int paintsBeforeWork = -1;
    runAfterFirstPaint(&window, [&] {
        ++runs;
        paintsBeforeWork = window.paints;
    });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintsBeforeWork >= 1);

    window.repaint();
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
