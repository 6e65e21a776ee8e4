/*
 * Builds the JavaScript texts the fill runs in a page's documents and reads their JSON answers.
 * The snapshot function, given snapshotArgument's text, lists the document's fields with or
 * without evidence. parseSnapshot turns that list into elements, together with the document's
 * stamp and the number of the read the snapshot kept. writeArgument packs items numbered by that
 * snapshot, with its stamp and read, for the write function, and parseWrite turns the write's
 * per-item codes into outcomes. Both functions keep their shared state on their world's global
 * object: the stamp, each element's key and the newest four reads. keptFunction lets a world hold
 * either function under a key drawn from its text.
 */
#include "platform/pagescripts.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace pagescripts {
// The fields (inputs, text areas, selection lists) and forms of the
// document and of every open shadow root in it, at any depth, in document
// order: what a shadow root holds comes right after its host. A closed
// shadow root cannot be entered; `closedHosts` counts the defined custom
// elements that show no open one (they may hold a closed one).
QString reachScript() {
    // A fragment, not a function: it declares reachFields, editableIn, hiddenArea and boundEditor,
    // and each caller puts it right after its own opening brace so those names are in scope there.
    // reachFields walks each root with a tree walker and enters an open shadow root where it meets
    // the host. The `continue` after a field or form skips only that shadow test, so the walker
    // still goes into a form's children. Each frame element is noted with the count of fields
    // before it and its src. boundEditor checks a text area without a box, or with visibility
    // hidden, against up to two siblings each way, where scripts, styles and links do not count.
    return QStringLiteral(R"JS(
  const reachFields = (doc) => {
    const fields = [], forms = [], frames = [];
    let closedHosts = 0;
    // Elements are told apart by their local name first: most of a page is
    // neither a field nor a form, and a field or form holds no shadow root.
    const visit = (root) => {
      const walker = doc.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
      for (let e = walker.nextNode(); e !== null; e = walker.nextNode()) {
        const local = e.localName;
        if (local === 'input' || local === 'textarea' || local === 'select') {
          if (e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement ||
              e instanceof HTMLSelectElement) {
            fields.push(e);
            continue;
          }
        } else if (local === 'form') {
          if (e instanceof HTMLFormElement) {
            forms.push(e);
            continue;
          }
        } else if (local === 'iframe' || local === 'frame') {
          frames.push([fields.length, String(e.src || '')]);
        }
        const shadow = e.shadowRoot;
        if (shadow)
          visit(shadow);
        else if (local.indexOf('-') > 0 && e.matches(':defined'))
          ++closedHosts;
      }
    };
    visit(doc);
    return { fields: fields, forms: forms, frames: frames, closedHosts: closedHosts };
  };
  // The editable region of a rich-text editor a page shows in place of a
  // text area it hides (and writes into when the form is sent): an element
  // in edit mode, or the body of a frame in edit mode, in one of the two
  // elements either side of the text area.
  const editableIn = (e) => {
    const attribute = e.getAttribute('contenteditable');
    if (attribute !== null && attribute !== 'false' && e.isContentEditable)
      return e;
    const frames = e instanceof HTMLIFrameElement ? [e] : [];
    if (frames.length === 0) {
      const inner = e.querySelector('[contenteditable]:not([contenteditable="false"]), iframe');
      if (!inner)
        return null;
      if (!(inner instanceof HTMLIFrameElement))
        return inner.isContentEditable ? inner : null;
      frames.push(inner);
    }
    try {
      const body = frames[0].contentDocument ? frames[0].contentDocument.body : null;
      return body && body.isContentEditable ? body : null;
    } catch (err) {
      return null;
    }
  };
  const hiddenArea = (area) =>
    area.getClientRects().length === 0 || getComputedStyle(area).visibility === 'hidden';
  const boundEditor = (area) => {
    if (!(area instanceof HTMLTextAreaElement) || !hiddenArea(area))
      return null;
    for (const step of ['nextElementSibling', 'previousElementSibling']) {
      let s = area[step];
      for (let k = 0; s && k < 2; s = s[step]) {
        if (s.localName === 'script' || s.localName === 'style' || s.localName === 'link')
          continue;
        ++k;
        const found = editableIn(s);
        if (found)
          return found;
      }
    }
    return null;
  };
)JS");
}

// What the snapshot and write functions share lives on the global object of the world they run in:
// the document stamp, the element keys and the kept reads. A write therefore finds the stamp and
// the read a snapshot kept only when it runs in the world of this name that the snapshot ran in.
QString isolatedWorldName() {
    return QStringLiteral("formhawk-fill");
}

// What the caller half of a kept function returns when its world holds nothing under the key. The
// snapshot answers with JSON object text and the write with a JSON array or object, and neither
// can equal this mark, so the mark alone tells that the function was not there.
QString notKeptMark() {
    return QStringLiteral("formhawk:not-kept");
}

