// Program entry: a command line runs without a window; otherwise the window
// opens.
#include "cli/cli.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

int main(int argc, char** argv) {
    if (cli::isCliInvocation(argc, argv)) {
        QCoreApplication app(argc, argv);
        return cli::run(argc, argv);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Formhawk"));
    QLabel placeholder(QStringLiteral("Formhawk"));
    placeholder.setWindowTitle(QStringLiteral("Formhawk"));
    placeholder.resize(320, 120);
    placeholder.show();
    return app.exec();
}
