// The page: picture in, preview, options, "Create", copy and downloads. The
// engine runs in a worker made from the script text the page holds, so the
// page works from a file or any static host with no request at all.
'use strict';

const $ = (id) => document.getElementById(id);
const ui = {
  drop: $('drop'), file: $('file'), message: $('message'), pictureInfo: $('picture-info'), preview: $('preview'),
  threshold: $('threshold'), thresholdValue: $('threshold-value'), automatic: $('automatic'), invert: $('invert'),
  sizeBy: $('size-by'), sizeCount: $('size-count'), symbols: $('symbols'), color: $('color'),
  colorCells: $('color-cells'), create: $('create'), progress: $('progress'), copy: $('copy'),
  downloadTxt: $('download-txt'), downloadHtml: $('download-html'), downloadPng: $('download-png'),
  encoding: $('encoding'), newline: $('newline'), resultInfo: $('result-info'), art: $('art'),
};

// --- The worker ------------------------------------------------------------
const worker = new Worker(URL.createObjectURL(new Blob([$('worker-source').textContent],
                                                       { type: 'text/javascript' })));
const pending = new Map();
let nextId = 1;

function ask(type, request = {}, onProgress = null) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, type, ...request });
  });
}

worker.onmessage = ({ data }) => {
  const waiting = pending.get(data.id);
  if (!waiting) return;
  if ('progress' in data) {
    if (waiting.onProgress) waiting.onProgress(data.progress);
    return;
  }
  pending.delete(data.id);
  if (data.error) waiting.reject(new Error(data.error));
  else waiting.resolve(data);
};

// What the last steps took, for the benchmark (milliseconds).
window.glyphwrightTimes = {};
// Each step done is counted on the body (data-pictures, data-conversions,
// data-failures), so whoever drives the page knows when it is done.
function count(what) { document.body.dataset[what] = Number(document.body.dataset[what] || 0) + 1; }

// --- State -------------------------------------------------------------------
const state = { picture: null, name: '', art: null, busy: false, previewWanted: false, previewRunning: false };

function showMessage(text) { ui.message.textContent = text; }

function setBusy(busy) {
  state.busy = busy;
  ui.create.disabled = busy || !state.picture;
  for (const button of [ui.copy, ui.downloadTxt, ui.downloadHtml, ui.downloadPng]) {
    button.disabled = busy || !state.art;
  }
}

function conversionOptions() {
  const by = ui.sizeBy.value;
  const count = Math.min(32767, Math.max(1, Math.round(Number(ui.sizeCount.value) || 1)));
  return {
    threshold: Number(ui.threshold.value), automatic: ui.automatic.checked, invert: ui.invert.checked,
    columns: by === 'columns' ? count : 0, rows: by === 'rows' ? count : 0,
    symbols: ui.symbols.value, color: ui.color.value, colorCells: ui.colorCells.value,
  };
}

// --- Picture in ------------------------------------------------------------
async function loadPicture(file, name) {
  if (state.busy) return;
  showMessage('');
  setBusy(true);
  ui.pictureInfo.textContent = `Reading ${name}…`;
  try {
    const loaded = await ask('load', { file, ...previewBox(), options: conversionOptions() });
    state.picture = loaded;
    state.name = name;
    state.art = null;
    ui.pictureInfo.textContent = `${name}: ${loaded.width} x ${loaded.height} pixels`;
    ui.preview.setAttribute('aria-label', `Black-and-white preview of ${name}`);
    setBusy(false);
    if (ui.automatic.checked) await updateAutomaticThreshold();
    requestPreview();
    count('pictures');
  } catch (error) {
    setBusy(false);
    ui.pictureInfo.textContent = state.picture ? `${state.name}: ${state.picture.width} x ${state.picture.height} pixels`
                                               : '';
    showMessage(`${name}: ${error.message}`);
    count('failures');
  }
}

ui.file.addEventListener('change', () => {
  const file = ui.file.files[0];
  if (file) loadPicture(file, file.name);
  ui.file.value = '';
});

ui.drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  ui.drop.classList.add('over');
});
ui.drop.addEventListener('dragleave', () => ui.drop.classList.remove('over'));
ui.drop.addEventListener('drop', (event) => {
  event.preventDefault();
  ui.drop.classList.remove('over');
  const file = event.dataTransfer.files[0];
  if (file) loadPicture(file, file.name);
});
ui.drop.addEventListener('keydown', (event) => {
  if (event.target === ui.drop && (event.key === 'Enter' || event.key === ' ')) {
    event.preventDefault();
    ui.file.click();
  }
});
document.addEventListener('paste', (event) => {
  const item = [...event.clipboardData.items].find((entry) => entry.kind === 'file');
  if (!item) return;
  event.preventDefault();
  const file = item.getAsFile();
  loadPicture(file, file.name && file.name !== 'image.png' ? file.name : 'pasted picture');
});

// --- Preview -----------------------------------------------------------------
// The box the preview is fitted into, in the screen's pixels.
function previewBox() {
  const box = ui.preview.parentElement.clientWidth || 640;
  const scale = window.devicePixelRatio || 1;
  return { boxWidth: Math.round(Math.min(box, 960) * scale), boxHeight: Math.round(720 * scale) };
}

// The slider may move faster than the preview is drawn: the latest value is
// drawn once the one in hand is done.
function requestPreview() {
  ui.thresholdValue.textContent = ui.threshold.value;
  if (!state.picture) return;
  state.previewWanted = true;
  if (!state.previewRunning) drawPreview();
}

