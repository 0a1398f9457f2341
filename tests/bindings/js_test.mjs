// The JavaScript package glyphwright (the built package folder) against the
// console program: the same bytes for a table of cases, its errors and its
// progress callback, with Node's test runner.
//
//   GW_JS_PACKAGE=build/js/package GW_CLI=build/native/glyphwright-cli node --test tests/bindings/js_test.mjs
//
// The pictures are drawn by ImageMagick; their pixels come as the engine sees
// them from `glyphwright-cli pixels` (PPM) and as ImageMagick reads them
// (RGBA, for ImageData).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

const packageFolder = path.resolve(process.env.GW_JS_PACKAGE ?? 'build/js/package');
const cli = process.env.GW_CLI ?? 'glyphwright-cli';
const { convert, GlyphwrightError, version } = await import(pathToFileURL(path.join(packageFolder, 'index.js')));

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphwright-js-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function magick(...args) {
  execFileSync('convert', args, { stdio: ['ignore', 'pipe', 'inherit'] });
}
const shapes = path.join(work, 'shapes.png');
const alpha = path.join(work, 'alpha.png');
const photo = path.join(work, 'photo.jpg');
// Gradients and rings: light, dark and split cells.
const rings = ['-fill', 'none', '-stroke', 'black', '-strokewidth', '3', '-draw', 'circle 86,60 86,8',
               '-draw', 'circle 86,60 86,30', '-stroke', '#1428c8', '-draw', 'line 57,0 57,120'];
magick('-size', '173x121', 'gradient:#ff8000-#0040ff', ...rings, shapes);
magick('-size', '64x40', 'gradient:rgba(255,0,0,0)-rgba(0,0,255,1)', '-rotate', '90', alpha);
magick('-size', '640x480', 'gradient:#fff-#000', '-swirl', '270', '-quality', '90', photo);

// The pixels the console program decodes from a file, as RGB.
function pixelsOf(file) {
  const ppm = path.join(work, `${path.basename(file)}.ppm`);
  execFileSync(cli, ['pixels', file, ppm], { stdio: 'ignore' });
  const bytes = fs.readFileSync(ppm);
  const header = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  return { width: Number(header[1]), height: Number(header[2]), data: bytes.subarray(header[0].length) };
}

// ImageMagick's RGBA, as a browser's ImageData holds it (not premultiplied).
function rgbaOf(file) {
  const data = execFileSync('convert', [file, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 26 });
  const [width, height] = execFileSync('identify', ['-format', '%w %h', file]).toString().split(' ').map(Number);
  return { width, height, data: new Uint8ClampedArray(data.buffer, data.byteOffset, data.byteLength) };
}

