// Start-up time of the Formhawk window beside an empty Qt Widgets window of
// the same size: from the moment the process is spawned to the first paint
// of its window, both timed by the same probe (src/gui/firstpaint) on one
// clock, on an Xvfb server of their own. Formhawk starts as a user's would,
// with no arguments, on a data folder of 600 records and its settings from
// the run before; the two programs take turns, and the medians and their
// ratio are printed.
//
//   formhawk_startupbench FORMHAWK EMPTYWINDOW [RUNS]
#include "core/records/datafile.h"
#include "core/records/productrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A record as a user keeps it: every field set, a long description and
// notes of some length.
ProductRecord sampleRecord(int n) {
    const QString number = QString::number(n);
    ProductRecord r;
    r.setText(Field::CompanyName, QStringLiteral("Tarnwick Software Ltd"));
    r.setText(Field::Address1, QStringLiteral("1 Main Street"));
    r.setText(Field::City, QStringLiteral("Springfield"));
    r.setText(Field::Country, QStringLiteral("USA"));
    r.setText(Field::CompanyURL, QStringLiteral("https://tarnwick.example/"));
    r.setText(Field::Author, QStringLiteral("Mary Ann Smith"));
    r.setText(Field::Email, QStringLiteral("mary@tarnwick.example"));
    r.setText(Field::Phone, QStringLiteral("+1 555 0100"));
    r.setText(Field::ProductName,
              QStringLiteral("Product %1 Studio").arg(n, 3, 10, QLatin1Char('0')));
    r.setText(Field::Version, QStringLiteral("2.%1").arg(n % 10));
    r.setText(Field::Price, QStringLiteral("19.95"));
    r.setText(Field::ProgramType, QStringLiteral("Shareware"));
    r.setText(Field::SubmitType, QStringLiteral("New Release"));
    r.setText(Field::Platforms, QStringLiteral("Win10,Win11,Linux"));
    r.setText(Field::Category, QStringLiteral("Audio & Multimedia::Rippers & Converters"));
    r.setText(Field::FileSize, QStringLiteral("1536000"));
    r.setFileDate(45296.5 + n);
    r.setText(Field::Keywords, QStringLiteral("audio,convert,rip,product") + number);
    r.setText(Field::ShortDesc, QStringLiteral("Converts audio files fast, product ") + number);
    r.setText(Field::LongDesc,
              QStringLiteral("Product %1 converts audio between every common format. ")
                  .arg(n)
                  .repeated(20));
    r.setText(Field::ProductURL, QStringLiteral("https://tarnwick.example/p") + number);
    r.setText(Field::DownloadURL1, QStringLiteral("https://tarnwick.example/p%1.zip").arg(n));
    r.setText(Field::PadURL, QStringLiteral("https://tarnwick.example/p%1.xml").arg(n));
    r.setText(Field::Notes, QStringLiteral("Submitted to the usual sites. ").repeated(10));
    return r;
}

