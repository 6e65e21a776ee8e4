// An in-memory document for the walk: elements with values, answers given
// on the next turn of the event loop as a browser would, and a record of
// every call; and a browser whose pages are such documents.
#pragma once

#include "platform/browserbackend.h"
#include "platform/filldocument.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <utility>

#include <QTimer>
#include <functional>

struct MemoryElement {
    QString tag;
    QString name;
    QString type;
    bool textEdit = true;
    QString value;
    bool refuseWrite = false; // the document raises an error for this element
    bool refuseValue = false; // the element does not take the value and keeps its own
    bool replaced = false;    // the page swapped the element after the snapshot
    bool readOnly = false;
    int key = 0;              // the same in every snapshot; 0: not known
    bool outsideForm = false; // in no form of a page that has forms
};

class MemoryDocument final : public formfill::FillDocument {
public:
    // What the reading reports beside the fields (frames it could not enter).
    QStringList notesOnSnapshot;

    explicit MemoryDocument(QList<MemoryElement> page,
                            formfill::Snapshot::Status status = formfill::Snapshot::Status::Ok)
        : elements(std::move(page))
        , m_status(status) {}

    void snapshot(std::function<void(formfill::Snapshot)> done) override {
        ++snapshots;
        if (changeBeforeSnapshot)
            changeBeforeSnapshot(*this, snapshots);
        evidenceAsked << evidenceWanted();
        formfill::Snapshot s;
        s.status = m_status;
        s.mayGrow = mayGrow;
        s.documentStamp = stamp;
        s.notes = notesOnSnapshot;
        if (m_status != formfill::Snapshot::Status::Ok)
            s.error = QStringLiteral("cannot read");
        else
            for (int i = 0; i < elements.size(); ++i) {
                formfill::ElementSnapshot e;
                e.index = i;
                e.tag = elements[i].tag;
                e.name = elements[i].name;
                e.type = elements[i].type;
                e.textEdit = elements[i].textEdit;
                e.readOnly = elements[i].readOnly;
                e.value = elements[i].value;
                e.key = elements[i].key;
                e.outsideForm = elements[i].outsideForm;
                s.elements.append(e);
            }
        QTimer::singleShot(0, [done, s] { done(s); });
    }

    void write(const QList<formfill::WriteItem>& items,
               std::function<void(formfill::WriteResult)> done) override {
        batches.append(int(items.size()));
        formfill::WriteResult r;
        r.pageMessages = std::exchange(messagesOnWrite, {});
        if (closesOnWrite) {
            r.closed = true;
            r.outcomes = QList<formfill::WriteOutcome>(items.size(), formfill::WriteOutcome::Moved);
            QTimer::singleShot(0, [done, r] { done(r); });
            return;
        }
        for (const formfill::WriteItem& item : items) {
            MemoryElement& e = elements[item.index];
            if (e.replaced || e.tag != item.tag || e.name != item.name) {
                r.outcomes.append(formfill::WriteOutcome::Moved);
            } else if (e.refuseWrite) {
                r.outcomes.append(formfill::WriteOutcome::Failed);
            } else if (e.refuseValue) {
                r.outcomes.append(formfill::WriteOutcome::Refused);
            } else {
                e.value = item.value;
                r.outcomes.append(formfill::WriteOutcome::Written);
            }
        }
        QTimer::singleShot(0, [done, r] { done(r); });
    }

    void close() override { ++closes; }

    QStringList values() const {
        QStringList out;
        for (const MemoryElement& e : elements)
            out << e.value;
        return out;
    }

    QList<MemoryElement> elements;
    bool closesOnWrite = false;  // the window closes before the first write lands
    QStringList messagesOnWrite; // the page shows these (alert ...) at the next write
    bool unreadable = false;     // a call into the page fails without a reason
    int snapshots = 0;
    QList<bool> evidenceAsked; // evidenceWanted() at each snapshot
    QList<int> batches;
    int closes = 0;
    // The page runs scripts; what it changes before each snapshot (the
    // first is 1); the document it shows.
    bool mayGrow = false;
    std::function<void(MemoryDocument&, int snapshot)> changeBeforeSnapshot;
    QString stamp = QStringLiteral("first");

private:
    formfill::Snapshot::Status m_status;
};

// A browser whose pages are in-memory documents; records which page it was
// asked to bring to the front.
class MemoryBackend final : public formfill::BrowserBackend {
public:
    void addPage(const QString& id, std::shared_ptr<MemoryDocument> document) {
        m_documents.insert(id, std::move(document));
        emit pageAdded({id, id + QStringLiteral(" title"), QStringLiteral("https://") + id});
    }
    void refreshPages(std::function<void()> done) override { done(); }
    std::shared_ptr<formfill::FillDocument> document(const QString& targetId) override {
        return m_documents.value(targetId);
    }
    void activate(const QString& targetId, std::function<void()> done) override {
        activated << targetId;
        done();
    }
    QStringList activated;

private:
    QHash<QString, std::shared_ptr<MemoryDocument>> m_documents;
};

// One page with one product name field.
inline std::shared_ptr<MemoryDocument> productPage() {
    return std::make_shared<MemoryDocument>(QList<MemoryElement>{{QStringLiteral("INPUT"),
                                                                  QStringLiteral("PRODUCT_NAME"),
                                                                  QStringLiteral("text"),
                                                                  true,
                                                                  {}}});
}
