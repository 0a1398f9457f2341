// Takes the picture of the browser page for the README: the page in
// chromium (headless) with a photo converted, as a user gets it: the art
// shows as the picture is chosen.
//
//   node tests/web/page_screenshot.mjs --page glyphwright.html --picture photo.jpg --out page.png
import { parseArgs } from 'node:util';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: { page: { type: 'string' }, picture: { type: 'string' }, out: { type: 'string' },
             chromium: { type: 'string', default: '/usr/bin/chromium' } },
});
const browser = await puppeteer.launch({ executablePath: args.chromium, headless: true,
                                         args: ['--no-sandbox', '--disable-background-networking'] });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 1400 });
  await page.goto(`file://${path.resolve(args.page)}`);
  await page.waitForSelector('body[data-ready="true"]');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=file]')]);
  await chooser.accept([args.picture]);
  await page.waitForSelector('body[data-pictures="1"]');
  // As it opens: the art in true color, two colors a cell, at 120 columns.
  await page.click('#size-count', { clickCount: 3 });
  await page.keyboard.type('120');
  await page.waitForSelector('body[data-idle="true"]');
  await page.screenshot({ path: args.out, fullPage: false });
} finally {
  await browser.close();
}