// The picture's RGBA over white, rounded to nearest as the library composes
// it, as a PNG file: the PNG decoder takes a file's colours as they are, so
// the console program is given them so.
function onWhiteFile(file) {
  const { width, height, data } = rgbaOf(file);
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; i += 1) {
    const alpha = data[4 * i + 3];
    for (let c = 0; c < 3; c += 1) rgb[3 * i + c] = Math.floor((data[4 * i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
  }
  const out = path.join(work, `on-white-${path.basename(file)}`);
  execFileSync('convert', ['-size', `${width}x${height}`, '-depth', '8', 'rgb:-', out], { input: rgb });
  return out;
}

// The same pixels with 5 pixels more in each row, and `stride` saying so.
function strided({ width, height, data }) {
  const stride = (width + 5) * 3;
  const wider = new Uint8Array(stride * height);
  for (let y = 0; y < height; y += 1) wider.set(data.subarray(y * width * 3, (y + 1) * width * 3), y * stride);
  return { width, height, data: wider, stride, channels: 3 };
}

function cliBytes(file, args) {
  const out = path.join(work, `out-${path.basename(file)}`);
  execFileSync(cli, ['convert', ...args, '--output', out, file], { stdio: ['ignore', 'ignore', 'inherit'] });
  return new Uint8Array(fs.readFileSync(out));
}

const inputs = {
  pixels: (file) => pixelsOf(file),
  strided: (file) => strided(pixelsOf(file)),
  rgba: (file) => rgbaOf(file),
  bytes: (file) => new Uint8Array(fs.readFileSync(file)),
  arraybuffer: (file) => { const b = fs.readFileSync(file); return b.buffer.slice(b.byteOffset, b.byteOffset + b.length); },
};
const encoder = new TextEncoder();
const results = {
  text: (art) => encoder.encode(art.text),
  ansi: (art) => encoder.encode(art.ansi()),
  html: (art, file) => encoder.encode(art.html({ title: path.basename(file) })),
  png: (art) => art.png(),
  png3: (art) => art.png({ cellScale: 3 }),
  cp1252: (art) => art.encode({ encoding: 'cp1252', newline: 'crlf' }),
};

// name, file, input, options, console program's arguments, what of the art
const cases = [
  ['text', shapes, 'pixels', {}, [], 'text'],
  ['pixel rows with a longer stride', shapes, 'strided', { columns: 30 }, ['--columns', '30'], 'text'],
  ['png bytes', shapes, 'bytes', { rows: 6, threshold: 'auto' }, ['--rows', '6', '--threshold', 'auto'], 'text'],
  ['jpeg reduced', photo, 'bytes', { columns: 40 }, ['--columns', '40'], 'text'],
  ['jpeg ArrayBuffer box', photo, 'arraybuffer', { columns: 50, rows: 9 }, ['--size', '50x9'], 'text'],
  ['RGBA over white', alpha, 'rgba', { invert: true }, ['--invert'], 'text'],
  ['truecolor', shapes, 'pixels', { color: 'truecolor' }, ['--color', 'truecolor'], 'ansi'],
  ['256 fg', shapes, 'bytes', { color: '256', colorCells: 'fg' }, ['--color', '256', '--color-cells', 'fg'], 'ansi'],
  ['16', photo, 'bytes', { color: '16', columns: 33 }, ['--color', '16', '--columns', '33'], 'ansi'],
  ['html', shapes, 'pixels', { color: 'truecolor' }, ['--format', 'html', '--color', 'truecolor'], 'html'],
  ['png scaled', shapes, 'pixels', { columns: 12 }, ['--format', 'png', '--cell-scale', '3', '--columns', '12'], 'png3'],
  ['png colour', alpha, 'bytes', { color: '256' }, ['--format', 'png', '--color', '256'], 'png'],
  ['cp1252 crlf', shapes, 'pixels', {}, ['--encoding', 'cp1252', '--newline', 'crlf'], 'cp1252'],
  ['blocks and braille', shapes, 'pixels', { symbols: 'blocks+braille+ascii' }, ['--symbols', 'blocks+braille+ascii'], 'text'],
  ['chars', shapes, 'bytes', { chars: '@#=-. ' }, ['--chars', '@#=-. '], 'text'],
  ['charset ascii', photo, 'bytes', { charset: 'ascii', columns: 64 }, ['--charset', 'ascii', '--columns', '64'], 'text'],
];

describe('the same bytes as the console program', () => {
  for (const [name, file, input, options, args, what] of cases) {
    test(name, () => {
      const art = convert(inputs[input](file), options);
      const shown = input === 'rgba' ? onWhiteFile(file) : file;
      assert.deepEqual(results[what](art, file), cliBytes(shown, args));
      art.free();
    });
  }
});

test('the version is the library\'s', () => {
  assert.match(version, /^\d+\.\d+\.\d+$/);
  const packageJson = JSON.parse(fs.readFileSync(path.join(packageFolder, 'package.json'), 'utf8'));
  assert.equal(version, packageJson.version);
});

test('cells hold the text and the colours', () => {
  const pixels = pixelsOf(shapes);
  const plain = convert(pixels, { columns: 20 });
  const cells = plain.cells;
  assert.equal(cells.length, 3 * plain.columns * plain.rows);
  const lines = plain.text.split('\n').slice(0, -1);
  const fromCells = lines.map((_, row) => String.fromCodePoint(
    ...Array.from({ length: plain.columns }, (__, column) => cells[3 * (row * plain.columns + column)])));
  assert.deepEqual(fromCells, lines);
  assert.ok(cells.filter((_, i) => i % 3 !== 0).every((colour) => colour === 0xFF000000));

  const colour = convert(pixels, { columns: 20, color: 'truecolor' });
  assert.equal(colour.color, 'truecolor');
  assert.equal(colour.threshold, -1);
  assert.ok(colour.cells.every((value, i) => i % 3 === 0 || value <= 0xFFFFFF));
});

test('progress counts up to its total and can cancel', () => {
  const told = [];
  convert(pixelsOf(shapes), { progress: (done, total) => { told.push([done, total]); } });
  assert.ok(told.length > 0);
  assert.equal(told.at(-1)[0], told.at(-1)[1]);
  assert.deepEqual(told.map(([done]) => done), told.map(([done]) => done).sort((a, b) => a - b));
  assert.throws(() => convert(pixelsOf(shapes), { progress: () => false }),
                (error) => error instanceof GlyphwrightError && error.status === 'cancelled');
});

// What is given, and the status and words the error must carry.
const errors = [
  ['zero width', () => ({ width: 0, height: 5, data: new Uint8Array(0) }), {}, 'size'],
  ['stride shorter than a row', () => ({ width: 10, height: 2, data: new Uint8Array(60), stride: 20, channels: 3 }), {},
   'size'],
  ['too few bytes', () => ({ width: 10, height: 10, data: new Uint8Array(40) }), {}, 'size'],
  ['damaged file', () => new Uint8Array(fs.readFileSync(shapes)).subarray(0, 60), {}, 'picture'],
  ['not a picture', () => encoder.encode('no picture here'), {}, 'picture'],
  ['unknown class', () => pixelsOf(shapes), { symbols: 'ascii+nonsense' }, 'symbols', 'nonsense'],
  ['threshold too high', () => pixelsOf(shapes), { threshold: 734 }, 'argument', '734'],
  ['too many rows', () => pixelsOf(shapes), { rows: 40000 }, 'argument', '40000'],
  ['unknown colour', () => pixelsOf(shapes), { color: 'rainbow' }, 'argument', 'rainbow'],
  ['symbols and chars', () => pixelsOf(shapes), { symbols: 'ascii', chars: 'ab' }, 'argument', 'exclude'],
];

describe('errors carry the library\'s status and message', () => {
  for (const [name, picture, options, status, words = ''] of errors) {
    test(name, () => {
      assert.throws(() => convert(picture(), options), (error) => {
        assert.ok(error instanceof GlyphwrightError, `${error}`);
        assert.equal(error.status, status);
        assert.ok(error.message.includes(words) && error.message.trim(), error.message);
        return true;
      });
    });
  }
  test('what is no picture', () => {
    assert.throws(() => convert(42), GlyphwrightError);
  });
});

test('the documented example runs as written', () => {
  const page = fs.readFileSync(new URL('../../docs/library.md', import.meta.url), 'utf8');
  const start = page.indexOf('```js\n') + 6;
  const folder = fs.mkdtempSync(path.join(work, 'example-'));
  fs.mkdirSync(path.join(folder, 'node_modules'));
  fs.symlinkSync(packageFolder, path.join(folder, 'node_modules', 'glyphwright'));
  fs.writeFileSync(path.join(folder, 'example.mjs'), page.slice(start, page.indexOf('```', start)));
  fs.copyFileSync(photo, path.join(folder, 'photo.jpg'));
  const shown = execFileSync(process.execPath, ['example.mjs'], { cwd: folder });
  const file = path.join(folder, 'photo.jpg');
  assert.deepEqual(new Uint8Array(shown), cliBytes(file, ['--columns', '60']));
  assert.deepEqual(new Uint8Array(fs.readFileSync(path.join(folder, 'photo.png'))),
                   cliBytes(file, ['--columns', '60', '--format', 'png']));
});