bool writeRecords(const QString& folder, int count) {
    if (!QDir().mkpath(folder))
        return false;
    QFile file(QDir(folder).filePath(QString::fromLatin1(DataFileName)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int n = 1; n <= count; ++n) {
        const ProductRecord r = sampleRecord(n);
        if (file.write(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size) !=
            ProductRecord::Size)
            return false;
    }
    return true;
}

// The environment of the runs: this one's, with the display, the user's
// folders and the probe set, and nothing that would pick another platform.
std::vector<std::string> childEnvironment(int display, const QString& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "HOME" ||
            name.rfind("XDG_", 0) == 0 || name.rfind("QT_", 0) == 0 ||
            name == "FORMHAWK_REPORT_FIRST_PAINT")
            continue;
        env.push_back(entry);
    }
    const std::string h = QFile::encodeName(home).toStdString();
    env.push_back("DISPLAY=:" + std::to_string(display));
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("HOME=" + h);
    env.push_back("XDG_CONFIG_HOME=" + h + "/.config");
    env.push_back("XDG_DATA_HOME=" + h + "/.local/share");
    env.push_back("XDG_CACHE_HOME=" + h + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + h + "/run");
    env.push_back("FORMHAWK_REPORT_FIRST_PAINT=exit");
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Reads from `fd` until a whole line arrives or `timeoutMs` passes.
std::optional<std::string> readLine(int fd, int timeoutMs) {
    std::string line;
    const long long deadline = monotonicNs() + timeoutMs * 1000000LL;
    for (;;) {
        const auto newline = line.find('\n');
        if (newline != std::string::npos)
            return line.substr(0, newline);
        const long long left = (deadline - monotonicNs()) / 1000000LL;
        if (left <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        line.append(buffer, size_t(got));
    }
}

bool waitExit(pid_t pid, int timeoutMs) {
    const long long deadline = monotonicNs() + timeoutMs * 1000000LL;
    while (monotonicNs() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        usleep(2000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// Spawns `argv` with its standard output on a pipe (and its error output
// dropped) and `extraFd` (when not -1) on descriptor 3.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string>& env, int outFd,
            int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

struct Sample {
    double ms = 0;
    int width = 0;
    int height = 0;
};

// One start of `argv`: the time from spawning it to its first paint.
std::optional<Sample> startOnce(const std::vector<std::string>& argv,
                                std::vector<std::string>& env) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const long long started = monotonicNs();
    const pid_t pid = spawn(argv, env, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return std::nullopt;
    }
    const std::optional<std::string> line = readLine(fds[0], 20000);
    close(fds[0]);
    const bool ended = waitExit(pid, 10000);
    long long painted = 0;
    Sample s;
    if (!line || !ended ||
        std::sscanf(line->c_str(), "first-paint %lld %d %d", &painted, &s.width, &s.height) != 3)
        return std::nullopt;
    s.ms = double(painted - started) / 1e6;
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FORMHAWK EMPTYWINDOW [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string formhawk = argv[1];
    const std::string empty = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 40;

    QTemporaryDir home;
    if (!home.isValid() || !QDir().mkpath(home.filePath(QStringLiteral("run"))) ||
        !QFile::setPermissions(home.filePath(QStringLiteral("run")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !writeRecords(home.filePath(QStringLiteral(".local/share/Tarnwick/Formhawk")), 600)) {
        std::fprintf(stderr, "start-up benchmark: cannot prepare the data folder\n");
        return 1;
    }

    // An X server of its own on a display it picks.
    int displayPipe[2];
    if (pipe(displayPipe) != 0)
        return 1;
    std::vector<std::string> serverEnv;
    for (char** e = environ; *e; ++e)
        serverEnv.emplace_back(*e);
    const pid_t server = spawn(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"},
        serverEnv, -1, displayPipe[1]);
    close(displayPipe[1]);
    const std::optional<std::string> displayLine =
        server > 0 ? readLine(displayPipe[0], 20000) : std::nullopt;
    close(displayPipe[0]);
    if (!displayLine) {
        if (server > 0)
            waitExit(server, 0);
        std::printf("start-up comparison skipped: Xvfb did not start (install the xvfb "
                    "package; make bench does)\n");
        return 0;
    }
    const int display = std::atoi(displayLine->c_str());
    std::vector<std::string> env = childEnvironment(display, home.path());

    // The first start writes Formhawk's settings and sizes the empty window;
    // it warms the file cache for both, and is not counted.
    const std::optional<Sample> first = startOnce({formhawk}, env);
    int code = 0;
    if (!first) {
        std::fprintf(stderr, "start-up benchmark: %s did not report its first paint\n",
                     formhawk.c_str());
        code = 1;
    } else {
        const std::string size = std::to_string(first->width) + "x" + std::to_string(first->height);
        startOnce({empty, size}, env);
        std::vector<double> formhawkMs, emptyMs;
        for (int i = 0; i < runs && code == 0; ++i) {
            const std::optional<Sample> a = startOnce({formhawk}, env);
            const std::optional<Sample> b = startOnce({empty, size}, env);
            if (!a || !b) {
                std::fprintf(stderr,
                             "start-up benchmark: run %d did not report its first "
                             "paint\n",
                             i + 1);
                code = 1;
                break;
            }
            formhawkMs.push_back(a->ms);
            emptyMs.push_back(b->ms);
        }
        if (code == 0) {
            const double f = median(formhawkMs);
            const double e = median(emptyMs);
            std::printf("start-up to first paint, %d runs each, window %s, 600 records:\n"
                        "  formhawk      median %.1f ms (min %.1f)\n"
                        "  empty window  median %.1f ms (min %.1f)\n"
                        "  ratio %.2fx (goal: at most 1.5x)\n",
                        runs, size.c_str(), f,
                        *std::min_element(formhawkMs.begin(), formhawkMs.end()), e,
                        *std::min_element(emptyMs.begin(), emptyMs.end()), f / e);
        }
    }
    kill(server, SIGTERM);
    waitExit(server, 5000);
    return code;
}
