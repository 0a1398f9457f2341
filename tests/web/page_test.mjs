// Drives glyphwright.html in Debian's chromium (headless) as a user would:
// choose a picture, move the threshold slider with the keyboard, tick and
// choose options, and press the download buttons; the art follows each
// setting without a press. For each case the text shown and the files
// downloaded must be the native glyphwright-cli's bytes for the same
// options: PNG and JPEG files go through the console program's own decoders
// in the page (transparency and the reduced JPEG decoding included), other
// formats through the browser's. Then the live art over a large photo (few
// conversions for many slider moves, a click answered meanwhile), an
// animated GIF played frame by frame against the console program's still
// conversion of each frame, and the camera through chromium's fake capture
// device (shown, followed, stopped and released; refused). The page is
// opened from file:// and from a small local HTTP server, and every request
// either makes is recorded: only the page itself may be loaded.
//
//   node tests/web/page_test.mjs --page build/web/glyphwright.html \
//     --cli build/native/glyphwright-cli --sources build/deps/src --work build/web-test
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: {
    page: { type: 'string' }, cli: { type: 'string' }, sources: { type: 'string' }, work: { type: 'string' },
    chromium: { type: 'string', default: '/usr/bin/chromium' },
  },
});
for (const name of ['page', 'cli', 'sources', 'work']) {
  if (!args[name]) throw new Error(`--${name} is needed`);
}
const work = path.resolve(args.work);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

// --- Pictures ------------------------------------------------------------------
const photoJpeg = path.join(args.sources, 'libjpeg-turbo/testimages/testorig.jpg');
const pngSuite = path.join(args.sources, 'libpng/contrib/pngsuite');
// The photo as a PNG, made by the native program's own decoder through netpbm:
// `pixels` writes what the decoder gives, so the PNG holds the library's pixels.
const photoPng = path.join(work, 'photo.png');
run(args.cli, ['pixels', photoJpeg, path.join(work, 'photo.ppm')]);
run('pnmtopng', [path.join(work, 'photo.ppm')], { stdout: photoPng });
// The same pixels as a bitmap, which the page leaves to the browser's decoder.
const photoBmp = path.join(work, 'photo.bmp');
run('ppmtobmp', [path.join(work, 'photo.ppm')], { stdout: photoBmp });
// Files whose headers break off into other bytes: the console program
// cannot read them either.
const damagedFiles = [['damaged.png', photoPng, 20], ['damaged.jpg', photoJpeg, 200]].map(([name, from, kept]) => {
  const file = path.join(work, name);
  fs.writeFileSync(file, Buffer.concat([fs.readFileSync(from).subarray(0, kept), Buffer.from('not a picture')]));
  if (spawnSync(args.cli, ['convert', '--output', path.join(work, 'damaged.txt'), file]).status === 0) {
    throw new Error(`glyphwright-cli converts ${file}: it is not damaged enough`);
  }
  return file;
});
// Cut off in its image data, a PNG converts with the rows never reached white.
const cutPng = path.join(work, 'cut.png');
fs.writeFileSync(cutPng, fs.readFileSync(photoPng).subarray(0, Math.floor(fs.statSync(photoPng).size / 2)));

// A large photo, for the live art: 4000 x 3000 (ffmpeg's test picture).
const bigJpeg = path.join(work, 'big.jpg');
run('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=size=4000x3000', '-frames:v', '1', '-q:v', '3', bigJpeg]);
// An animated GIF of known frames and delays (hundredths of a second): a
// bar across a grey ground, moved a cell at a time, few enough colors that
// the GIF keeps each frame's pixels exactly.
const gifDelays = [25, 40, 30, 45];
const gifFrames = gifDelays.map((delay, i) => {
  const frame = path.join(work, `frame-${i}.png`);
  run('convert', ['-size', '96x52', 'xc:rgb(190,190,190)', '+antialias', '-fill', 'black',
                  '-draw', `rectangle ${8 * i},0 ${8 * i + 23},51`, '-fill', 'white',
                  '-draw', `circle ${80 - 12 * i},26 ${80 - 12 * i},40`, `PNG24:${frame}`]);
  return frame;
});
const animatedGif = path.join(work, 'animated.gif');
run('convert', [...gifFrames.flatMap((frame, i) => ['-delay', String(gifDelays[i]), frame]), '-loop', '0', animatedGif]);
// A video the browser plays: 3 s of ffmpeg's test picture, VP8 in WebM.
const webmClip = path.join(work, 'clip.webm');
run('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=25', '-t', '3', '-c:v', 'libvpx',
               '-b:v', '500k', webmClip]);