// Returns two page-function texts for `function`, both taking `payload`. The first calls what its
// world keeps under the key and answers with notKeptMark when nothing is kept there. The second
// evaluates the full text, keeps the result under the key and calls it.
KeptFunction keptFunction(const QString& function) {
    // The key is `formhawk:` followed by the first 24 hex digits of the SHA-256 of the text. A
    // world that kept one text of a function is therefore not reached by a call made for a changed
    // text: the key differs, and the caller gets the mark back.
    const QString key =
        QStringLiteral("formhawk:") +
        QString::fromLatin1(QCryptographicHash::hash(function.toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(24));
    // Both texts are filled in one pass of arg, so a `%` sign inside `function` stays as it stands
    // and is not taken for a place to fill. The function text is put in parentheses so that it is
    // evaluated as an expression before it is stored.
    return {QStringLiteral("function (payload) { const f = globalThis['%1']; return typeof f === "
                           "'function' ? f(payload) : '%2'; }")
                .arg(key, notKeptMark()),
            QStringLiteral("function (payload) { const f = (%1); globalThis['%2'] = f; return "
                           "f(payload); }")
                .arg(function, key)};
}

// Built on the first call and kept for the program's life, so the hash of the long snapshot text
// is taken only once. C++ makes that first build run once even when several threads call at the
// same time.
const KeptFunction& keptSnapshotFunction() {
    static const KeptFunction kept = keptFunction(snapshotFunction());
    return kept;
}

const KeptFunction& keptWriteFunction() {
    // Built once, as for the snapshot function, from the write function's text.
    static const KeptFunction kept = keptFunction(writeFunction());
    return kept;
}

// Runs with `this` unbound, in a world that shares the page's DOM but none
// of its scripts, so the page cannot replace what is called here.
QString snapshotFunction() {
    // The text is `function (payload) {`, then the shared fragment, then this body. For a document
    // without an HTML root it answers `{html:false, contentType}`. Otherwise it answers `{html,
    // evidence, stamp, read, items, places, forms, grows, closedHosts}`. Each item starts [index
    // into reachFields' list, tagName, name, type, textEdit]. Without evidence, a sixth entry
    // appears only for read-only (1) or disabled (2) fields. With evidence, the sixth entry is a
    // bit set naming which of fourteen pieces follow, and pieces at their default are left out.
    // places gives each item's [form, place, key] in the same order.
    return QStringLiteral("function (payload) {") + reachScript() + QStringLiteral(R"JS(
  const doc = document;
  if (!doc || !(doc.documentElement instanceof HTMLElement))
    return JSON.stringify({ html: false, contentType: doc ? String(doc.contentType) : '' });
  let evidence = false;
  try {
    evidence = typeof payload === 'string' && JSON.parse(payload).evidence === true;
  } catch (err) {
    evidence = false;
  }
  const textTypes = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);
  // A name or type is sent up to 4,096 characters (the write function's
  // nameCap): far more than any form's names, and all a page can make this
  // side hold of one. A longer one is cut there, even through a character
  // (the half that stays comes back to the write as it went), and the write
  // takes it for the start of the element's name.
  const cut = (s) => (s === null ? '' : s.length <= 4096 ? s : s.slice(0, 4096));
  // The form elements of the document and its open shadow roots, in order.
  const reach = reachFields(doc);
  const fields = reach.fields;
  const n = fields.length;
  const items = [];
  // This world lives as long as its document: the stamp it keeps tells the
  // write whether it still reaches the document read here.
  const stamp = globalThis.formhawkDocumentStamp ??
                (globalThis.formhawkDocumentStamp = Date.now().toString(36) + '.' +
                                                    Math.random().toString(36).slice(2));
  // Each field's form (its position among the document's forms, -1 for
  // none) and its place among that form's fields, by which the write finds
  // it again when fields were put in before it.
  // The third number of a place is the element's key: the same for the
  // same element for as long as the document lives, so that a later
  // snapshot tells the fields that appeared since from those read before.
  const places = [];
  const formOrder = new Map();
  for (let f = 0; f < reach.forms.length; f++)
    formOrder.set(reach.forms[f], f);
  const counts = new Map();
  const keys = globalThis.formhawkKeys ?? (globalThis.formhawkKeys = new WeakMap());
  const keyOf = (e) => {
    let key = keys.get(e);
    if (key === undefined) {
      key = globalThis.formhawkNextKey = (globalThis.formhawkNextKey ?? 0) + 1;
      keys.set(e, key);
    }
    return key;
  };
  const placeOf = (e) => {
    const owner = e.form;
    const form = owner ? formOrder.get(owner) ?? -1 : -1;
    const place = counts.get(form) ?? 0;
    counts.set(form, place + 1);
    places.push([form, place, keyOf(e)]);
  };
  // Whether the page can still change itself: it runs scripts, or has
  // handlers written into its elements.
  const grows = doc.scripts.length > 0 ||
                doc.querySelector('[onchange], [oninput], [onclick], [onkeyup], [onblur]') !== null;
  // What was read stays in this world for the writes that follow: they
  // name the read, find each field as the element itself, and check it
  // against its tag and name as read here. The newest few reads are kept
  // (another program may read the same page between our read and write).
  const keep = (items) => {
    const reads = globalThis.formhawkReads ?? (globalThis.formhawkReads = new Map());
    const id = globalThis.formhawkLastRead = (globalThis.formhawkLastRead ?? 0) + 1;
    const slots = new Map();
    for (let k = 0; k < items.length; k++)
      slots.set(items[k][0], k);
    reads.set(id, { fields: fields, items: items, places: places, slots: slots });
    while (reads.size > 4)
      reads.delete(reads.keys().next().value);
    return id;
  };
  const result = (items) => JSON.stringify({ html: true, evidence: evidence, stamp: stamp,
                                             read: keep(items),
                                             items: items, places: places,
                                             forms: reach.forms.length, grows: grows,
                                             closedHosts: reach.closedHosts });
  if (!evidence) {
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
      placeOf(e);
      const item = [i, e.tagName, cut(e.getAttribute('name')), cut(e.getAttribute('type')), textEdit];
      // Read-only and disabled fields are never written, whatever decides
      // the field's kind; only they carry flags here.
      const locked = (e.readOnly === true ? 1 : 0) | (e.disabled ? 2 : 0);
      if (locked !== 0)
        item.push(locked);
      items.push(item);
    }
    return result(items);
  }

  // What a person reads about each element. Every text has its blanks
  // collapsed and a bound on its length; nothing here asks for computed
  // styles, so the page is laid out once, by the first visibility test.
  const blanks = /\s+/g;
  const wordy = /[\p{L}\p{N}]/u;
  const clean = (s, max) => {
    if (s === null || s === undefined || s === '')
      return '';
    s = String(s);
    if (s.length > max * 4)
      s = s.slice(0, max * 4);
    s = s.replace(blanks, ' ').trim();
    return s.length > max ? s.slice(0, max).trim() : s;
  };
  // The end of a text, nearest the element it stands before.
  const tail = (s, max) => {
    s = String(s ?? '').replace(blanks, ' ').trim();
    if (s.length <= max)
      return s;
    s = s.slice(-max);
    const space = s.indexOf(' ');
    return (space > 0 && space < max / 2 ? s.slice(space + 1) : s).trim();
  };
  const unread = new Set(['script', 'style', 'noscript', 'template', 'select', 'textarea', 'option',
                          'button', 'datalist']);
  const inline = new Set(['span', 'b', 'i', 'em', 'strong', 'font', 'a', 'u', 'small', 'big', 'sup',
                          'sub', 'abbr', 'code', 'label', 'nobr', 'tt', 's', 'mark', 'q', 'cite']);
  const blocks = new Set(['div', 'p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'li', 'ul', 'ol', 'dl',
                          'dt', 'dd', 'td', 'th', 'tr', 'table', 'tbody', 'thead', 'section',
                          'article', 'header', 'footer', 'legend', 'center', 'pre', 'blockquote',
                          'form', 'fieldset', 'hr']);
  // Where looking back for a caption ends: a caption does not reach out of these.
  const bounds = new Set(['form', 'fieldset', 'body', 'html', 'table', 'tbody', 'thead', 'tfoot',
                          'tr', 'td', 'th', 'ul', 'ol', 'dl', 'dt', 'dd', 'li', 'label', 'legend']);
  const isControl = (e, tag) =>
    (tag === 'input' && e.type !== 'hidden') || tag === 'select' || tag === 'textarea' ||
    tag === 'button';
  const holdsControl = (e) =>
    e.firstElementChild !== null &&
    e.querySelector('input:not([type=hidden]), select, textarea, button') !== null;
  // The text a node shows, without what its controls hold; stops early
  // once it has more than `max` characters.
  let textOut = '', textMax = 0;
  const walkText = (parent) => {
    for (let c = parent.firstChild; c && textOut.length <= textMax; c = c.nextSibling) {
      if (c.nodeType === 3) {
        textOut += c.data;
      } else if (c.nodeType === 1 && !unread.has(c.localName)) {
        const spaced = !inline.has(c.localName);
        if (spaced)
          textOut += ' ';
        walkText(c);
        if (spaced)
          textOut += ' ';
      }
    }
  };
  // Each node read here is wrapped for this world the first time: an
  // element without element children gives its text in one call, without
  // wrapping its text nodes, when that text is within the bound.
  const textOf = (node, max) => {
    if (node.nodeType === 3)
      return node.data;
    if (node.firstElementChild === null) {
      const text = node.textContent;
      if (text.length <= max)
        return text;
    }
    textOut = '';
    textMax = max;
    walkText(node);
    return textOut;
  };

  const labelsFor = new Map();
  for (const label of doc.querySelectorAll('label[for]')) {
    const text = clean(textOf(label, 400), 200);
    if (!text)
      continue;
    const key = label.getAttribute('for');
    const known = labelsFor.get(key);
    labelsFor.set(key, known ? known + ' | ' + text : text);
  }
  const formIndex = formOrder;
  // The nearest table cell, definition, label and fieldset around the
  // element being read, found in one walk up, and whether a disabled
  // fieldset disables it (all but what the fieldset's first legend holds).
  let cellAround = null, ddAround = null, labelAround = null, setAround = null;
  let setDisables = false;
  const firstLegend = (set) => {
    for (let c = set.firstElementChild; c; c = c.nextElementSibling)
      if (c.localName === 'legend')
        return c;
    return null;
  };
  // Fields that share a parent share what is around them: the walk is made
  // once per parent.
  const around = new Map();
  const walkUp = (e) => {
    const parent = e.parentElement;
    const known = around.get(parent);
    if (known !== undefined) {
      cellAround = known.cell;
      ddAround = known.dd;
      labelAround = known.label;
      setAround = known.set;
      setDisables = known.disables;
      return;
    }
    cellAround = ddAround = labelAround = setAround = null;
    setDisables = false;
    let child = e;
    for (let p = parent; p; child = p, p = p.parentElement) {
      const tag = p.localName;
      if (tag === 'td' || tag === 'th') {
        if (!cellAround)
          cellAround = p;
      } else if (tag === 'dd') {
        if (!ddAround)
          ddAround = p;
      } else if (tag === 'label') {
        if (!labelAround)
          labelAround = p;
      } else if (tag === 'fieldset') {
        if (!setAround)
          setAround = p;
        if (!setDisables && p.disabled &&
            !(child.localName === 'legend' && firstLegend(p) === child))
          setDisables = true;
      } else if (tag === 'body') {
        break;
      }
    }
    around.set(parent, { cell: cellAround, dd: ddAround, label: labelAround, set: setAround,
                         disables: setDisables });
  };
  const legends = new Map();
  const legendOf = () => {
    const set = setAround;
    if (!set)
      return '';
    let text = legends.get(set);
    if (text === undefined) {
      const legend = firstLegend(set);
      text = legend ? clean(textOf(legend, 240), 120) : '';
      legends.set(set, text);
    }
    return text;
  };
  const byIds = (ids) => {
    const out = [];
    for (const id of ids.split(/\s+/)) {
      const target = id ? doc.getElementById(id) : null;
      if (target)
        out.push(textOf(target, 400));
    }
    return clean(out.join(' '), 200);
  };

  // The text just before `node` among its siblings: the words between the
  // previous control (or a break, or a block) and it. `beforeStops` says
  // that the search must not go on above: a control or another control's
  // label came first.
  let beforeStops = false;
  const textBefore = (node, ownId) => {
    beforeStops = true;
    let out = '';
    for (let s = node.previousSibling; s && out.length <= 160; s = s.previousSibling) {
      if (s.nodeType === 3) {
        out = s.data + ' ' + out;
        continue;
      }
      if (s.nodeType !== 1)
        continue;
      const tag = s.localName;
      if (unread.has(tag) && tag !== 'select' && tag !== 'textarea' && tag !== 'button')
        continue;
      if (tag === 'input' && s.type === 'hidden')
        continue;
      if (isControl(s, tag) || holdsControl(s))
        return out;
      if (tag === 'label' && s.hasAttribute('for') && s.getAttribute('for') !== ownId)
        return out;
      if (tag === 'br') {
        if (wordy.test(out))
          break;
        continue;
      }
      if (blocks.has(tag)) {
        if (wordy.test(out))
          break;
        const text = clean(textOf(s, 400), 400);
        // A paragraph of instructions is not a caption.
        if (text.length > 80)
          return out;
        out = text + ' ' + out;
        if (wordy.test(out))
          break;
        continue;
      }
      out = textOf(s, 400) + ' ' + out;
    }
    beforeStops = false;
    return out;
  };
  // The caption of a table cell's control: the nearest cell before it that
  // says something, the row's header cell, or the one cell of the row above
  // in a table that puts each caption on a row of its own.
  const cellCaption = (cell) => {
    for (let p = cell.previousElementSibling; p; p = p.previousElementSibling) {
      const text = clean(textOf(p, 400), 400);
      if (wordy.test(text))
        return text.length <= 80 ? text : '';
    }
    const row = cell.parentElement;
    if (!row)
      return '';
    for (let c = row.firstElementChild; c; c = c.nextElementSibling)
      if (c !== cell && c.localName === 'th') {
        const text = clean(textOf(c, 160), 80);
        if (wordy.test(text))
          return text;
      }
    const above = row.previousElementSibling;
    if (row.children.length === 1 && above && above.children.length === 1 && !holdsControl(above)) {
      const text = clean(textOf(above, 400), 400);
      if (wordy.test(text) && text.length <= 80)
        return text;
    }
    return '';
  };
  const captionOf = (e) => {
    const cell = cellAround;
    if (cell) {
      const text = cellCaption(cell);
      if (text)
        return text;
    }
    const dd = ddAround;
    if (dd) {
      for (let p = dd.previousElementSibling; p; p = p.previousElementSibling)
        if (p.localName === 'dt') {
          const text = clean(textOf(p, 160), 80);
          if (wordy.test(text))
            return text;
          break;
        }
    }
    let node = e;
    for (let depth = 0; depth < 4; depth++) {
      const text = tail(textBefore(node, e.id), 80);
      if (wordy.test(text))
        return text;
      const parent = node.parentElement;
      if (beforeStops || !parent || bounds.has(parent.localName))
        return '';
      node = parent;
    }
    return '';
  };
  // The short text just after the element, up to the next control or
  // break; in a table, else the next cell's.
  const textAfter = (e) => {
    let out = '';
    for (let s = e.nextSibling; s && out.length <= 80; s = s.nextSibling) {
      if (s.nodeType === 3) {
        out += s.data;
        continue;
      }
      if (s.nodeType !== 1)
        continue;
      const tag = s.localName;
      if (unread.has(tag) && tag !== 'select' && tag !== 'textarea' && tag !== 'button')
        continue;
      if (tag === 'input' && s.type === 'hidden')
        continue;
      if (isControl(s, tag) || tag === 'br' || blocks.has(tag) || holdsControl(s))
        break;
      out += ' ' + textOf(s, 80);
    }
    out = clean(out, 200);
    const parent = e.parentElement;
    if (!out && parent && parent.localName === 'td') {
      const next = parent.nextElementSibling;
      if (next && !holdsControl(next))
        out = clean(textOf(next, 80), 200);
    }
    return out.length <= 40 ? out : '';
  };
  const canCheck = typeof Element.prototype.checkVisibility === 'function';
  const visibilityTest = { visibilityProperty: true, checkVisibilityCSS: true };
  // Never asked of a hidden input.
  const visibleOf = (e) => {
    // No box (display:none here or above), or visibility:hidden.
    if (canCheck)
      return e.checkVisibility(visibilityTest);
    return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  };
  const optionsOf = (list) => {
    const out = [];
    const options = list.options;
    const m = Math.min(options.length, 1000);
    for (let k = 0; k < m; k++) {
      const o = options[k];
      const group = o.parentElement;
      out.push([o.value, clean(o.text, 200), o.selected,
                o.disabled || (group !== null && group.localName === 'optgroup' && group.disabled)]);
    }
    return out;
  };

  // Every byte sent back costs time: evidence at its default is left out,
  // and the number after textEdit has a bit for each piece that follows
  // (id, labels, aria, title, placeholder, caption, legend, after,
  // autocomplete, maxLength, flags, value, form, options in that order).
  const defaults = ['', '', '', '', '', '', '', '', '', -1, 4, '', -1];
  const withEvidence = (item, evidence) => {
    let present = 0;
    item.push(0);
    for (let k = 0; k < evidence.length; k++) {
      const v = evidence[k];
      if (k < defaults.length ? v === defaults[k] : v.length === 0)
        continue;
      present |= 1 << k;
      item.push(v);
    }
    item[5] = present;
    return item;
  };
  // The attributes read of each field, asked for only when the field has
  // them: most have a name and little else.
  let nameAttr, typeAttr, ariaAttr, labelledAttr, titleAttr, placeholderAttr, completeAttr;
  const readAttributes = (e) => {
    nameAttr = typeAttr = ariaAttr = labelledAttr = titleAttr = placeholderAttr = completeAttr = null;
    const present = e.getAttributeNames();
    for (let k = 0; k < present.length; k++) {
      switch (present[k]) {
      case 'name': nameAttr = e.getAttribute('name'); break;
      case 'type': typeAttr = e.getAttribute('type'); break;
      case 'aria-label': ariaAttr = e.getAttribute('aria-label'); break;
      case 'aria-labelledby': labelledAttr = e.getAttribute('aria-labelledby'); break;
      case 'title': titleAttr = e.getAttribute('title'); break;
      case 'placeholder': placeholderAttr = e.getAttribute('placeholder'); break;
      case 'autocomplete': completeAttr = e.getAttribute('autocomplete'); break;
      }
    }
  };
  for (let i = 0; i < n; i++) {
    const e = fields[i];
    let textEdit, kind, type = '';
    if (e instanceof HTMLInputElement) {
      type = e.type;
      textEdit = textTypes.has(type);
      kind = 0;
    } else if (e instanceof HTMLTextAreaElement) {
      textEdit = true;
      kind = 1;
    } else if (e instanceof HTMLSelectElement) {
      textEdit = false;
      kind = 2;
    } else {
      continue;
    }
    placeOf(e);
    readAttributes(e);
    const id = e.id;
    // A hidden input shows nothing and takes nothing from a person.
    if (type === 'hidden') {
      const owner = e.form;
      items.push(withEvidence([i, e.tagName, cut(nameAttr), cut(typeAttr), textEdit],
                              [id.slice(0, 200), '', '', '', '', '', '', '', '', -1,
                               e.disabled ? 2 : 0, String(e.value).slice(0, 2000),
                               owner ? formIndex.get(owner) ?? -1 : -1, []]));
      continue;
    }
    let labels = '';
    if (id) {
      const known = labelsFor.get(id);
      if (known && doc.getElementById(id) === e)
        labels = known;
    }
    walkUp(e);
    const wrapping = labelAround;
    if (wrapping && !wrapping.hasAttribute('for') && wrapping.control === e) {
      const text = clean(textOf(wrapping, 400), 200);
      if (text)
        labels = labels ? labels + ' | ' + text : text;
    }
    let aria = clean(ariaAttr, 200);
    const labelledBy = labelledAttr;
    if (labelledBy) {
      const text = byIds(labelledBy);
      if (text)
        aria = aria ? aria + ' | ' + text : text;
    }
    const maxLength = kind === 2 ? -1 : e.maxLength;
    // A text area an editor shows in its place is seen through the editor.
    const seen = visibleOf(e) || (kind === 1 && boundEditor(e) !== null);
    const flags = (kind !== 2 && e.readOnly ? 1 : 0) | (e.disabled || setDisables ? 2 : 0) |
                  (seen ? 4 : 0) | (kind === 2 && e.multiple ? 8 : 0);
    const value = type === 'password' ? '' : String(e.value).slice(0, 2000);
    const owner = e.form;
    const form = owner ? formIndex.get(owner) ?? -1 : -1;
    items.push(withEvidence([i, e.tagName, cut(nameAttr), cut(typeAttr), textEdit],
                            [id.slice(0, 200), labels, aria,
                             clean(titleAttr, 200), clean(placeholderAttr, 200),
                             captionOf(e), legendOf(), textAfter(e),
                             clean(completeAttr, 100), maxLength >= 0 ? maxLength : -1,
                             flags, value, form, kind === 2 ? optionsOf(e) : []]));
  }
  return result(items);
})JS");
}

