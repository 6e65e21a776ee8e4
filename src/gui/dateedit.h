// A date field for the whole range a record can hold (1 January 1 to
// 31 December 9999), shown in one date format, with "no date" as an empty
// text and a calendar to pick from. Qt's own date editor stops at the year
// 100 (1752 by default) and ties its value to a moment of the local clock;
// this one holds a plain calendar date.
#pragma once

#include <QDate>
#include <QIcon>
#include <QWidget>
#include <optional>

class QCalendarWidget;
class QLineEdit;
class QMenu;

class DateEdit final : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    static QDate minimumDate() { return QDate(1, 1, 1); }
    static QDate maximumDate() { return QDate(9999, 12, 31); }

    void setDisplayFormat(const QString& format);
    QString displayFormat() const { return m_format; }

    // The date shown; a null date while the field holds no date. While an
    // unfinished text is typed, the last complete date stays the value.
    QDate date() const { return m_date; }
    // A null date, or one outside the range, empties the field.
    void setDate(QDate date);

    // The text of the field, as the user sees it.
    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What `text` means: a date in the range, a null date for an empty
    // text, or nothing when it is no date in the display format.
    std::optional<QDate> parse(const QString& text) const;
    QString textFor(QDate date) const;

signals:
    void dateChanged(QDate date);

private:
    class Validator;
    void onTextChanged(const QString& text);
    QIcon dropDownArrow() const;

    QLineEdit* m_edit = nullptr;
    void makeCalendar();

    QMenu* m_calendarMenu = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QString m_format;
    QDate m_date;
};
