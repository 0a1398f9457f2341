// Pictures into text art by matching glyph shapes: the Glyphwright C library
// built as WebAssembly (with its built-in glyph table), for Node and browsers.
//
//   import { convert } from 'glyphwright';
//   const art = convert(imageData, { columns: 80 });
//   console.log(art.text);
//
// The engine is instantiated when the module is imported (top-level await),
// so every call here is synchronous.
import createEngine from './glyphwright_engine.js';

const engine = await createEngine();

const STATUS_NAMES = ['ok', 'null', 'argument', 'size', 'symbols', 'face', 'picture', 'file', 'state', 'cancelled',
                      'end', 'out_of_memory', 'internal'];
const COLOR_MODES = { none: 0, 16: 1, 256: 2, truecolor: 3 };
const COLOR_CELLS = { fg: 0, fgbg: 1 };
const FORMAT = { text: 0, ansi: 1, html: 2, png: 3 };
const ENCODINGS = { 'utf-8': 0, cp1252: 1 };
const NEWLINES = { lf: 0, crlf: 1 };
const CHARSETS = { all: 'all', printable: 'cp1252', ascii: 'ascii' };
const PIXELS_RGB = 0;
const PIXELS_RGBA = 1;
const THRESHOLD_AUTO = -1;
const utf8 = new TextDecoder();

/** A call the library refused or could not carry out; `status` names the cause. */
export class GlyphwrightError extends Error {
  constructor(message, status = 'argument') {
    super(message);
    this.name = 'GlyphwrightError';
    this.status = status;
  }
}

export const version = engine.UTF8ToString(engine._gw_version());

// --- Memory of the engine ------------------------------------------------------
// Views are made anew after every call: the engine's memory may have grown.
const heapU8 = () => engine.HEAPU8;
const heapU32 = () => engine.HEAPU32;
const heap32 = () => engine.HEAP32;

function allocate(size) {
  const address = engine._malloc(Math.max(size, 1));
  if (!address) throw new GlyphwrightError('no memory for the picture in the WebAssembly engine', 'out_of_memory');
  return address;
}

// Runs `use` with a C string of `text`, freed afterwards; null stays null.
function withString(text, use) {
  if (text === null || text === undefined) return use(0);
  const size = engine.lengthBytesUTF8(String(text)) + 1;
  const address = allocate(size);
  try {
    engine.stringToUTF8(String(text), address, size);
    return use(address);
  } finally {
    engine._free(address);
  }
}

// Room for the few values a call writes back (sizes, handles, a gw_bytes
// record), made once: every call is synchronous, so one area serves them all.
const outs = engine._malloc(16);
const out = (i) => outs + 4 * i;
const outValue = (i) => heap32()[outs / 4 + i];

// Throws a GlyphwrightError for a status other than 0, with the object's message.
function check(status, handle, messageOf) {
  if (status === 0) return;
  const message = handle ? engine.UTF8ToString(messageOf(handle)) : '';
  throw new GlyphwrightError(message || engine.UTF8ToString(engine._gw_status_message(status)),
                             STATUS_NAMES[status] ?? 'internal');
}

function make(newFunction) {
  check(newFunction(out(0)), 0);
  return outValue(0) >>> 0;
}

function choice(name, value, choices) {
  const key = String(value).toLowerCase();
  if (!Object.hasOwn(choices, key)) {
    throw new GlyphwrightError(`${name} must be one of ${Object.keys(choices).join(', ')}, not '${value}'`);
  }
  return choices[key];
}

// --- Glyph sets, kept by what they are made of --------------------------------
// Building one costs more than converting a small picture.
const glyphSets = new Map();

function glyphsFor({ symbols, chars, charset }) {
  const given = [symbols, chars, charset].filter((x) => x !== undefined && x !== null);
  if (given.length > 1) throw new GlyphwrightError('symbols, chars and charset exclude each other');
  if (charset !== undefined && charset !== null) symbols = choice('charset', charset, CHARSETS);
  const key = JSON.stringify([symbols ?? null, chars ?? null]);
  let glyphs = glyphSets.get(key);
  if (glyphs === undefined) {
    glyphs = make(engine._gw_glyphs_new);
    try {
      if (chars !== undefined && chars !== null) {
        withString(chars, (s) => check(engine._gw_glyphs_set_characters(glyphs, s), glyphs, engine._gw_glyphs_message));
      } else if (symbols !== undefined && symbols !== null) {
        withString(symbols, (s) => check(engine._gw_glyphs_set_symbols(glyphs, s), glyphs, engine._gw_glyphs_message));
      }
    } catch (error) {
      engine._gw_glyphs_free(glyphs);
      throw error;
    }
    glyphSets.set(key, glyphs);
  }
  return glyphs;
}

