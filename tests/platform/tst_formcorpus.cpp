// The corpus of real submission forms (tests/fixtures/forms), filled in the
// test's browser with the corpus product through the same fill run the
// program uses, once per way of recognising fields, and scored against each
// page's ground truth. The figures are printed per page and in total; the
// test asserts only that every page loads and fills and that its ground
// truth and its elements match one to one.
#include "browserprocess.h"
#include "core/formfill/fielddecision.h"
#include "core/formfill/scandocument.h"
#include "formcorpus.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <map>

using namespace formcorpus;

Q_DECLARE_METATYPE(formfill::Recognition)

namespace {

// The ways of recognising fields a fill can be told to use. The settings
// choose one once they carry `recognition`; until then every fill uses the
// name rules and only that row runs.
template <typename Settings> constexpr bool choosesRecognition = requires(Settings s) {
    s.recognition = formfill::Recognition::Smart;
};

QList<formfill::Recognition> recognitionModes() {
    QList<formfill::Recognition> modes{formfill::Recognition::Names};
    if constexpr (choosesRecognition<formfill::FillSettings>)
        modes << formfill::Recognition::Smart;
    return modes;
}

template <typename Settings>
void chooseRecognition(Settings& settings, [[maybe_unused]] formfill::Recognition mode) {
    if constexpr (choosesRecognition<Settings>)
        settings.recognition = mode;
}

QString modeName(formfill::Recognition mode) {
    return mode == formfill::Recognition::Names ? QStringLiteral("names") : QStringLiteral("smart");
}

QDir corpusDir() {
    return QDir(qEnvironmentVariable("FORMHAWK_FIXTURES") + QStringLiteral("/forms"));
}

// Every input, text area and select of the page in document order, with the
// values a submission would send (see PageElement).
const char* const readElements = R"(function () {
    return JSON.stringify(Array.from(document.querySelectorAll('input, textarea, select'),
        function (e) {
            var tag = e.tagName.toLowerCase();
            var type = tag === 'input' ? e.type : '';
            var values;
            if (tag === 'select')
                values = Array.from(e.options).filter(function (o) { return o.selected; })
                    .map(function (o) { return o.value; });
            else if (type === 'checkbox' || type === 'radio')
                values = [e.checked ? e.value : ''];
            else
                values = [e.value];
            return {tag: tag, type: type, name: e.getAttribute('name') || '',
                    id: e.getAttribute('id') || '', values: values};
        }));
})";

std::optional<QList<PageElement>> pageElements(PageDriver& user, const QString& id) {
    const QString json = user.inPage(id, QString::fromUtf8(readElements));
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QList<PageElement> elements;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        PageElement e{o.value(QLatin1String("tag")).toString(),
                      o.value(QLatin1String("type")).toString(),
                      o.value(QLatin1String("name")).toString(),
                      o.value(QLatin1String("id")).toString(),
                      {}};
        for (const QJsonValue& value : o.value(QLatin1String("values")).toArray())
            e.values << value.toString();
        elements << e;
    }
    return elements;
}

QString shown(const QStringList& values) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QString shown(const Expectation& expect) {
    QStringList choices;
    for (const QStringList& alternative : expect.alternatives)
        choices << shown(alternative);
    return choices.join(QLatin1String(" or "));
}

} // namespace

class TestFormCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void page_data();
    void page();
    void cleanupTestCase();

private:
    std::unique_ptr<BrowserProcess> m_process;
    browsers::AnyBrowser m_browser;
    std::unique_ptr<PageDriver> m_user;
    EditorTexts m_product;
    // The figures of every page filled, per way of recognising fields.
    std::map<QString, Score> m_totals;
    std::map<QString, int> m_pages;
};