// The camera's clip: chromium's fake capture device plays it, looping.
const clip = path.join(work, 'clip.y4m');
run('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=size=640x480:rate=30', '-t', '2', '-pix_fmt', 'yuv420p', clip]);

function run(program, argv, { stdout } = {}) {
  const result = spawnSync(program, argv, { maxBuffer: 1 << 28 });
  if (result.status !== 0) throw new Error(`${program} ${argv.join(' ')}: ${result.stderr}`);
  if (stdout) fs.writeFileSync(stdout, result.stdout);
  return result.stdout;
}

// --- Cases -------------------------------------------------------------------------
// Each: a picture and what the user sets on the page, with the console
// program's options for the same.
const cases = [
  { name: 'PNG photo, defaults', picture: photoPng, page: {}, cli: ['--columns', '100'] },
  { name: 'PNG photo, slider at 330, invert, ascii, 40 rows', picture: photoPng,
    page: { threshold: 330, invert: true, symbols: 'ascii', sizeBy: 'rows', count: 40 },
    cli: ['--threshold', '330', '--invert', '--symbols', 'ascii', '--rows', '40'] },
  { name: 'PNG photo, automatic threshold, full size, printable', picture: photoPng,
    page: { automatic: true, sizeBy: 'full', symbols: 'cp1252' },
    cli: ['--threshold', 'auto', '--symbols', 'cp1252'] },
  { name: 'PNG photo, block elements in two colors a cell', picture: photoPng,
    page: { symbols: 'cp1252+blocks', color: 'truecolor', count: 90 },
    cli: ['--symbols', 'cp1252+blocks', '--columns', '90', '--color', 'truecolor'] },
  { name: 'PNG photo, ASCII, block elements and braille, 256 colors, CR LF', picture: photoPng,
    page: { symbols: 'ascii+blocks+braille', color: '256', count: 70, newline: 'crlf' },
    cli: ['--symbols', 'ascii+blocks+braille', '--columns', '70', '--color', '256'], text: ['--newline', 'crlf'] },
  { name: 'PNG photo, box drawing and geometric shapes, black and white', picture: photoPng,
    page: { symbols: 'box', count: 50 }, cli: ['--symbols', 'box', '--columns', '50'] },
  { name: 'PNG photo, truecolor, two colors a cell', picture: photoPng,
    page: { color: 'truecolor', count: 80 }, cli: ['--columns', '80', '--color', 'truecolor'] },
  { name: 'PNG photo, 256 colors on the characters, slider at 400, cp1252 CR LF', picture: photoPng,
    page: { threshold: 400, color: '256', colorCells: 'fg', count: 60, encoding: 'cp1252', newline: 'crlf' },
    cli: ['--threshold', '400', '--columns', '60', '--color', '256', '--color-cells', 'fg'],
    text: ['--encoding', 'cp1252', '--newline', 'crlf'] },
  { name: 'PNG suite, palette, 16 colors', picture: path.join(pngSuite, 'basn3p08.png'),
    page: { color: '16', sizeBy: 'full' }, cli: ['--color', '16'] },
  // The PNG decoder drops alpha and keeps the color stored under it.
  { name: 'PNG suite, RGB with a transparent color', picture: path.join(pngSuite, 'ftbrn2c08.png'),
    page: { sizeBy: 'full', threshold: 500 }, cli: ['--threshold', '500'] },
  { name: 'PNG suite, RGBA, truecolor', picture: path.join(pngSuite, 'basn6a08.png'),
    page: { sizeBy: 'full', color: 'truecolor' }, cli: ['--color', 'truecolor'] },
  // Smaller than half its size, a JPEG is decoded at 1/2, 1/4 or 1/8 by
  // libjpeg's scaled DCT before it is resampled.
  { name: 'JPEG photo, 12 columns (decoded at 1/2)', picture: photoJpeg, page: { count: 12 }, cli: ['--columns', '12'] },
  { name: 'JPEG photo, 3 columns in true color (decoded at 1/8)', picture: photoJpeg,
    page: { count: 3, color: 'truecolor' }, cli: ['--columns', '3', '--color', 'truecolor'] },
  { name: 'JPEG photo, automatic threshold, 5 rows (decoded at 1/2)', picture: photoJpeg,
    page: { automatic: true, sizeBy: 'rows', count: 5 }, cli: ['--threshold', 'auto', '--rows', '5'] },
  { name: 'PNG suite, grey 16-bit, full size', picture: path.join(pngSuite, 'basn0g16.png'),
    page: { sizeBy: 'full' }, cli: [] },
  { name: 'JPEG photo, full size', picture: photoJpeg, page: { sizeBy: 'full' }, cli: [] },
  { name: 'PNG photo cut off halfway, 256 colors', picture: cutPng, page: { color: '256', count: 60 },
    cli: ['--color', '256', '--columns', '60'] },
  { name: 'BMP photo (decoded by the browser), slider at 420', picture: photoBmp,
    page: { threshold: 420, count: 100 }, cli: ['--threshold', '420', '--columns', '100'] },
];