// Options too: conversions only read them.
const optionSets = new Map();

function optionsFor({ columns = 0, rows = 0, shrinkOnly = false, threshold, invert = false, color = 'none',
                      colorCells = 'fgbg' }) {
  const key = `${columns}|${rows}|${shrinkOnly}|${threshold}|${invert}|${color}|${colorCells}`;
  let options = optionSets.get(key);
  if (options !== undefined) return options;
  options = make(engine._gw_options_new);
  try {
    const message = engine._gw_options_message;
    check(engine._gw_options_set_size(options, Number(columns) | 0, Number(rows) | 0, shrinkOnly ? 1 : 0), options,
          message);
    if (threshold !== undefined && threshold !== null) {
      const value = threshold === 'auto' ? THRESHOLD_AUTO : Number(threshold);
      if (!Number.isInteger(value)) throw new GlyphwrightError(`threshold must be a whole number or 'auto', not '${threshold}'`);
      check(engine._gw_options_set_threshold(options, value), options, message);
    }
    check(engine._gw_options_set_invert(options, invert ? 1 : 0), options, message);
    check(engine._gw_options_set_color(options, choice('color', color, COLOR_MODES),
                                       choice('colorCells', colorCells, COLOR_CELLS)), options, message);
    optionSets.set(key, options);
    return options;
  } catch (error) {
    engine._gw_options_free(options);
    throw error;
  }
}

// --- Progress ---------------------------------------------------------------
const progressCallbacks = new Map();
let nextProgressId = 1;
engine.glyphwrightProgress = (id, done, total) => {
  const callback = progressCallbacks.get(id);
  return callback ? callback(done, total) === false : false;
};

// --- Art ------------------------------------------------------------------------
const artHandles = new FinalizationRegistry((handle) => engine._gw_art_free(handle));

/** The cells of a converted picture and their formats. */
export class Art {
  #handle;

  constructor(handle) {
    this.#handle = handle;
    artHandles.register(this, handle, this);
    check(engine._gw_art_size(handle, out(0), out(1)), handle, engine._gw_art_message);
    this.columns = outValue(0);
    this.rows = outValue(1);
  }