// The snapshot function takes evidence only when the payload parses to an object whose `evidence`
// is exactly true. false, any other value, or a payload that does not parse gives the short items
// without evidence.
QString snapshotArgument(bool evidence) {
    return evidence ? QStringLiteral(R"({"evidence":true})")
                    : QStringLiteral(R"({"evidence":false})");
}

// Values are set through the element prototype's own setter, then `input`
// and `change` bubble, so pages that track values in script (React and the
// like) take them as typed by the user.
QString writeFunction() {
    // The loop runs once per field in a world made for this fill, before
    // the engine has compiled anything of it: plain indexed loops, the
    // setter chosen by the element's class, and no arrays made per field
    // keep that first run short.
    return QStringLiteral("function (payload) {") + reachScript() + QStringLiteral(R"JS(
  const request = JSON.parse(payload);
  const items = Array.isArray(request) ? request : request.items;
  const stamp = Array.isArray(request) ? '' : request.stamp;
  // Another document than the one the snapshot read: it was reloaded, or
  // the page went elsewhere, since.
  if (stamp && globalThis.formhawkDocumentStamp !== stamp)
    return JSON.stringify({ left: String(location.href), codes: [] });
  // After a read this world kept, an item is [index, value, values] with
  // its values by their place in request.values, and the field is the
  // element that read found; without one, the item says all and the field
  // is looked for where the document has it now.
  const readId = Array.isArray(request) ? 0 : request.read ?? 0;
  const read = readId ? (globalThis.formhawkReads ?? new Map()).get(readId) ?? null : null;
  const values = readId ? request.values : null;
  // The fields as the document has them now, walked only when needed.
  let reach = null;
  const reached = () => reach ?? (reach = reachFields(document));
  const fields = read ? read.fields : reached().fields;
  const inputSet = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const textAreaSet = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
  const selectSet = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
  // A name of nameCap characters or more is the start of one the snapshot
  // cut (see snapshotFunction): the element's name must begin with it.
  const nameCap = 4096;
  const named = (e, name) => {
    const own = e.getAttribute('name') ?? '';
    return name.length < nameCap ? own === name : own.startsWith(name);
  };
  const announce = (e) => {
    e.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
    e.dispatchEvent(new Event('change', { bubbles: true }));
  };
  // The fields by their form and place in it, as the snapshot counts them;
  // made only when a field is not where the snapshot saw it.
  let byPlace = null;
  const findAgain = (tag, name, form, place) => {
    if (typeof place !== 'number' || place < 0)
      return null;
    if (byPlace === null) {
      byPlace = new Map();
      const formOrder = new Map();
      const now = reached();
      for (let f = 0; f < now.forms.length; f++)
        formOrder.set(now.forms[f], f);
      const counts = new Map();
      for (let i = 0; i < now.fields.length; i++) {
        const e = now.fields[i];
        if (!(e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement ||
              e instanceof HTMLSelectElement))
          continue;
        const owner = e.form;
        const f = owner ? formOrder.get(owner) ?? -1 : -1;
        const p = counts.get(f) ?? 0;
        counts.set(f, p + 1);
        byPlace.set(f + ':' + p, e);
      }
    }
    const e = byPlace.get(form + ':' + place);
    return e && e.tagName === tag && named(e, name) ? e : null;
  };
  // A text area an editor shows in its place gets the value in the editor
  // too, or the editor would put back its own content when the form is
  // sent. The editor's own interface is asked first, from the page's world
  // where it lives: a script element of constant text, beside the text
  // area, that takes the value from its own attribute and goes at once.
  const pageSide = function () {
    const me = document.currentScript;
    if (!me)
      return;
    const area = me.previousElementSibling;
    const value = me.getAttribute('data-value') ?? '';
    const escape = (line) => line.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    const html = value.split(/\r\n|\r|\n/)
                      .map((line) => '<p>' + (line === '' ? '&nbsp;' : escape(line)) + '</p>')
                      .join('');
    let taken = '';
    try {
      const tiny = window.tinymce;
      if (tiny && typeof tiny.get === 'function')
        for (const editor of tiny.get())
          if (!taken && editor.getElement && editor.getElement() === area) {
            editor.setContent(html);
            editor.save();
            taken = 'tinymce';
          }
      const ck4 = window.CKEDITOR;
      if (!taken && ck4 && ck4.instances)
        for (const name of Object.keys(ck4.instances)) {
          const editor = ck4.instances[name];
          if (!taken && editor.element && editor.element.$ === area) {
            editor.setData(html);
            editor.updateElement();
            taken = 'ckeditor4';
          }
        }
      if (!taken)
        for (const editable of document.querySelectorAll('.ck-editor__editable')) {
          const editor = editable.ckeditorInstance;
          if (!taken && editor && editor.sourceElement === area) {
            editor.setData(html);
            if (typeof editor.updateSourceElement === 'function')
              editor.updateSourceElement();
            taken = 'ckeditor5';
          }
        }
      const jq = window.jQuery;
      if (!taken && jq && jq.fn && jq.fn.summernote && jq(area).data('summernote')) {
        jq(area).summernote('code', html);
        taken = 'summernote';
      }
    } catch (err) {
      taken = '';
    }
    me.setAttribute('data-taken', taken);
  };
  const throughEditorApi = (area, value) => {
    try {
      const script = area.ownerDocument.createElement('script');
      script.setAttribute('data-value', value);
      script.textContent = '(' + pageSide.toString() + ')();';
      area.after(script);
      const taken = script.getAttribute('data-taken');
      script.remove();
      return !!taken;
    } catch (err) {
      return false;
    }
  };
  // Without an interface the page lets us reach (a region the page binds
  // itself, an editor that follows its region's changes such as Quill, a
  // page whose policy forbids the script), the region itself takes the
  // text, as typed: paragraphs in an editor's region, lines in a plain one.
  const intoRegion = (region, value) => {
    const owner = region.ownerDocument;
    const paragraphs = owner !== document ||
        /(^|\s)(ql-editor|ck-content|note-editable|mce-content-body|cke_editable)(\s|$)/
            .test(region.className);
    while (region.firstChild)
      region.removeChild(region.firstChild);
    const lines = value.split(/\r\n|\r|\n/);
    for (let l = 0; l < lines.length; l++) {
      if (paragraphs) {
        const p = owner.createElement('p');
        if (lines[l] === '')
          p.appendChild(owner.createElement('br'));
        else
          p.textContent = lines[l];
        region.appendChild(p);
      } else {
        if (l > 0)
          region.appendChild(owner.createElement('br'));
        region.appendChild(owner.createTextNode(lines[l]));
      }
    }
    region.dispatchEvent(new InputEvent('input', { bubbles: true, composed: true,
                                                   inputType: 'insertText' }));
  };
  // Only the region of an editor known to have such an interface is worth
  // the script: a page whose policy forbids it may report each refusal.
  const knownEditor = (region) => {
    const frame = region.ownerDocument === document ? region
                : region.ownerDocument.defaultView ? region.ownerDocument.defaultView.frameElement
                : null;
    return !!frame && frame.closest('.ck-editor, .tox-tinymce, .cke, .note-editor') !== null;
  };
  const intoEditor = (area, value) => {
    const region = boundEditor(area);
    if (region && !(knownEditor(region) && throughEditorApi(area, value)))
      intoRegion(region, value);
  };
  // An event the write fires may send the page elsewhere (a handler that
  // sets location.href, a form submitted on change): what follows would be
  // written into a document about to go, so the write stops there.
  // (The navigate event names where it goes; beforeunload, in browsers
  // without it, or fired first, does not.)
  let leftFor = null, leftKnown = false;
  const onNavigate = (event) => {
    if (!leftKnown && !event.destination.sameDocument && !event.downloadRequest) {
      leftFor = String(event.destination.url);
      leftKnown = true;
    }
  };
  const onUnload = () => {
    if (leftFor === null)
      leftFor = String(location.href);
  };
  const history = typeof navigation === 'object' && navigation !== null ? navigation : null;
  if (history)
    history.addEventListener('navigate', onNavigate);
  window.addEventListener('beforeunload', onUnload);
  const codes = [];
  for (let k = 0; k < items.length; k++) {
    if (leftFor !== null) {
      codes.push(5);
      continue;
    }
    const item = items[k];
    let index, tag, name, value, isSelect, chosen, form, place;
    if (readId) {
      const slot = read ? read.slots.get(item[0]) : undefined;
      if (slot === undefined) {
        codes.push(2);
        continue;
      }
      const seen = read.items[slot];
      index = item[0];
      tag = seen[1];
      name = seen[2];
      isSelect = tag === 'SELECT';
      value = values[item[1]] ?? '';
      chosen = Array.isArray(item[2]) ? item[2].map((v) => values[v] ?? '') : null;
      form = read.places[slot][0];
      place = read.places[slot][1];
    } else {
      index = item[0], tag = item[1], name = item[2], value = item[3], isSelect = item[4];
      chosen = item[5], form = item[6], place = item[7];
    }
    try {
      let e = fields[index];
      if (!e || (read && !e.isConnected) || e.tagName !== tag || !named(e, name))
        e = findAgain(tag, name, form, place);
      if (!e) {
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
      // What the user cannot change is not changed here either.
      if (e.readOnly === true || e.matches(':disabled')) {
        codes.push(4);
        continue;
      }
      if (isSelect && Array.isArray(chosen)) {
        // Several options at once: exactly those of the list, decided
        // before any is assigned (a list with none chosen would choose its
        // first option by itself while being assigned).
        const options = e.options;
        const wanted = new Set(chosen);
        // The option of the first value the list has, for a list of one choice.
        let first = -1;
        for (let v = 0; v < chosen.length && first < 0; v++)
          for (let o = 0; o < options.length && first < 0; o++)
            if (options[o].value === chosen[v])
              first = o;
        if (first < 0) {
          codes.push(4);
          continue;
        }
        if (e.multiple) {
          const take = [];
          for (let o = 0; o < options.length; o++)
            take.push(wanted.has(options[o].value));
          for (let o = 0; o < options.length; o++)
            options[o].selected = take[o];
        } else {
          e.selectedIndex = first;
        }
        announce(e);
        codes.push(1);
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
      const before = e.value;
      set.call(e, value);
      announce(e);
      if (set === textAreaSet)
        intoEditor(e, value);
      // A field that ends up empty did not take the value (a number field
      // given text, or a page that cleared it): it gets back what it held.
      if (!isSelect && value.trim() !== '' && e.value === '') {
        if (before !== '') {
          set.call(e, before);
          announce(e);
        }
        codes.push(4);
      } else {
        codes.push(1);
      }
    } catch (err) {
      codes.push(3);
    }
  }
  if (history)
    history.removeEventListener('navigate', onNavigate);
  window.removeEventListener('beforeunload', onUnload);
  return JSON.stringify(leftFor === null ? codes : { left: leftFor, codes: codes });
})JS");
}

// A page function without argument. It answers with a JSON array holding [tagName, name or '',
// type or '', value] for each field reachFields finds, in the same order. Unlike the snapshot, it
// keeps nothing in the world, cuts no name or value and leaves no field out, hidden and password
// fields included.
QString formValuesFunction() {
    return QStringLiteral("function () {") + reachScript() + QStringLiteral(R"JS(
  const out = [];
  for (const e of reachFields(document).fields)
    out.push([e.tagName, e.getAttribute('name') ?? '', e.getAttribute('type') ?? '', e.value]);
  return JSON.stringify(out);
})JS");
}

