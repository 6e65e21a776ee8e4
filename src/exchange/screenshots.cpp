// Renders the exchange windows to PNG files, at scale 1 and 2, on the
// offscreen platform: formhawk_exchange_screenshots OUTDIR
// Each scale runs in its own process, since the scale factor is read when
// the application starts.
#include "exchange/padfilesform.h"
#include "exchange/reportmessage.h"
#include "platform/clock.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace {

class NoDialogs final : public Dialogs {
public:
    DialogButton ask(const DialogRequest& r) override { return r.defaultButton; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    QString openFileName(const FileDialogRequest&) override { return {}; }
};

bool save(QWidget& w, const QString& folder, const QString& name, const QString& scale) {
    w.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QStringLiteral("%1@%2x.png").arg(name, scale));
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

int render(int argc, char** argv, const QString& folder, const QString& scale) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", scale.toLatin1());
    QApplication app(argc, argv);
    RecordTable table;
    NoDialogs dialogs;
    SystemClock clock;
    ExchangeHost host{table, dialogs, {}, {}};
    Tpadfilesform pad(host, clock, {}, {});
    Treportmessage message;
    QTimer timer;
    message.popUp(timer);
    timer.stop();
    const bool ok = save(pad, folder, QStringLiteral("padfilesform"), scale) &&
                    save(message, folder, QStringLiteral("reportmessage"), scale);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--render")
        return render(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const char* scale : {"1", "2"}) {
        const int code =
            QProcess::execute(QString::fromLocal8Bit(argv[0]),
                              {QStringLiteral("--render"), folder, QString::fromLatin1(scale)});
        if (code != 0)
            return 1;
    }
    return 0;
}