  // The picture's size as converted and the threshold used (-1 for two colors a cell).
  #details() {
    const handle = this.#live();
    check(engine._gw_art_details(handle, out(0), out(1), out(2)), handle, engine._gw_art_message);
    return { width: outValue(0), height: outValue(1), threshold: outValue(2) };
  }

  get width() { return this.#details().width; }
  get height() { return this.#details().height; }
  get threshold() { return this.#details().threshold; }

  get color() {
    const handle = this.#live();
    check(engine._gw_art_color_mode(handle, out(0)), handle, engine._gw_art_message);
    return Object.keys(COLOR_MODES).find((name) => COLOR_MODES[name] === outValue(0));
  }

  #live() {
    if (!this.#handle) throw new GlyphwrightError('this art was freed', 'state');
    return this.#handle;
  }

  // The art's bytes in a format (a copy, outside the engine's memory).
  #format(format, { encoding = 'utf-8', newline = 'lf', cellScale = 1, title = null } = {}) {
    const handle = this.#live();
    const record = out(0); // gw_bytes: data, size
    const status = withString(title, (t) => engine._gw_art_format(
      handle, format, choice('encoding', encoding, ENCODINGS), choice('newline', newline, NEWLINES),
      Number(cellScale) | 0, t, record));
    check(status, handle, engine._gw_art_message);
    const data = heapU32()[record / 4];
    const size = heapU32()[record / 4 + 1];
    const bytes = heapU8().slice(data, data + size);
    engine._gw_bytes_free(record);
    return bytes;
  }

  /** The characters, one line a row (LF). */
  get text() {
    return utf8.decode(this.#format(FORMAT.text));
  }

  /** The text as bytes: UTF-8 or code page 1252, LF or CR LF, with color escapes when `colors`. */
  encode({ encoding = 'utf-8', newline = 'lf', colors = false } = {}) {
    return this.#format(colors ? FORMAT.ansi : FORMAT.text, { encoding, newline });
  }

  /** The text with SGR color escapes (the plain text when the art has no colors). */
  ansi() {
    return utf8.decode(this.#format(FORMAT.ansi));
  }

  /** A page holding the text (colored spans when the art has colors). */
  html({ title = null } = {}) {
    return utf8.decode(this.#format(FORMAT.html, { title }));
  }

  /** The glyph masks of the cells as PNG bytes, each pixel cellScale x cellScale. */
  png({ cellScale = 1 } = {}) {
    return this.#format(FORMAT.png, { cellScale });
  }

  /** The cells, row by row: character (code point), foreground, background for each, in one Uint32Array. */
  get cells() {
    const handle = this.#live();
    const count = this.columns * this.rows;
    const address = allocate(12 * count);
    try {
      check(engine._gw_art_cells(handle, address, count), handle, engine._gw_art_message);
      return heapU32().slice(address / 4, address / 4 + 3 * count);
    } finally {
      engine._free(address);
    }
  }

  /** Frees the engine's memory for this art now, rather than when it is collected. */
  free() {
    if (!this.#handle) return;
    artHandles.unregister(this);
    engine._gw_art_free(this.#handle);
    this.#handle = 0;
  }
}

// --- Conversion ----------------------------------------------------------------
function isPixels(picture) {
  return picture && typeof picture === 'object' && 'width' in picture && 'height' in picture && 'data' in picture;
}

function bytesOf(data) {
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new GlyphwrightError('the pixels or the file must be an ArrayBuffer or a typed array');
}

// Converts with the picture's bytes in the engine's memory; `run(art)` converts.
function convertWith(options, run) {
  const glyphs = glyphsFor(options);
  const settings = optionsFor(options);
  const art = make(engine._gw_art_new);
  const progressId = options.progress ? nextProgressId++ : 0;
  try {
    if (progressId) {
      progressCallbacks.set(progressId, options.progress);
      check(engine._gw_js_set_progress(art, progressId), art, engine._gw_art_message);
    }
    run(art, glyphs, settings);
    engine._gw_js_set_progress(art, 0);
    return new Art(art);
  } catch (error) {
    engine._gw_art_free(art);
    throw error;
  } finally {
    progressCallbacks.delete(progressId);
  }
}

/**
 * Converts a picture into art.
 *
 * picture: ImageData or {width, height, data} (RGBA, or RGB when data holds 3
 * bytes a pixel; `stride`, bytes from row to row, may be given), or the bytes
 * of a PNG or JPEG file (Uint8Array, ArrayBuffer, Buffer).
 * options: columns, rows, shrinkOnly, threshold (0 to 733 or 'auto'), invert,
 * color ('none', '16', '256', 'truecolor'), colorCells ('fgbg', 'fg'), one
 * of symbols ('ascii+blocks'), chars and charset ('all', 'printable',
 * 'ascii'), progress ((done, total) => false stops the conversion).
 */
export function convert(picture, options = {}) {
  if (isPixels(picture)) {
    const { width, height } = picture;
    const data = bytesOf(picture.data);
    const pixelCount = width * height;
    const channels = picture.channels ?? (pixelCount > 0 && data.length === pixelCount * 3 ? 3 : 4);
    const stride = picture.stride ?? width * channels;
    return convertWith(options, (art, glyphs, settings) => {
      const address = allocate(data.length);
      try {
        heapU8().set(data, address);
        check(engine._gw_art_convert_pixels(art, glyphs, settings, address, data.length, width | 0, height | 0, stride,
                                            channels === 3 ? PIXELS_RGB : PIXELS_RGBA), art, engine._gw_art_message);
      } finally {
        engine._free(address);
      }
    });
  }
  if (picture instanceof ArrayBuffer || ArrayBuffer.isView(picture)) {
    const data = bytesOf(picture);
    return convertWith(options, (art, glyphs, settings) => {
      const loaded = make(engine._gw_picture_new);
      const address = allocate(data.length);
      try {
        heapU8().set(data, address);
        check(engine._gw_picture_load_memory(loaded, address, data.length), loaded, engine._gw_picture_message);
        check(engine._gw_art_convert_picture(art, glyphs, settings, loaded), art, engine._gw_art_message);
      } finally {
        engine._free(address);
        engine._gw_picture_free(loaded);
      }
    });
  }
  throw new GlyphwrightError('convert takes ImageData, {width, height, data} or the bytes of a PNG or JPEG file');
}