namespace {

// Positions in a snapshot item. Without evidence, the sixth entry, when
// there is one, flags a read-only or disabled field; with evidence, it
// says which pieces of evidence follow.
enum ItemField {
    // Where the field stood in reachFields' list when read; the write looks for it there first.
    ItemIndex,
    // The element's tagName, upper case for HTML elements in an HTML document; the write compares
    // it exactly as sent.
    ItemTag,
    // The name attribute, cut to 4,096 characters; '' when the element has none.
    ItemName,
    ItemType,
    // True for an input of a text-like type (text, search, url, tel, email, password, number) and
    // for a text area; false for lists and for other inputs.
    ItemTextEdit,
    ItemLocked,
    // One slot read two ways. parseSnapshot takes it as lock flags or as the evidence bit set,
    // depending on the snapshot's `evidence` flag, and never as both.
    ItemPresent = ItemLocked,
};

// The pieces of evidence, in the order they are sent.
enum EvidenceField {
    // Each value here is also the piece's bit in the present number and fixes its order among the
    // pieces sent. The order matches the array the snapshot function builds, so bit 0 is the id
    // and bit 13 the options.
    EvidenceId,
    EvidenceLabels,
    EvidenceAria,
    EvidenceTitle,
    EvidencePlaceholder,
    EvidenceCaption,
    EvidenceLegend,
    EvidenceAfter,
    EvidenceAutocomplete,
    // -1 when there is no limit, which is also what lists send.
    EvidenceMaxLength,
    // Defaults to FlagVisible (4) when not sent, the same default the snapshot function leaves
    // out.
    EvidenceFlags,
    // At most 2,000 characters; always '' for a password field, whose value the snapshot does not
    // send.
    EvidenceValue,
    // The field's position among the document's forms, or -1 for no form.
    EvidenceForm,
    // Each option as [value, text, selected, disabled], at most 1,000 of them. An option also
    // counts as disabled when its optgroup is. Only a list with options sends this piece.
    EvidenceOptions,
    // The number of pieces, which sizes readEvidence's array; it has to stay last.
    EvidenceCount,
};

// The bits as the snapshot function sets them. Disabled also covers a field inside a disabled
// fieldset, except within its first legend. Visible covers a field that has a box and is not
// hidden by visibility, and also a hidden text area whose editor stands in its place. Multiple
// marks a list that takes several options. A hidden input never has the visible bit.
enum ItemFlag { FlagReadOnly = 1, FlagDisabled = 2, FlagVisible = 4, FlagMultiple = 8 };

// A number the page wrote; `fallback` for anything that is not a whole
// number in range.
int wholeNumber(const QJsonValue& v, int fallback) {
    // Only JSON numbers count; a string such as "5", a bool or a missing value gives `fallback`.
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // The range test comes before the cast, so the cast only ever sees values that fit. Written as
    // a negated pair, the test also rejects NaN. The second test rejects fractions: 2.5 casts to
    // 2, and 2.0 != 2.5, so it gives the fallback. 3e9 fails the range test and gives the fallback
    // too.
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != double(qint64(d)))
        return fallback;
    return int(d);
}

