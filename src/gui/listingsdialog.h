// The Listings dialog: the facts winget, Flathub and Scoop ask for beyond
// the record, one field each, with Formhawk's proposal shown beside every
// field until the user sets a value or confirms the proposal.
#pragma once

#include "core/history/submissionlog.h"
#include "core/publish/listingfacts.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

class ListingsDialog final : public QDialog {
    Q_OBJECT

public:
    ListingsDialog(const ListingFacts& facts, QWidget* parent = nullptr);

    // The facts to keep once the dialog is accepted: every field whose text
    // differs from the user's value it started with (an empty text forgets
    // the value, so the proposal is used again).
    QList<SubmissionLog::ListingFact> changes() const;

private:
    struct Row {
        ListingFact fact;
        QString scope;
        QString before; // the user's value the field started with
        QLineEdit* edit;
        QLabel* proposal;
        QPushButton* confirm;
    };
    void addRow(class QFormLayout* form, const ListingFacts& facts, ListingFact fact,
                const ListingDownload& download);
    void showProposal(const Row& row, const ListingValue& proposed);

    QList<Row> m_rows;
};
