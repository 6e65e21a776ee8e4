#include "gui/listingsdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString objectKey(ListingFact fact, const QString& downloadLabel) {
    QString key = listingFactKey(fact);
    if (!downloadLabel.isEmpty())
        key += downloadLabel.right(1);
    return key;
}

} // namespace

ListingsDialog::ListingsDialog(const ListingFacts& facts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("listingsDialog"));
    setWindowTitle(QStringLiteral("Listings"));
    auto* outer = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral(
        "What winget, Flathub and Scoop ask for beyond the record. An empty field uses "
        "Formhawk's proposal, shown beside it in italics; Confirm keeps the proposal as your "
        "value."));
    intro->setWordWrap(true);
    outer->addWidget(intro);

    auto* product = new QGroupBox(QStringLiteral("Product"));
    auto* productForm = new QFormLayout(product);
    for (ListingFact fact : AllListingFacts)
        if (!isPerDownload(fact))
            addRow(productForm, facts, fact, {});
    outer->addWidget(product);
    for (const ListingDownload& download : facts.downloads()) {
        auto* box = new QGroupBox(download.label + QStringLiteral(": ") + download.url);
        auto* form = new QFormLayout(box);
        for (ListingFact fact : AllListingFacts)
            if (isPerDownload(fact))
                addRow(form, facts, fact, download);
        outer->addWidget(box);
    }
    if (facts.downloads().isEmpty())
        outer->addWidget(new QLabel(QStringLiteral(
            "The record has no D/L URL: the installer facts follow once it has one.")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    resize(640, sizeHint().height());
}

void ListingsDialog::addRow(QFormLayout* form, const ListingFacts& facts, ListingFact fact,
                            const ListingDownload& download) {
    const QString key = objectKey(fact, download.label);
    Row row{fact,
            facts.scopeOf(fact, download.url),
            facts.userValue(fact, download.url),
            new QLineEdit,
            new QLabel,
            new QPushButton(QStringLiteral("Confirm"))};
    row.edit->setObjectName(key + QStringLiteral("Edit"));
    row.proposal->setObjectName(key + QStringLiteral("Proposal"));
    row.confirm->setObjectName(key + QStringLiteral("Confirm"));
    row.edit->setText(row.before);
    row.edit->setMinimumWidth(260);
    row.proposal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const ListingValue proposed = facts.proposal(fact, download.url);
    showProposal(row, proposed);
    connect(row.confirm, &QPushButton::clicked, this,
            [edit = row.edit, proposed] { edit->setText(proposed.value); });
    auto* line = new QHBoxLayout;
    line->addWidget(row.edit, 1);
    line->addWidget(row.proposal, 1);
    line->addWidget(row.confirm);
    QString caption = listingFactCaption(fact);
    caption[0] = caption[0].toUpper();
    form->addRow(caption + QLatin1Char(':'), line);
    m_rows << row;
    const Row& added = m_rows.last();
    connect(added.edit, &QLineEdit::textChanged, this,
            [this, index = m_rows.size() - 1, proposed] { showProposal(m_rows[index], proposed); });
}

void ListingsDialog::showProposal(const Row& row, const ListingValue& proposed) {
    const QString text = row.edit->text().trimmed();
    const bool shown = !proposed.isEmpty() && text != proposed.value;
    row.proposal->setText(proposed.isEmpty()
                              ? QString()
                              : QStringLiteral("<i>%1: %2 (%3)</i>")
                                    .arg(text.isEmpty() ? QStringLiteral("Proposed, in use")
                                                        : QStringLiteral("Proposed"),
                                         proposed.value.toHtmlEscaped(),
                                         proposed.basis.toHtmlEscaped()));
    row.proposal->setVisible(shown);
    row.confirm->setEnabled(shown);
    row.confirm->setVisible(!proposed.isEmpty());
}

QList<SubmissionLog::ListingFact> ListingsDialog::changes() const {
    QList<SubmissionLog::ListingFact> out;
    for (const Row& row : m_rows) {
        const QString text = row.edit->text().trimmed();
        if (text != row.before)
            out << SubmissionLog::ListingFact{listingFactKey(row.fact), row.scope, text, false};
    }
    return out;
}