// --- A static server for the HTTP run ----------------------------------------------
const served = path.join(work, 'site');
fs.mkdirSync(served);
fs.copyFileSync(args.page, path.join(served, 'glyphwright.html'));
// Unbuffered (-u): its line saying the port comes at once, not when a buffer fills.
const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
                     { cwd: served, stdio: ['ignore', 'pipe', 'pipe'] });
const port = await new Promise((resolve, reject) => {
  let said = '';
  const listen = (chunk) => {
    said += chunk;
    const found = said.match(/port (\d+)/);
    if (found) resolve(Number(found[1]));
  };
  server.stdout.on('data', listen);
  server.stderr.on('data', listen);
  server.on('exit', () => reject(new Error(`the HTTP server ended: ${said}`)));
});

const origins = [
  { name: 'file', url: `file://${path.resolve(args.page)}` },
  { name: 'http', url: `http://127.0.0.1:${port}/glyphwright.html` },
];

// Running as root in CI needs --no-sandbox; the rest keeps chromium from
// reaching out on its own (updates, metrics, translation).
const quietChromium = ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
                       '--no-first-run', '--disable-features=Translate,OptimizationHints,MediaRouter',
                       '--disable-domain-reliability'];
const browser = await puppeteer.launch({
  executablePath: args.chromium,
  headless: true,
  args: [...quietChromium, '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
         `--use-file-for-fake-video-capture=${clip}`],
});
// A second browser refuses the camera.
const refusing = await puppeteer.launch({
  executablePath: args.chromium, headless: true,
  args: [...quietChromium, '--use-fake-device-for-media-stream', '--deny-permission-prompts'],
});

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}`);
}

try {
  for (const origin of origins) await runOrigin(origin);
  await cameraRefused(origins[0]);
} finally {
  await browser.close();
  await refusing.close();
  server.kill();
}

if (failures.length) {
  console.log(`\n${failures.length} failed:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('\nall passed');

// --- One origin ----------------------------------------------------------------------
async function runOrigin(origin) {
  console.log(`\n== the page from ${origin.name}: ${origin.url}`);
  const downloads = path.join(work, `downloads-${origin.name}`);
  fs.mkdirSync(downloads);
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  // Every request of the page and its worker, through the protocol.
  const requests = [];
  await session.send('Network.enable');
  session.on('Network.requestWillBeSent', ({ request }) => requests.push(request.url));
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await recordArtAndCamera(page);

  await page.goto(origin.url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  const sets = await page.$$eval('#symbols option', (options) => options.map((option) => option.value));
  check(sets.join() === 'all,cp1252,ascii,cp1252+blocks,blocks,ascii+blocks+braille,braille,box,geometric',
        `${origin.name}: the symbol sets come from the engine (${sets})`);

  // Damaged files first: a message for each, then the page goes on.
  for (const [index, file] of damagedFiles.entries()) {
    await choosePicture(page, file);
    await page.waitForSelector(`body[data-failures="${index + 1}"]`, { timeout: 30000 });
    const message = await page.$eval('#message', (element) => element.textContent);
    check(/damaged/.test(message), `${origin.name}: ${path.basename(file)} gives a message ("${message}")`);
  }

  let pictures = 0;
  for (const [index, testCase] of cases.entries()) {
    await choosePicture(page, testCase.picture);
    pictures += 1;
    await page.waitForFunction((loaded, failed) => Number(document.body.dataset.pictures || 0) === loaded ||
                                                   Number(document.body.dataset.failures) > failed,
                               { timeout: 60000 }, pictures, damagedFiles.length);
    const failed = await page.$eval('#message', (element) => element.textContent);
    if (failed) {
      check(false, `${origin.name}: ${testCase.name}: the picture loads (the page says "${failed}")`);
      break;
    }
    await setOptions(page, testCase.page);
    await settled(page);
    await compareCase(page, testCase, origin, downloads, damagedFiles.length);
  }
  // A damaged file after a picture: the message, and the picture held stays.
  const last = cases.at(-1);
  await choosePicture(page, damagedFiles[1]);
  await page.waitForSelector(`body[data-failures="${damagedFiles.length + 1}"]`, { timeout: 30000 });
  await compareCase(page, { ...last, name: `${last.name}, kept after a damaged file` }, origin, downloads,
                    damagedFiles.length + 1, /damaged/);
  await liveArt(page, origin.name);
  await animation(page, origin.name, downloads);
  await video(page, origin.name);
  await camera(page, origin.name, downloads);
  const elsewhere = requests.filter((url) => url !== origin.url && !/^(data|blob):/.test(url));
  check(elsewhere.length === 0, `${origin.name}: no request but the page itself ` +
                                `(${requests.length} recorded${elsewhere.length ? `; others: ${elsewhere}` : ''})`);
  check(pageErrors.length === 0, `${origin.name}: no script errors ${pageErrors.join('; ')}`);
  await page.close();
}

async function choosePicture(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=file]')]);
  await chooser.accept([file]);
}

