// Times the browser page in Debian's chromium, headless, as the page
// measures it (window.glyphwrightTimes, milliseconds), with the CPU time the
// page's worker threads ran (from the kernel's count for each thread, so
// comparable with a native program's CPU time when other work shares the
// machine).
//
// A picture, in black and white with every code: the decoding of the
// pixels converted, then a move of the threshold slider by one: the
// conversion it makes, the worker's CPU for it, and the time from the move
// to the new art shown; one line a run:
//   decode <ms> convert <ms> cpu <ms> slider <ms>
//
//   node tests/web/bench_page.mjs --page glyphwright.html --picture photo.jpg --runs 5 [--columns 160]
//
// The camera, chromium's fake device playing a clip (y4m) at its frame rate,
// shown in true color, two colors a cell, cp1252+blocks: after a second to
// start, for --seconds, the frames the video presented (offered), those
// whose art was shown, and the worker's CPU per frame shown; one line:
//   offered <n> shown <n> cpu-per-frame <ms>
//
//   node tests/web/bench_page.mjs --page glyphwright.html --camera clip.y4m --columns 120 [--seconds 10]
import fs from 'node:fs';
import { parseArgs } from 'node:util';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: {
    page: { type: 'string' }, picture: { type: 'string' }, runs: { type: 'string', default: '5' },
    camera: { type: 'string' }, seconds: { type: 'string', default: '10' },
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

const camera = args.camera ? ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
                              `--use-file-for-fake-video-capture=${path.resolve(args.camera)}`] : [];
const browser = await puppeteer.launch({ executablePath: args.chromium, headless: true,
                                         args: ['--no-sandbox', '--disable-background-networking', ...camera] });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
try {
  const page = await browser.newPage();
  await page.goto(`file://${path.resolve(args.page)}`);
  await page.waitForSelector('body[data-ready="true"]');
  if (args.camera) {
    await page.select('#color', 'truecolor');
    await page.select('#color-cells', 'fgbg');
    await page.select('#symbols', 'cp1252+blocks');
  } else {
    await page.select('#color', 'none');
    await page.select('#symbols', 'all');
  }
  if (Number(args.columns) > 0) {
    await page.select('#size-by', 'columns');
    await page.click('#size-count', { clickCount: 3 });
    await page.keyboard.type(args.columns);
  } else {
    await page.select('#size-by', 'full');
  }
  const idle = () => page.waitForSelector('body[data-idle="true"]', { timeout: 600000 });
  if (args.camera) {
    await page.click('#camera');
    await page.waitForSelector('body[data-frames-shown]', { timeout: 30000 });
    await sleep(1000);
    const counts = () => page.evaluate(() => [Number(document.body.dataset.framesOffered),
                                              Number(document.body.dataset.framesShown)]);
    const [offered, shown] = await counts();
    const cpuBefore = workerCpuNs(browser.process().pid);
    await sleep(Number(args.seconds) * 1000);
    const cpuMs = (workerCpuNs(browser.process().pid) - cpuBefore) / 1e6;
    const [offeredAfter, shownAfter] = await counts();
    const frames = shownAfter - shown;
    console.log(`offered ${offeredAfter - offered} shown ${frames} cpu-per-frame ${(cpuMs / frames).toFixed(2)}`);
  } else {
    for (let run = 1; run <= Number(args.runs); run += 1) {
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=file]')]);
      await chooser.accept([args.picture]);
      await page.waitForSelector(`body[data-pictures="${run}"]`, { timeout: 300000 });
      // The first art decodes the pixels when the conversion needs another
      // scale than the preview's; the slider's, timed, only converts them.
      await idle();
      const decodeMs = (await page.evaluate(() => window.glyphwrightTimes)).decodeMs;
      const cpuBefore = workerCpuNs(browser.process().pid);
      await page.focus('#threshold');
      await page.keyboard.press(run % 2 ? 'ArrowRight' : 'ArrowLeft');
      await idle();
      const cpuMs = (workerCpuNs(browser.process().pid) - cpuBefore) / 1e6;
      const times = await page.evaluate(() => window.glyphwrightTimes);
      console.log(`decode ${decodeMs.toFixed(1)} convert ${times.convertMs.toFixed(1)} cpu ${cpuMs.toFixed(1)} ` +
                  `slider ${times.askedToShownMs.toFixed(1)}`);
    }
  }
} finally {
  await browser.close();
}
