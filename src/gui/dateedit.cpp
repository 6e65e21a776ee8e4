#include "gui/dateedit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <QWidgetAction>

// Lets any text be typed on the way to a date; a text that is no date when
// the field is left goes back to the last date it held.
class DateEdit::Validator final : public QValidator {
public:
    explicit Validator(DateEdit* edit)
        : QValidator(edit)
        , m_edit(edit) {}

    State validate(QString& input, int&) const override {
        return m_edit->parse(input) ? Acceptable : Intermediate;
    }
    void fixup(QString& input) const override { input = m_edit->textFor(m_edit->date()); }

private:
    DateEdit* m_edit;
};

// The style's own drop-down arrow, as a combo box shows it.
QIcon DateEdit::dropDownArrow() const {
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    QPixmap pixmap(extent * devicePixelRatio(), extent * devicePixelRatio());
    pixmap.setDevicePixelRatio(devicePixelRatio());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(0, 0, extent, extent);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
    return QIcon(pixmap);
}

DateEdit::DateEdit(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, m_edit->sizePolicy().verticalPolicy());
    m_edit->setValidator(new Validator(this));
    connect(m_edit, &QLineEdit::textChanged, this, &DateEdit::onTextChanged);

    // The calendar drops down from an arrow at the end of the field.
    QAction* dropDown = m_edit->addAction(dropDownArrow(), QLineEdit::TrailingPosition);
    dropDown->setObjectName(QStringLiteral("calendarAction"));
    connect(dropDown, &QAction::triggered, this, [this] {
        makeCalendar();
        m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
        m_calendarMenu->popup(m_edit->mapToGlobal(m_edit->rect().bottomLeft()));
        m_calendar->setFocus();
    });
}

// The calendar is made when it first drops down: a window with a date
// field should not wait for a calendar before it shows.
void DateEdit::makeCalendar() {
    if (m_calendar)
        return;
    m_calendarMenu = new QMenu(this);
    m_calendar = new QCalendarWidget(m_calendarMenu);
    m_calendar->setDateRange(minimumDate(), maximumDate());
    auto* calendarAction = new QWidgetAction(m_calendarMenu);
    calendarAction->setDefaultWidget(m_calendar);
    m_calendarMenu->addAction(calendarAction);
    auto pick = [this](QDate date) {
        m_calendarMenu->hide();
        setDate(date);
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    connect(m_calendar, &QCalendarWidget::activated, this, pick);
}

// Wide enough for a date in the display format and the drop-down arrow.
QSize DateEdit::sizeHint() const {
    const QFontMetrics metrics = m_edit->fontMetrics();
    const int arrow = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_edit);
    const QSize text(metrics.horizontalAdvance(textFor(QDate(2000, 12, 28))) +
                         2 * metrics.averageCharWidth() + arrow + arrow / 2, // the arrow's margins
                     m_edit->sizeHint().height());
    QStyleOptionFrame option;
    option.initFrom(m_edit);
    const QSize frame = style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, m_edit);
    return {frame.width(), m_edit->sizeHint().height()};
}

QSize DateEdit::minimumSizeHint() const {
    return sizeHint();
}

void DateEdit::setDisplayFormat(const QString& format) {
    m_format = format;
    setDate(m_date);
}

void DateEdit::setDate(QDate date) {
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        date = QDate();
    const bool changed = date != m_date;
    m_date = date;
    {
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(textFor(date));
    }
    if (changed)
        emit dateChanged(m_date);
}

QString DateEdit::text() const {
    return m_edit->text();
}

std::optional<QDate> DateEdit::parse(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    const QDate date = locale().toDate(trimmed, m_format);
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return std::nullopt;
    return date;
}

QString DateEdit::textFor(QDate date) const {
    return date.isValid() ? locale().toString(date, m_format) : QString();
}

void DateEdit::onTextChanged(const QString& text) {
    const std::optional<QDate> date = parse(text);
    if (!date || *date == m_date)
        return;
    m_date = *date;
    emit dateChanged(m_date);
}
