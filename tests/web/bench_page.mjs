// Times the browser page's conversion of one picture in Debian's chromium,
// headless, as the page measures it: the decoding of the pixels converted
// and the conversion apart (window.glyphwrightTimes, milliseconds), one line
// a run:
//   decode <ms> convert <ms>
//
//   node tests/web/bench_page.mjs --page glyphwright.html --picture photo.jpg --runs 5 [--columns 160]
import { parseArgs } from 'node:util';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: {
    page: { type: 'string' }, picture: { type: 'string' }, runs: { type: 'string', default: '5' },
    columns: { type: 'string', default: '0' }, chromium: { type: 'string', default: '/usr/bin/chromium' },
  },
});
const browser = await puppeteer.launch({ executablePath: args.chromium, headless: true,
                                         args: ['--no-sandbox', '--disable-background-networking'] });
try {
  const page = await browser.newPage();
  await page.goto(`file://${path.resolve(args.page)}`);
  await page.waitForSelector('body[data-ready="true"]');
  if (Number(args.columns) > 0) {
    await page.select('#size-by', 'columns');
    await page.click('#size-count', { clickCount: 3 });
    await page.keyboard.type(args.columns);
  } else {
    await page.select('#size-by', 'full');
  }
  for (let run = 1; run <= Number(args.runs); run += 1) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=file]')]);
    await chooser.accept([args.picture]);
    await page.waitForSelector(`body[data-pictures="${run}"]`, { timeout: 300000 });
    await page.click('#create');
    await page.waitForSelector(`body[data-conversions="${run}"]`, { timeout: 600000 });
    const times = await page.evaluate(() => window.glyphwrightTimes);
    console.log(`decode ${times.decodeMs.toFixed(1)} convert ${times.convertMs.toFixed(1)}`);
  }
} finally {
  await browser.close();
}