// The evidence after an item's first five entries: a number with a bit
// for each piece sent (in the order of EvidenceField), then those pieces;
// a piece not sent has its default.
void readEvidence(const QJsonArray& a, formfill::ElementSnapshot& e) {
    // A negative number or a non-number reads as 0: no pieces were sent, so every piece takes its
    // default.
    const int present = std::max(0, wholeNumber(a.at(ItemPresent), 0));
    std::array<QJsonValue, EvidenceCount> piece;
    // Pieces follow the bit set in the order of their bits, starting right after it at entry 6.
    // With present 0b101, the id is a[6], the aria label is a[7], and every other piece is
    // Undefined. Undefined reads as '' for text, as the fallback for numbers and as an empty array
    // for options. A bit whose entry is missing also gives Undefined, and bits above 13 are never
    // looked at.
    for (int k = 0, next = ItemPresent + 1; k < EvidenceCount; ++k)
        piece[k] = (present & (1 << k)) != 0 ? a.at(next++) : QJsonValue(QJsonValue::Undefined);
    e.id = piece[EvidenceId].toString();
    e.labels = piece[EvidenceLabels].toString();
    e.ariaLabel = piece[EvidenceAria].toString();
    e.title = piece[EvidenceTitle].toString();
    e.placeholder = piece[EvidencePlaceholder].toString();
    e.caption = piece[EvidenceCaption].toString();
    e.legend = piece[EvidenceLegend].toString();
    e.after = piece[EvidenceAfter].toString();
    e.autocomplete = piece[EvidenceAutocomplete].toString();
    // Anything below -1 is brought up to -1, the value for no limit.
    e.maxLength = std::max(-1, wholeNumber(piece[EvidenceMaxLength], -1));
    // Flags out of their range read as those of an element with none.
    int flags = wholeNumber(piece[EvidenceFlags], FlagVisible);
    // The upper bound is 15, all four bits together. 16 and -1 both become 4: a visible field that
    // may be written.
    if (flags < 0 || flags > (FlagReadOnly | FlagDisabled | FlagVisible | FlagMultiple))
        flags = FlagVisible;
    e.readOnly = (flags & FlagReadOnly) != 0;
    e.disabled = (flags & FlagDisabled) != 0;
    e.visible = (flags & FlagVisible) != 0;
    e.multiple = (flags & FlagMultiple) != 0;
    e.value = piece[EvidenceValue].toString();
    // -1 means no form, and any value below it becomes -1 too.
    e.form = std::max(-1, wholeNumber(piece[EvidenceForm], -1));
    const QJsonArray options = piece[EvidenceOptions].toArray();
    e.options.reserve(options.size());
    // An entry that is not an array gives an option with empty value and text, neither chosen nor
    // disabled.
    for (const QJsonValue& v : options) {
        const QJsonArray o = v.toArray();
        e.options.append(
            {o.at(0).toString(), o.at(1).toString(), o.at(2).toBool(), o.at(3).toBool()});
    }
}

} // namespace