// The user's way: the slider by the keyboard from where it is, boxes ticked
// by clicks, lists chosen, the count typed.
async function setOptions(page, wanted) {
  const settings = { threshold: 366, automatic: false, invert: false, sizeBy: 'columns', count: 100,
                     symbols: 'all', color: 'none', colorCells: 'fgbg', encoding: 'utf-8', newline: 'lf',
                     ...wanted };
  // The threshold's settings show in black and white; the color comes last.
  await page.select('#color', 'none');
  await setChecked(page, '#automatic', settings.automatic);
  if (!settings.automatic) {
    const now = Number(await page.$eval('#threshold', (slider) => slider.value));
    await page.focus('#threshold');
    const key = settings.threshold > now ? 'ArrowRight' : 'ArrowLeft';
    for (let i = 0; i < Math.abs(settings.threshold - now); i += 1) await page.keyboard.press(key);
    const shown = await page.$eval('#threshold-value', (output) => output.textContent);
    check(shown === String(settings.threshold), `the slider shows ${settings.threshold} (${shown})`);
  }
  await setChecked(page, '#invert', settings.invert);
  await page.select('#color', settings.color);
  await page.select('#color-cells', settings.colorCells);
  await page.select('#size-by', settings.sizeBy);
  if (settings.sizeBy !== 'full') {
    // Focused and its text selected, as a triple click does, then typed over.
    await page.focus('#size-count');
    await page.$eval('#size-count', (field) => field.select());
    await page.keyboard.type(String(settings.count));
    await page.keyboard.press('Tab');
  }
  for (const [id, value] of [['#symbols', settings.symbols], ['#encoding', settings.encoding],
                             ['#newline', settings.newline]]) {
    await page.select(id, value);
  }
}

// Waits until the art for the settings of the moment is shown, and in black
// and white until the preview follows the slider.
async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.idle === 'true', { timeout: 300000 });
  if (!await page.$eval('#black-white', (element) => element.hidden)) {
    await page.waitForFunction(() => document.querySelector('#preview').dataset.threshold ===
                                     document.querySelector('#threshold').value, { timeout: 30000 });
  }
}

async function setChecked(page, selector, checked) {
  if (await page.$eval(selector, (box) => box.checked) !== checked) await page.click(selector);
}

