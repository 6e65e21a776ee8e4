// Fills the same fields of an already open page one round trip per field,
// as per-field automation does (page.fill / page.selectOption), in the
// browser Formhawk's benchmark started. Prints {"medianMs": ...} as JSON.
// Usage: node perfield.mjs WS_ENDPOINT PAGE_URL REPETITIONS
import { chromium } from 'playwright-core';

const [endpoint, pageUrl, repetitionsText] = process.argv.slice(2);
const repetitions = Number(repetitionsText || 5);
const browser = await chromium.connectOverCDP(endpoint);
const page = browser.contexts().flatMap((c) => c.pages()).find((p) => p.url() === pageUrl);
if (!page) {
  console.error(`page ${pageUrl} not found`);
  process.exit(1);
}
const fields = await page.evaluate(() =>
  [...document.querySelectorAll('input[name], textarea[name], select[name]')].map((e) => ({
    name: e.getAttribute('name'),
    select: e.tagName === 'SELECT',
  })));
const times = [];
for (let r = 0; r < repetitions; r++) {
  const start = performance.now();
  for (const f of fields) {
    const selector = `[name="${f.name}"]`;
    if (f.select) await page.selectOption(selector, 'Shareware');
    else await page.fill(selector, 'Hawk Editor');
  }
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({ medianMs: times[Math.floor(times.length / 2)], fields: fields.length }));
// Leave the browser running: it belongs to the benchmark.
process.exit(0);
