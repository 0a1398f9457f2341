// The page's worker: it holds the engine (GlyphwrightEngine, the WebAssembly
// program put before this script) and the picture, so that decoding and
// converting a large picture never hold up the page. PNG and JPEG files are
// decoded by the engine, with the console program's decoders; other formats,
// and the frames of moving pictures and of the camera, by the browser. Each
// message is {id, type, ...}; each answer {id, ...} or {id, error}.
'use strict';

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG_SIGNATURE = [0xff, 0xd8];
// The console program's limits (imaging/pixel_buffer.h).
const MAX_SIDE = 32767;
const MAX_PIXELS = 2 ** 27;

const ready = GlyphwrightEngine().then((engine) => {
  engine.start();
  return engine;
});

async function decodedByEngine(file) {
  const start = new Uint8Array(await file.slice(0, PNG_SIGNATURE.length).arrayBuffer());
  return [PNG_SIGNATURE, JPEG_SIGNATURE].some((signature) => signature.every((byte, i) => start[i] === byte));
}

// The file's pixels as the browser decodes them, colour management off.
async function decodeInBrowser(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch (error) {
    throw new Error('This file is damaged or is not a picture the browser can read.');
  }
  const { width, height } = bitmap;
  if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) {
    bitmap.close();
    throw new Error(`The picture is ${width} x ${height} pixels: larger than Glyphwright converts ` +
                    `(32767 a side, 2^27 pixels in all).`);
  }
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return context.getImageData(0, 0, width, height);
}

const handlers = {
  async characterSets(engine) {
    return { sets: engine.characterSets() };
  },

  // The engine decodes as small as the preview box and the conversion options
  // allow; a conversion that asks for another scale decodes again.
  async load(engine, { file, boxWidth, boxHeight, options }) {
    const started = performance.now();
    if (await decodedByEngine(file)) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const address = engine.fileBuffer(bytes.length);  // memory may grow: HEAPU8 after it
      engine.HEAPU8.set(bytes, address);
      const taken = engine.takeFile(boxWidth, boxHeight, options);
      if (taken.error) throw new Error(taken.error);
      return { width: taken.width, height: taken.height, decodeMs: performance.now() - started };
    }
    const image = await decodeInBrowser(file);
    const decoded = performance.now();
    const address = engine.pictureBuffer(image.width, image.height);
    engine.HEAPU8.set(image.data, address);
    if (!engine.takePicture(image.width, image.height)) throw new Error('There is not enough memory for this picture.');
    return { width: image.width, height: image.height, decodeMs: decoded - started,
             takeMs: performance.now() - decoded };
  },

  // The art of the picture held, or of a frame come in (RGBA pixels), as the
  // page shows it: the text, or in color the markup of the HTML download's
  // <pre>; with `preview`, the black-and-white preview at the threshold the
  // art was made with. The bench reads decodeMs and convertMs.
  async render(engine, { options, frame, moving, fresh, preview, boxWidth, boxHeight }) {
    const started = performance.now();
    if (frame) {
      const address = engine.pictureBuffer(frame.width, frame.height);
      engine.HEAPU8.set(new Uint8Array(frame.pixels), address);
      if (!engine.takePicture(frame.width, frame.height)) throw new Error('There is not enough memory for this frame.');
    }
    let made;
    let decodeMs = null;
    const decoded = performance.now();
    if (moving) {
      made = engine.convertFrame(options, fresh);
    } else {
      const held = engine.decodeFor(options);
      if (held.error) throw new Error(held.error);
      if (held.decoded) decodeMs = performance.now() - decoded;
      made = engine.convert(options);
    }
    if (made.error) throw new Error(made.error);
    const converted = performance.now();
    const colored = options.color !== 'none';
    const formatted = engine.format({ format: colored ? 'html' : 'text', encoding: 'utf-8', newline: 'lf',
                                      invert: options.invert, title: '' });
    if (formatted.error) throw new Error(formatted.error);
    let display = new TextDecoder().decode(formatted.bytes);
    if (colored) display = display.slice(display.indexOf('<pre>') + '<pre>\n'.length, display.lastIndexOf('</pre>'));
    const answer = { width: made.width, height: made.height, threshold: made.threshold, display, colored,
                     decodeMs, convertMs: converted - decoded - (decodeMs ?? 0), transfer: [] };
    if (preview) {
      const size = engine.previewSize(boxWidth, boxHeight);
      if (size.error) throw new Error(size.error);
      const threshold = made.threshold >= 0 ? made.threshold : options.threshold;
      const pixels = engine.previewPixels(threshold, options.invert).slice();
      answer.preview = { width: size.width, height: size.height, pixels: pixels.buffer };
      answer.transfer.push(pixels.buffer);
    }
    answer.renderMs = performance.now() - started;
    return answer;
  },

  // An animation's downloads: begun with the options, each frame's RGBA
  // pixels and duration (seconds) in turn, then the bytes of a format
  // ("cast" or "html").
  async beginAnimation(engine, { options, title }) {
    const result = engine.beginAnimation(options, title);
    if (result.error) throw new Error(result.error);
    return {};
  },

  async animationFrame(engine, { width, height, pixels, duration }) {
    engine.HEAPU8.set(new Uint8Array(pixels), engine.pictureBuffer(width, height));
    const result = engine.addAnimationFrame(width, height, duration);
    if (result.error) throw new Error(result.error);
    return {};
  },

  async animationBytes(engine, { format, loops }) {
    const result = engine.animationBytes(format, loops);
    if (result.error) throw new Error(result.error);
    return { bytes: result.bytes.buffer, transfer: [result.bytes.buffer] };
  },

  async format(engine, { options }) {
    const started = performance.now();
    const result = engine.format(options);
    if (result.error) throw new Error(result.error);
    return { bytes: result.bytes.buffer, formatMs: performance.now() - started, transfer: [result.bytes.buffer] };
  },
};

async function answer({ id, type, ...request }) {
  try {
    const engine = await ready;
    const { transfer = [], ...result } = await handlers[type](engine, { id, ...request });
    postMessage({ id, ...result }, transfer);
  } catch (error) {
    postMessage({ id, error: error.message || String(error) });
  }
}

// One message at a time, in order: art asked for while a picture is still
// being decoded waits for it. The page asks for the next art only when the
// last is done, so nothing piles up here.
let queue = Promise.resolve();
onmessage = (event) => {
  queue = queue.then(() => answer(event.data));
};