// Turns the snapshot function's answer into a Snapshot, one element for each item, in the order
// the items were sent.
formfill::Snapshot parseSnapshot(const QString& json) {
    using formfill::Snapshot;
    Snapshot s;
    // Text that does not parse, or a JSON array, gives an empty object. That object has no `html`,
    // so the answer reads as not HTML below, with an empty content type in the message.
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    if (!o.value(QStringLiteral("html")).toBool()) {
        s.status = Snapshot::Status::NotHtml;
        s.error = QStringLiteral("The page is not an HTML document (%1).")
                      .arg(o.value(QStringLiteral("contentType")).toString());
        return s;
    }
    // Empty when not sent. writeArgument passes the stamp as it stands, and the write function
    // skips its same-document check for an empty stamp.
    s.documentStamp = o.value(QStringLiteral("stamp")).toString();
    // A missing or negative read becomes 0, and writeArgument then sends full items instead of
    // naming a kept read.
    s.read = std::max(0, wholeNumber(o.value(QStringLiteral("read")), 0));
    const QJsonArray items = o.value(QStringLiteral("items")).toArray();
    const QJsonArray places = o.value(QStringLiteral("places")).toArray();
    // Used only to decide outsideForm below.
    const int forms = std::max(0, wholeNumber(o.value(QStringLiteral("forms")), 0));
    // True when the document has scripts, or elements with inline change, input, click, keyup or
    // blur handlers.
    s.mayGrow = o.value(QStringLiteral("grows")).toBool();
    // Counts defined custom elements that show no open shadow root; they may hold fields the
    // snapshot could not reach.
    s.closedHosts = std::max(0, wholeNumber(o.value(QStringLiteral("closedHosts")), 0));
    const bool evidence = o.value(QStringLiteral("evidence")).toBool();
    s.elements.reserve(items.size());
    for (const QJsonValue& v : items) {
        const QJsonArray a = v.toArray();
        formfill::ElementSnapshot e;
        e.index = a.at(ItemIndex).toInt();
        e.tag = a.at(ItemTag).toString();
        e.name = a.at(ItemName).toString();
        e.type = a.at(ItemType).toString();
        e.textEdit = a.at(ItemTextEdit).toBool();
        // With evidence, the entries from the sixth on are the bit set and its pieces. Without
        // evidence, a sixth entry exists only for a field that may not be written.
        if (evidence) {
            readEvidence(a, e);
        } else if (a.size() > ItemLocked) {
            // A snapshot without evidence flags only the fields that may
            // not be written.
            const int locked = wholeNumber(a.at(ItemLocked), 0);
            // The `locked > 0` test keeps a negative number from reading as every bit set. -1 has
            // both bits but gives neither flag, while 3 gives both.
            e.readOnly = locked > 0 && (locked & FlagReadOnly) != 0;
            e.disabled = locked > 0 && (locked & FlagDisabled) != 0;
        }
        // places runs parallel to items, entry for entry, so the element's own position finds its
        // place. An item with no place gets Undefined, which reads as an empty array, and the
        // element keeps its defaults.
        const QJsonArray place = places.at(s.elements.size()).toArray();
        if (place.size() >= 2) {
            e.placeForm = std::max(-1, wholeNumber(place.at(0), -1));
            e.placeInForm = std::max(-1, wholeNumber(place.at(1), -1));
            // A field counts as outside any form only when the page has forms, this field belongs
            // to none of them, and its place was actually read. On a page without forms, no field
            // is marked.
            e.outsideForm = forms > 0 && e.placeForm == -1 && e.placeInForm >= 0;
        }
        // The same element keeps the same key across snapshots of one document in this world; the
        // key is 0 when not sent.
        if (place.size() >= 3)
            e.key = std::max(0, wholeNumber(place.at(2), 0));
        s.elements.append(std::move(e));
    }
    return s;
}