async function drawPreview() {
  state.previewRunning = true;
  while (state.previewWanted) {
    state.previewWanted = false;
    try {
      const shown = await ask('preview', {
        ...previewBox(), threshold: Number(ui.threshold.value), invert: ui.invert.checked,
      });
      ui.preview.width = shown.width;
      ui.preview.height = shown.height;
      ui.preview.hidden = false;
      ui.preview.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(shown.pixels), shown.width, shown.height), 0, 0);
      ui.preview.dataset.threshold = ui.threshold.value;
    } catch (error) {
      showMessage(error.message);
    }
  }
  state.previewRunning = false;
}

async function updateAutomaticThreshold() {
  ui.threshold.disabled = ui.automatic.checked;
  if (!ui.automatic.checked || !state.picture) return;
  try {
    const { threshold } = await ask('automaticThreshold', { options: conversionOptions() });
    ui.threshold.value = threshold;
  } catch (error) {
    showMessage(error.message);
  }
}

ui.threshold.addEventListener('input', requestPreview);
ui.invert.addEventListener('change', async () => {
  await updateAutomaticThreshold();
  requestPreview();
});
ui.automatic.addEventListener('change', async () => {
  await updateAutomaticThreshold();
  requestPreview();
});
for (const control of [ui.sizeBy, ui.sizeCount]) {
  control.addEventListener('change', async () => {
    ui.sizeCount.disabled = ui.sizeBy.value === 'full';
    await updateAutomaticThreshold();
    requestPreview();
  });
}

// --- Create ------------------------------------------------------------------
function formatOptions(format) {
  return { format, encoding: ui.encoding.value, newline: ui.newline.value, invert: state.art.invert,
           title: state.art.title };
}

async function create() {
  if (!state.picture || state.busy) return;
  showMessage('');
  setBusy(true);
  ui.progress.hidden = false;
  ui.progress.value = 0;
  ui.resultInfo.textContent = 'Converting…';
  const options = conversionOptions();
  try {
    const made = await ask('convert', { options }, (percent) => { ui.progress.value = percent; });
    // The decoding of the pixels converted: the picture's own when it was
    // loaded at the size the conversion needs.
    window.glyphwrightTimes.decodeMs = made.decodeMs ?? state.picture.decodeMs;
    window.glyphwrightTimes.convertMs = made.convertMs;
    state.art = { ...made, invert: options.invert, color: options.color !== 'none', title: state.name };
    // In color the view shows the HTML download's colored cells; else the text itself.
    const shown = await ask('format', { options: { ...formatOptions(state.art.color ? 'html' : 'text'),
                                                   encoding: 'utf-8', newline: 'lf' } });
    window.glyphwrightTimes.formatMs = shown.formatMs;
    showArt(new TextDecoder().decode(shown.bytes), state.art.color);
    const how = made.threshold < 0 ? 'two colors a cell' : `threshold ${made.threshold}`;
    ui.resultInfo.textContent = `${made.width} x ${made.height} pixels, ${how}, ` +
                                `${Math.round(made.convertMs)} ms`;
    if (options.automatic) ui.threshold.value = made.threshold;
  } catch (error) {
    state.art = null;
    ui.resultInfo.textContent = '';
    showMessage(error.message);
  } finally {
    ui.progress.hidden = true;
    setBusy(false);
    count('conversions');
  }
}

function showArt(text, colored) {
  ui.art.parentElement.classList.toggle('inverted', state.art.invert);
  if (!colored) {
    ui.art.textContent = text;
    return;
  }
  // The page's own <pre>: its spans carry the colors.
  const page = new DOMParser().parseFromString(text, 'text/html');
  ui.art.replaceChildren(...[...page.querySelector('pre').childNodes].map((node) => document.importNode(node, true)));
}

ui.create.addEventListener('click', create);

// --- Copy and downloads ----------------------------------------------------------
ui.copy.addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(ui.art.textContent);
    ui.resultInfo.textContent = 'Copied to the clipboard.';
  } catch (error) {
    // Without clipboard access: the text is selected for Ctrl+C.
    const range = document.createRange();
    range.selectNodeContents(ui.art);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    ui.resultInfo.textContent = 'The text is selected: press Ctrl+C to copy it.';
  }
});

const MEDIA_TYPES = { txt: 'text/plain', html: 'text/html', png: 'image/png' };

async function download(extension) {
  if (!state.art) return;
  const format = { txt: 'text', html: 'html', png: 'png' }[extension];
  try {
    const { bytes } = await ask('format', { options: formatOptions(format) });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: MEDIA_TYPES[extension] }));
    link.download = `${state.art.title.replace(/\.[^.]*$/, '') || 'art'}.${extension}`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  } catch (error) {
    showMessage(error.message);
  }
}

ui.downloadTxt.addEventListener('click', () => download('txt'));
ui.downloadHtml.addEventListener('click', () => download('html'));
ui.downloadPng.addEventListener('click', () => download('png'));

// --- Start -------------------------------------------------------------------------
ask('characterSets').then(({ sets }) => {
  for (const set of sets) ui.symbols.append(new Option(`${set.name}: ${set.description}`, set.name));
  document.body.dataset.ready = 'true';
}).catch((error) => showMessage(`The engine did not start: ${error.message}`));
