#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pagescripts {

QString isolatedWorldName() {
    return QStringLiteral("formhawk-fill");
}

// Runs with `this` unbound, in a world that shares the page's DOM but none
// of its scripts, so the page cannot replace what is called here.
QString snapshotFunction() {
    return QStringLiteral(R"JS(function () {
  const doc = document;
  if (!doc || !(doc.documentElement instanceof HTMLElement))
    return JSON.stringify({ html: false, contentType: doc ? String(doc.contentType) : '' });
  const textTypes = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);
  // The form elements of `document.all`, in the same order, found without
  // touching (and wrapping for this world) every other element.
  const fields = doc.querySelectorAll('input, textarea, select');
  const n = fields.length;
  const items = [];
  for (let i = 0; i < n; i++) {
    const e = fields[i];
    let textEdit;
    if (e instanceof HTMLInputElement)
      textEdit = textTypes.has(e.type);
    else if (e instanceof HTMLTextAreaElement)
      textEdit = true;
    else if (e instanceof HTMLSelectElement)
      textEdit = false;
    else
      continue;
    items.push([i, e.tagName, e.getAttribute('name') ?? '', e.getAttribute('type') ?? '', textEdit]);
  }
  return JSON.stringify({ html: true, items: items });
})JS");
}

// Values are set through the element prototype's own setter, then `input`
// and `change` bubble, so pages that track values in script (React and the
// like) take them as typed by the user.
QString writeFunction() {
    // The loop runs once per field in a world made for this fill, before
    // the engine has compiled anything of it: plain indexed loops, the
    // setter chosen by the element's class, and no arrays made per field
    // keep that first run short.
    return QStringLiteral(R"JS(function (payload) {
  const items = JSON.parse(payload);
  const fields = document.querySelectorAll('input, textarea, select');
  const inputSet = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const textAreaSet = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
  const selectSet = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
  const codes = [];
  for (let k = 0; k < items.length; k++) {
    const item = items[k];
    const index = item[0], tag = item[1], name = item[2], value = item[3], isSelect = item[4];
    try {
      const e = fields[index];
      if (!e || e.tagName !== tag || (e.getAttribute('name') ?? '') !== name) {
        codes.push(2);
        continue;
      }
      const set = e instanceof HTMLInputElement ? inputSet
                : e instanceof HTMLTextAreaElement ? textAreaSet
                : e instanceof HTMLSelectElement ? selectSet : null;
      if (!set || isSelect !== (set === selectSet)) {
        codes.push(2);
        continue;
      }
      // A list without the value keeps the choice it has; setting it would
      // leave nothing chosen.
      if (isSelect) {
        const options = e.options;
        let found = false;
        for (let o = 0; o < options.length && !found; o++)
          found = options[o].value === value;
        if (!found) {
          codes.push(4);
          continue;
        }
      }
      set.call(e, value);
      e.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
      e.dispatchEvent(new Event('change', { bubbles: true }));
      // A field that ends up empty did not take the value (a number field
      // given text, or a page that cleared it).
      codes.push(!isSelect && value.trim() !== '' && e.value === '' ? 4 : 1);
    } catch (err) {
      codes.push(3);
    }
  }
  return JSON.stringify(codes);
})JS");
}

QString formValuesFunction() {
    return QStringLiteral(R"JS(function () {
  const out = [];
  for (const e of document.all) {
    if (e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement ||
        e instanceof HTMLSelectElement)
      out.push([e.tagName, e.getAttribute('name') ?? '', e.getAttribute('type') ?? '', e.value]);
  }
  return JSON.stringify(out);
})JS");
}

formfill::Snapshot parseSnapshot(const QString& json) {
    using formfill::Snapshot;
    Snapshot s;
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    if (!o.value(QStringLiteral("html")).toBool()) {
        s.status = Snapshot::Status::NotHtml;
        s.error = QStringLiteral("The page is not an HTML document (%1).")
                      .arg(o.value(QStringLiteral("contentType")).toString());
        return s;
    }
    const QJsonArray items = o.value(QStringLiteral("items")).toArray();
    s.elements.reserve(items.size());
    for (const QJsonValue& v : items) {
        const QJsonArray a = v.toArray();
        s.elements.append({a.at(0).toInt(), a.at(1).toString(), a.at(2).toString(),
                           a.at(3).toString(), a.at(4).toBool()});
    }
    return s;
}

QString writeArgument(const QList<formfill::WriteItem>& items) {
    QJsonArray payload;
    for (const formfill::WriteItem& item : items)
        payload.append(QJsonArray{item.index, item.tag, item.name, item.value, item.selectList});
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

QList<formfill::WriteOutcome> parseWriteCodes(const QString& json, qsizetype count) {
    using formfill::WriteOutcome;
    const QJsonArray codes = QJsonDocument::fromJson(json.toUtf8()).array();
    QList<WriteOutcome> outcomes;
    outcomes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int code = codes.at(i).toInt();
        outcomes.append(code == 1   ? WriteOutcome::Written
                        : code == 2 ? WriteOutcome::Moved
                        : code == 4 ? WriteOutcome::Refused
                                    : WriteOutcome::Failed);
    }
    return outcomes;
}

} // namespace pagescripts