void TestFormCorpus::initTestCase() {
    QFile product(corpusDir().filePath(QStringLiteral("product.json")));
    QVERIFY(product.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<EditorTexts> texts = productTexts(product.readAll(), &error);
    QVERIFY2(texts, qPrintable(error));
    // The date control's text as a user in the United States has it.
    m_product = formfill::fillTexts(*texts, QLocale(QLocale::English, QLocale::UnitedStates));

    m_process = std::make_unique<BrowserProcess>(testBrowser());
    QVERIFY2(m_process->ok(), qPrintable(m_process->error()));
    QSignalSpy ready(&m_browser, &browsers::AnyBrowser::ready);
    m_browser.start(m_process->webSocket().toString(), QString());
    QVERIFY(ready.wait(30000));
    m_user = userOf(m_browser, *m_process);
}

void TestFormCorpus::page_data() {
    QTest::addColumn<QString>("slug");
    QTest::addColumn<formfill::Recognition>("mode");
    const QStringList pages =
        corpusDir().entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    QVERIFY(!pages.isEmpty());
    for (const formfill::Recognition mode : recognitionModes())
        for (const QString& file : pages) {
            const QString slug = file.chopped(5);
            QTest::addRow("%s %s", qPrintable(modeName(mode)), qPrintable(slug)) << slug << mode;
        }
}

void TestFormCorpus::page() {
    QFETCH(QString, slug);
    QFETCH(formfill::Recognition, mode);

    QFile truthFile(corpusDir().filePath(slug + QStringLiteral(".json")));
    QVERIFY2(truthFile.open(QIODevice::ReadOnly),
             qPrintable(slug + QStringLiteral(": no ground truth")));
    QString error;
    const std::optional<QList<TruthEntry>> truth = parseTruth(truthFile.readAll(), &error);
    QVERIFY2(truth, qPrintable(error));

    const QString id =
        m_user->openPage(fixtureUrl(QStringLiteral("forms/") + slug + QStringLiteral(".html")));
    QVERIFY(!id.isEmpty());
    const std::optional<QList<PageElement>> before = pageElements(*m_user, id);
    QVERIFY2(before, "the page's elements could not be read");

    // The ground truth and the page's elements match one to one.
    QList<int> entryOf(before->size(), -1);
    for (int i = 0; i < truth->size(); ++i) {
        const int element = elementForKey(*before, truth->at(i).key);
        QVERIFY2(element >= 0,
                 qPrintable(truth->at(i).key + QStringLiteral(": no element, or more than one")));
        QVERIFY2(entryOf[element] < 0,
                 qPrintable(truth->at(i).key + QStringLiteral(": a second entry for an element")));
        entryOf[element] = i;
    }
    for (int e = 0; e < before->size(); ++e)
        QVERIFY2(entryOf[e] >= 0,
                 qPrintable(QStringLiteral("element %1 (%2 name \"%3\") has no entry")
                                .arg(e)
                                .arg(before->at(e).tag, before->at(e).name)));

    formfill::FillSettings settings;
    chooseRecognition(settings, mode);
    formfill::FillRun run({{0, m_browser.document(id)}}, m_product, settings);
    QSignalSpy finished(&run, &formfill::FillRun::finished);
    run.start();
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    QVERIFY2(!run.failed(), qPrintable(run.error()));

    const std::optional<QList<PageElement>> after = pageElements(*m_user, id);
    QVERIFY2(after && after->size() == before->size(),
             "the page's elements changed in number during the fill");
    m_user->closePage(id);

    QList<QStringList> was;
    QList<QStringList> is;
    QList<bool> textArea;
    for (int i = 0; i < truth->size(); ++i) {
        const int e = elementForKey(*before, truth->at(i).key);
        was << before->at(e).values;
        is << after->at(e).values;
        textArea << (before->at(e).tag == QLatin1String("textarea"));
    }
    const QList<Outcome> outcomes = scorePage(*truth, was, is, textArea);
    Score score;
    QStringList notes;
    for (int i = 0; i < truth->size(); ++i) {
        const TruthEntry& entry = truth->at(i);
        score.add(outcomes[i]);
        const QString change = shown(was[i]) + QStringLiteral(" -> ") + shown(is[i]);
        if (outcomes[i] == Outcome::Wrong)
            notes << QStringLiteral("  wrong   %1: %2, expected %3")
                         .arg(entry.key, change, shown(entry.expect));
        else if (outcomes[i] == Outcome::Missed)
            notes
                << QStringLiteral("  missed  %1: expected %2").arg(entry.key, shown(entry.expect));
        else if (outcomes[i] == Outcome::WrittenShouldStay)
            notes << QStringLiteral("  written %1: %2").arg(entry.key, change);
    }
    const QString label = testBrowserName(testBrowser()) + QLatin1Char('/') + modeName(mode);
    qInfo("[%s] %s: %s", qPrintable(label), qPrintable(slug), qPrintable(scoreText(score)));
    for (const QString& note : notes)
        qInfo("%s", qPrintable(note));
    m_totals[label] += score;
    ++m_pages[label];
}

// The corpus figures, one line per browser and way of recognising fields:
// the place for thresholds once the figures are to be held.
void TestFormCorpus::cleanupTestCase() {
    for (const auto& [label, score] : m_totals)
        qInfo("[%s] total over %d pages: %s", qPrintable(label), m_pages[label],
              qPrintable(scoreText(score)));
    // Smart recognition keeps what it reached on this corpus: at least three
    // in four fields right, at most one in thirty-three wrong, and fewer
    // fields written that should stay empty than the name rules write.
    const auto smart = std::find_if(m_totals.cbegin(), m_totals.cend(), [](const auto& entry) {
        return entry.first.endsWith(QLatin1String("/smart"));
    });
    const auto names = std::find_if(m_totals.cbegin(), m_totals.cend(), [](const auto& entry) {
        return entry.first.endsWith(QLatin1String("/names"));
    });
    if (smart == m_totals.cend() || names == m_totals.cend())
        return;
    const Score& s = smart->second;
    QVERIFY2(s.toFill > 0, "no page was scored");
    QVERIFY2(s.right * 100 >= s.toFill * 75, qPrintable(scoreText(s)));
    QVERIFY2(s.wrong * 100 <= s.toFill * 3, qPrintable(scoreText(s)));
    QVERIFY2(s.writtenShouldStay < names->second.writtenShouldStay, qPrintable(scoreText(s)));
}

QTEST_GUILESS_MAIN(TestFormCorpus)
#include "tst_formcorpus.moc"
