// The baseline of the start-up benchmark: an empty Qt Widgets window of the
// size given as WIDTHxHEIGHT, started and timed exactly as Formhawk's window
// (the same first-paint probe, compiled in from src/gui).
#include "gui/firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Formhawk"));
    const QStringList size =
        argc > 1 ? QString::fromLatin1(argv[1]).split(QLatin1Char('x')) : QStringList();
    if (size.size() == 2)
        window.resize(size[0].toInt(), size[1].toInt());
    reportFirstPaint(&window);
    window.show();
    return app.exec();
}