async function compareCase(page, testCase, origin, downloads, failures, message = /^$/) {
  const label = `${origin.name}: ${testCase.name}`;
  const error = await page.$eval('#message', (element) => element.textContent);
  if (!message.test(error) || await page.$eval('body', (body) => body.dataset.failures) !== String(failures)) {
    check(false, `${label}: converted (the page says "${error}")`);
    return;
  }
  const colored = (testCase.page.color || 'none') !== 'none';
  const stem = path.basename(testCase.picture).replace(/\.[^.]*$/, '');
  const expected = (format, extra = []) => {
    const out = path.join(work, `expected-${format}`);
    run(args.cli, ['convert', '--format', format, ...testCase.cli, ...extra, '--output', out, testCase.picture]);
    return fs.readFileSync(out);
  };
  // The view: the text itself without color; in color the HTML page's text.
  const shown = await page.$eval('#art', (element) => element.textContent);
  if (colored) {
    const html = expected('html').toString('utf8');
    const pre = html.slice(html.indexOf('<pre>') + 6, html.indexOf('</pre>'))
      .replace(/<[^>]*>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
      .replace(/&#39;/g, "'").replace(/&#13;/g, '\r').replace(/&#65533;/g, '\ufffd').replace(/&amp;/g, '&');
    check(shown === pre, `${label}: the text shown is the console program's`);
  } else {
    check(shown === expected('text', ['--color', 'none']).toString('utf8'),
          `${label}: the text shown is the console program's`);
  }
  for (const [button, format, extension, extra] of [['#download-txt', 'text', 'txt', testCase.text || []],
                                                    ['#download-html', 'html', 'html', []],
                                                    ['#download-png', 'png', 'png', []]]) {
    const file = path.join(downloads, `${stem}.${extension}`);
    fs.rmSync(file, { force: true });
    await page.click(button);
    const got = await waitForFile(file);
    const want = expected(format, [...(colored ? [] : ['--color', 'none']), ...extra]);
    check(got !== null && got.equals(want), `${label}: the .${extension} download is the console program's bytes`);
  }
}

async function waitForFile(file) {
  for (let i = 0; i < 300; i += 1) {
    if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`)) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return null;
}

// Before the page's own script: every art shown is recorded with its frame
// and time (window.artShown), and every camera stream the page is given is
// kept (window.cameraStreams), so that the test sees whether it was released.
async function recordArtAndCamera(page) {
  await page.evaluateOnNewDocument(() => {
    window.artShown = [];
    window.cameraStreams = [];
    const asked = navigator.mediaDevices?.getUserMedia?.bind(navigator.mediaDevices);
    if (asked) {
      navigator.mediaDevices.getUserMedia = async (constraints) => {
        const stream = await asked(constraints);
        window.cameraStreams.push(stream);
        return stream;
      };
    }
    document.addEventListener('DOMContentLoaded', () => {
      const art = document.querySelector('#art');
      new MutationObserver(() => window.artShown.push({ frame: art.dataset.frame, text: art.textContent,
                                                        at: performance.now() }))
        .observe(art, { childList: true, characterData: true, subtree: true });
    });
  });
}

function nativeText(picture, options) {
  const out = path.join(work, 'expected-live.txt');
  run(args.cli, ['convert', '--color', 'none', ...options, '--output', out, picture]);
  return fs.readFileSync(out, 'utf8');
}

// Black and white over the 4000 x 3000 photo: arrow keys on the slider
// change the art with no press, 50 fast moves make a few conversions, not
// 50, a click is answered meanwhile, and the last art is the console
// program's for the last threshold.
async function liveArt(page, origin) {
  const label = `${origin}: live art over a 4000 x 3000 photo`;
  const pictures = Number(await page.$eval('body', (body) => body.dataset.pictures));
  await choosePicture(page, bigJpeg);
  await page.waitForSelector(`body[data-pictures="${pictures + 1}"]`, { timeout: 60000 });
  await setOptions(page, { threshold: 300, symbols: 'all', count: 100 });
  await settled(page);
  const before = await page.$eval('#art', (element) => element.textContent);
  await page.focus('#threshold');
  for (let i = 0; i < 5; i += 1) await page.keyboard.press('ArrowRight');
  await settled(page);
  const moved = await page.$eval('#art', (element) => element.textContent);
  check(moved !== before && moved === nativeText(bigJpeg, ['--columns', '100', '--threshold', '305']),
        `${label}: five arrow keys change the art without a press, to the console program's at 305`);

  const conversions = Number(await page.$eval('body', (body) => body.dataset.conversions));
  // How long a click waits for the page: from the event's time to its
  // handler; and when the slider's last move came.
  await page.evaluate(() => {
    document.querySelector('#result-heading').addEventListener('click', (event) => {
      window.clickWaitMs = performance.now() - event.timeStamp;
    }, { once: true });
    document.querySelector('#threshold').addEventListener('input', () => { window.lastMoveAt = performance.now(); });
    window.artShown = [];
  });
  // The keys sent at once, as fast as a held key, then a click while the
  // art for them is made.
  const keys = Array.from({ length: 50 }, () => page.keyboard.press('ArrowRight'));
  await Promise.all([...keys, page.click('#result-heading')]);
  const clickMs = await page.evaluate(() => window.clickWaitMs);
  await settled(page);
  const made = Number(await page.$eval('body', (body) => body.dataset.conversions)) - conversions;
  // Only the newest move waits while one is made: after the last move, the
  // art in hand and the one for the last move are all that may come. How
  // many in all depends on how fast the moves come against the conversions
  // (2 or 3 on a quiet machine), but never one a move.
  const afterLast = await page.evaluate(() => window.artShown.filter((shown) => shown.at > window.lastMoveAt).length);
  check(made >= 1 && made <= 25 && afterLast <= 2,
        `${label}: 50 slider moves make ${made} conversions, ${afterLast} of them after the last move (at most 2)`);
  check(typeof clickMs === 'number' && clickMs < 100, `${label}: a click meanwhile is answered in ${clickMs?.toFixed(1)} ms`);
  const last = await page.$eval('#art', (element) => element.textContent);
  check(last === nativeText(bigJpeg, ['--columns', '100', '--threshold', '355']),
        `${label}: the art after the last move is the console program's at 355`);
}

// The animated GIF plays: each frame's art is the console program's still
// conversion of that frame, in order, at the frames' own timing.
async function animation(page, origin, downloads) {
  const label = `${origin}: animated GIF`;
  await setOptions(page, { symbols: 'all', sizeBy: 'full' });
  await settled(page);
  await page.evaluate(() => { window.artShown = []; });
  await choosePicture(page, animatedGif);
  await page.waitForFunction(() => new Set(window.artShown.map((shown) => shown.frame)).size >= 4 &&
                                   window.artShown.at(-1).frame === '0' && window.artShown.length > 4,
                             { timeout: 30000 });
  const shown = await page.evaluate(() => window.artShown.filter((entry) => entry.frame !== ''));
  const expected = gifFrames.map((frame) => nativeText(frame, ['--threshold', '366']));
  const wrong = shown.filter((entry) => entry.text !== expected[Number(entry.frame)]);
  check(wrong.length === 0, `${label}: each of ${shown.length} frames shown is the console program's still ` +
                            `(${wrong.length} differ: frames ${wrong.map((entry) => entry.frame)})`);
  const order = shown.slice(0, 4).map((entry) => entry.frame).join();
  check(order === '0,1,2,3', `${label}: the frames come in order (${order})`);
  // Frame 1 follows frame 0 after its delay, 250 ms (the timer's slack aside).
  const gap = shown[1].at - shown[0].at;
  check(gap > 200 && gap < 400, `${label}: frame 1 comes ${gap.toFixed(0)} ms after frame 0 (delay 250 ms)`);
  await page.click('#play');
  const paused = await page.evaluate(() => window.artShown.length);
  await new Promise((resolve) => setTimeout(resolve, 600));
  check(await page.evaluate(() => window.artShown.length) === paused, `${label}: pause stops it`);

  // The whole animation's downloads: the console program's bytes.
  for (const [button, format, name] of [['#download-cast', 'cast', 'animated.cast'],
                                        ['#download-animation', 'html', 'animated-animated.html']]) {
    const file = path.join(downloads, name);
    fs.rmSync(file, { force: true });
    await page.click(button);
    const got = await waitForFile(file);
    const out = path.join(work, `expected-animation.${format}`);
    run(args.cli, ['convert', '--format', format, '--color', 'none', '--threshold', '366', '--output', out, animatedGif]);
    check(got !== null && got.equals(fs.readFileSync(out)), `${label}: the ${format} download is the console program's bytes`);
  }
}

// A WebM video plays as art; paused, the position slider moved to its end
// shows the frame there.
async function video(page, origin) {
  const label = `${origin}: a WebM video`;
  await choosePicture(page, webmClip);
  await page.waitForFunction(() => Number(document.body.dataset.framesShown) >= 3, { timeout: 30000 })
    .catch(() => {});
  const shown = await page.$eval('body', (body) => Number(body.dataset.framesShown));
  const info = await page.$eval('#picture-info', (element) => element.textContent);
  check(shown >= 3 && /320 x 240 pixels, 0:03/.test(info), `${label}: plays as art (${shown} frames; "${info}")`);
  await page.click('#play');
  await page.focus('#position');
  await page.keyboard.press('End');
  await page.waitForFunction(() => Number(document.querySelector('#art').dataset.frame) > 2.5, { timeout: 10000 })
    .catch(() => {});
  const at = await page.$eval('#art', (element) => Number(element.dataset.frame));
  check(at > 2.5, `${label}: paused, the position slider at its end shows the frame there (${at} s)`);
}

// The camera through chromium's fake device: its art appears and follows the
// frames; "Stop camera" stops it and every track of the stream ends.
async function camera(page, origin, downloads) {
  const label = `${origin}: the camera`;
  await setOptions(page, { color: 'truecolor', symbols: 'cp1252+blocks', count: 80 });
  await page.evaluate(() => { window.artShown = []; });
  await page.click('#camera');
  await page.waitForFunction(() => new Set(window.artShown.map((shown) => shown.text)).size >= 5,
                             { timeout: 30000 }).catch(() => {});
  const different = await page.evaluate(() => new Set(window.artShown.map((shown) => shown.text)).size);
  check(different >= 5, `${label}: its art appears and follows the frames (${different} different)`);
  const lines = await page.$eval('#art', (element) => element.textContent.split('\n').filter(Boolean));
  check(lines.length > 0 && lines.every((line) => [...line].length === 80), `${label}: 80 columns of art`);
  await page.click('#camera');
  const released = await page.evaluate(() => window.cameraStreams.length > 0 && window.cameraStreams.every(
    (stream) => stream.getTracks().every((track) => track.readyState === 'ended')));
  check(released, `${label}: stopped, the camera is released`);
  await page.waitForFunction(() => document.body.dataset.idle === 'true', { timeout: 30000 });
  const stopped = await page.evaluate(() => window.artShown.length);
  await new Promise((resolve) => setTimeout(resolve, 300));
  check(await page.evaluate(() => window.artShown.length) === stopped, `${label}: stopped, its art stays still`);

  // Started again, then the page hidden behind another tab: released.
  await page.click('#camera');
  await page.waitForFunction(() => window.cameraStreams.length === 2, { timeout: 30000 });
  const other = await page.browser().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.body.dataset.camera === 'off', { timeout: 10000 }).catch(() => {});
  const hidden = await page.evaluate(() => document.body.dataset.camera === 'off' &&
    window.cameraStreams[1].getTracks().every((track) => track.readyState === 'ended'));
  check(hidden, `${label}: hidden behind another tab, the camera is released`);
  await other.close();
  await page.bringToFront();

  // Started again, then "Snapshot": the camera is released and the frame
  // shown stays as a still, its art the same, ready for the downloads.
  await page.click('#camera');
  await page.waitForFunction(() => window.cameraStreams.length === 3 &&
                                   window.artShown.filter((shown) => shown.frame !== '').length >= 2,
                             { timeout: 30000 });
  await page.evaluate(() => { window.artShown = []; });
  await page.waitForFunction(() => window.artShown.length >= 1, { timeout: 30000 });
  await page.click('#snapshot');
  await page.waitForFunction(() => document.body.dataset.idle === 'true', { timeout: 30000 });
  const [lastFrame, still] = await page.evaluate(() => [
    window.artShown.filter((shown) => shown.frame !== '').at(-1)?.text, document.querySelector('#art').textContent]);
  const snapshotReleased = await page.evaluate(() => window.cameraStreams[2].getTracks().every(
    (track) => track.readyState === 'ended'));
  check(snapshotReleased && lastFrame !== undefined && still === lastFrame,
        `${label}: a snapshot keeps the frame shown as a still and releases the camera`);
  const file = path.join(downloads, 'camera snapshot.txt');
  await page.click('#download-txt');
  const got = await waitForFile(file);
  check(got !== null && /\x1b\[[0-9;]*38;2;/.test(got.toString('utf8')), `${label}: the snapshot downloads as colored text`);
}

// A browser that refuses the camera: the page says so, with no script error
// and no request.
async function cameraRefused(origin) {
  const page = await refusing.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.goto(origin.url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  await page.click('#camera');
  await page.waitForSelector('body[data-failures="1"]', { timeout: 30000 });
  const message = await page.$eval('#message', (element) => element.textContent);
  check(/refused/.test(message), `${origin.name}: a refused camera gives the message ("${message}")`);
  check(pageErrors.length === 0, `${origin.name}: no script errors with the camera refused ${pageErrors.join('; ')}`);
  await page.close();
}
