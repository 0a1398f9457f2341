// Times the browser page's conversion of one picture in Debian's chromium,
// headless, as the page measures it: the decoding of the pixels converted
// and the conversion apart (window.glyphwrightTimes, milliseconds), and the
// CPU time the page's worker threads ran while "Create" converted (from the
// kernel's count for each thread, so comparable with a native program's
// CPU time when other work shares the machine), one line a run:
//   decode <ms> convert <ms> cpu <ms>
//
//   node tests/web/bench_page.mjs --page glyphwright.html --picture photo.jpg --runs 5 [--columns 160]
import fs from 'node:fs';
import { parseArgs } from 'node:util';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: {
    page: { type: 'string' }, picture: { type: 'string' }, runs: { type: 'string', default: '5' },
    columns: { type: 'string', default: '0' }, chromium: { type: 'string', default: '/usr/bin/chromium' },
  },
});
// The processes started from `root`, itself included.
function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      // The parent is the field after the command's closing parenthesis and the state.
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i += 1) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

// Nanoseconds the browser's dedicated worker threads have run on a CPU.
function workerCpuNs(root) {
  let total = 0;
  for (const pid of processTree(root)) {
    let threads = [];
    try { threads = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of threads) {
      try {
        if (!fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').startsWith('DedicatedWorker')) continue;
        total += Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
      } catch { /* gone meanwhile */ }
    }
  }
  return total;
}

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
    // "Create" twice: the first decodes the pixels when the conversion needs
    // another scale than the preview's; the second, timed, only converts them.
    await page.click('#create');
    await page.waitForSelector(`body[data-conversions="${2 * run - 1}"]`, { timeout: 600000 });
    const decode_ms = (await page.evaluate(() => window.glyphwrightTimes)).decodeMs;
    const cpu_before = workerCpuNs(browser.process().pid);
    await page.click('#create');
    await page.waitForSelector(`body[data-conversions="${2 * run}"]`, { timeout: 600000 });
    const cpu_ms = (workerCpuNs(browser.process().pid) - cpu_before) / 1e6;
    const times = await page.evaluate(() => window.glyphwrightTimes);
    console.log(`decode ${decode_ms.toFixed(1)} convert ${times.convertMs.toFixed(1)} cpu ${cpu_ms.toFixed(1)}`);
  }
} finally {
  await browser.close();
}