// Builds the payload the write function parses. A `read` above 0 names a read the snapshot
// function kept in the page's world; each item then carries only its index and references to its
// values. Otherwise each item carries everything the write needs to find its field where the
// document has it now.
QString writeArgument(const QList<formfill::WriteItem>& items, const QString& documentStamp,
                      int read) {
    // If the world no longer holds this read (four newer reads pushed it out), the write finds no
    // slot for any index and answers code 2 for every item.
    if (read > 0) {
        // The world kept the read: each item names its field and its
        // values, each value sent once however many fields take it.
        QJsonArray values, entries;
        QHash<QString, int> known;
        // Returns the position of `value` in `values`, adding it the first time it is seen. For
        // the values "a", "b", "a", values becomes ["a","b"] and the items refer to 0, 1 and 0.
        auto ref = [&](const QString& value) {
            auto it = known.constFind(value);
            if (it != known.constEnd())
                return *it;
            values.append(value);
            // known.size() is taken before the insert, so the new value's number equals its place
            // in `values`, where it was appended just above.
            return *known.insert(value, int(known.size()));
        };
        for (const formfill::WriteItem& item : items) {
            QJsonArray entry{item.index, ref(item.value)};
            // The third entry appears only for a list with chosen values. The write treats an
            // entry without an array there as a single value set through the list's value.
            if (item.selectList && !item.selectValues.isEmpty()) {
                QJsonArray chosen;
                for (const QString& v : item.selectValues)
                    chosen.append(ref(v));
                entry.append(chosen);
            }
            entries.append(entry);
        }
        // The write function compares `stamp` with the one its world keeps. On a mismatch it
        // answers that the page left, without writing anything.
        const QJsonObject payload{{QStringLiteral("stamp"), documentStamp},
                                  {QStringLiteral("read"), read},
                                  {QStringLiteral("values"), values},
                                  {QStringLiteral("items"), entries}};
        return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    }
    QJsonArray entries;
    for (const formfill::WriteItem& item : items) {
        // This is the order the write reads when no read is named: index, tag, name, value,
        // whether a list, chosen values, form, and place in the form. The form and place let it
        // find the field again among the document's current fields when the index no longer points
        // at it.
        QJsonArray entry{item.index, item.tag, item.name, item.value, item.selectList};
        // null rather than an empty array: the write takes an array as the chosen options, and an
        // empty one matches no option, so the item would be refused with code 4.
        entry.append(item.selectList && !item.selectValues.isEmpty()
                         ? QJsonValue(QJsonArray::fromStringList(item.selectValues))
                         : QJsonValue());
        entry.append(item.form);
        entry.append(item.placeInForm);
        entries.append(entry);
    }
    // No `read` here, so the write function looks the fields up in the document as it is now.
    const QJsonObject payload{{QStringLiteral("stamp"), documentStamp},
                              {QStringLiteral("items"), entries}};
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// The write function answers either with a plain array holding one code per item, or with an
// object {left, codes} when the page went elsewhere. That happens either before writing began (a
// stamp mismatch, with no codes) or during the write.
formfill::WriteResult parseWrite(const QString& json, qsizetype count) {
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    formfill::WriteResult result;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        result.leftFor = o.value(QStringLiteral("left")).toString();
        // A page that left without saying where still left.
        if (result.leftFor.isEmpty())
            result.leftFor = QStringLiteral("another page");
        // The codes are written back to JSON text so that parseWriteCodes reads them the same way
        // as a plain answer.
        result.outcomes = parseWriteCodes(
            QString::fromUtf8(QJsonDocument(o.value(QStringLiteral("codes")).toArray())
                                  .toJson(QJsonDocument::Compact)),
            count);
        // Codes it did not give are of items it never came to.
        for (qsizetype i = o.value(QStringLiteral("codes")).toArray().size(); i < count; ++i)
            result.outcomes[i] = formfill::WriteOutcome::Left;
        return result;
    }
    // Text that does not parse, or is not an array, has no codes, so all `count` outcomes are
    // Failed.
    result.outcomes = parseWriteCodes(json, count);
    return result;
}

// Gives exactly `count` outcomes, by position, whatever the array's length. The write's codes are
// 1 for a field written and 2 for a field not found where the read saw it, or of another kind. 4
// is for a field it would not change (read-only, disabled, no such option, or a value the field
// dropped). 5 marks items after the page began to leave, and 3 means setting threw. 3, any other
// number and a missing code all read as Failed.
QList<formfill::WriteOutcome> parseWriteCodes(const QString& json, qsizetype count) {
    using formfill::WriteOutcome;
    const QJsonArray codes = QJsonDocument::fromJson(json.toUtf8()).array();
    QList<WriteOutcome> outcomes;
    outcomes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // toInt gives 0 for an entry that is not a whole number, so such an entry reads as Failed
        // too.
        const int code = codes.at(i).toInt();
        outcomes.append(code == 1   ? WriteOutcome::Written
                        : code == 2 ? WriteOutcome::Moved
                        : code == 4 ? WriteOutcome::Refused
                        : code == 5 ? WriteOutcome::Left
                                    : WriteOutcome::Failed);
    }
    return outcomes;
}

} // namespace pagescripts
