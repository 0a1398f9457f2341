// The page: a picture, a moving picture or the camera in; art that follows
// every setting as it changes; copy and downloads. The engine runs in a
// worker made from the script text the page holds, so the page works from a
// file or any static host with no request at all.
'use strict';

const $ = (id) => document.getElementById(id);
const ui = {
  drop: $('drop'), file: $('file'), camera: $('camera'), snapshot: $('snapshot'), message: $('message'),
  pictureInfo: $('picture-info'), transport: $('transport'), play: $('play'), loop: $('loop'),
  position: $('position'), positionValue: $('position-value'), framesInfo: $('frames-info'), video: $('video'),
  preview: $('preview'), color: $('color'), colorCells: $('color-cells'), thresholdNote: $('threshold-note'),
  blackWhite: $('black-white'), threshold: $('threshold'), thresholdValue: $('threshold-value'),
  automatic: $('automatic'), invert: $('invert'), sizeBy: $('size-by'), sizeCount: $('size-count'),
  symbols: $('symbols'), copy: $('copy'), downloadTxt: $('download-txt'), downloadHtml: $('download-html'),
  downloadPng: $('download-png'), downloadCast: $('download-cast'), downloadAnimation: $('download-animation'),
  encoding: $('encoding'), newline: $('newline'), resultInfo: $('result-info'),
  art: $('art'),
};

// --- The worker ------------------------------------------------------------
const worker = new Worker(URL.createObjectURL(new Blob([$('worker-source').textContent],
                                                       { type: 'text/javascript' })));
const pending = new Map();
let nextId = 1;

function ask(type, request = {}, transfer = []) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, type, ...request }, transfer);
  });
}

worker.onmessage = ({ data }) => {
  const waiting = pending.get(data.id);
  if (!waiting) return;
  pending.delete(data.id);
  if (data.error) waiting.reject(new Error(data.error));
  else waiting.resolve(data);
};

// What the last steps took, for the benchmark (milliseconds).
window.glyphwrightTimes = {};
// Each step done is counted on the body (data-pictures, data-conversions,
// data-failures, data-frames-offered, data-frames-shown), and data-idle is
// "true" when no art is being made, so whoever drives the page knows when
// it is done.
function count(what, by = 1) { document.body.dataset[what] = Number(document.body.dataset[what] || 0) + by; }

// --- State -------------------------------------------------------------------
// `kind`: what the art comes from: null, 'still', 'animation', 'video' or
// 'camera'. `source` counts the pictures chosen, so that art made for an
// earlier one is not shown. `player`: the moving picture's, while it is open.
const state = { kind: null, source: 0, name: '', player: null, art: null, symbolsChosen: false };

function showMessage(text) { ui.message.textContent = text; }

function updateButtons() {
  for (const button of [ui.copy, ui.downloadTxt, ui.downloadHtml, ui.downloadPng]) button.disabled = !state.art;
  ui.snapshot.disabled = !(state.player && state.art);
  for (const button of [ui.downloadCast, ui.downloadAnimation]) button.hidden = !state.player?.record;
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

// Two colors a cell use no threshold: its settings and the preview show
// when the art is made in black and white, or with its characters colored.
function thresholdMatters() { return ui.color.value === 'none' || ui.colorCells.value === 'fg'; }

// --- Art that follows the settings -----------------------------------------
// One piece of art is made at a time. What is asked for meanwhile waits in
// one place, the newest replacing the one before (a frame so replaced is
// dropped), and is made with the settings of the moment it starts.
const renderer = { running: false, wanted: null, framesKey: '' };

function requestArt(wanted = {}) {
  if (!state.kind) return;
  if (renderer.wanted) dropped(renderer.wanted);
  renderer.wanted = { source: state.source, asked: performance.now(), ...wanted };
  document.body.dataset.idle = 'false';
  if (!renderer.running) makeArt();
}

// The next art is asked for before the last is drawn, so that the worker
// converts while the page draws.
function makeArt() {
  const wanted = renderer.wanted;
  renderer.wanted = null;
  if (!wanted) {
    renderer.running = false;
    document.body.dataset.idle = 'true';
    return;
  }
  if (wanted.source !== state.source) {
    makeArt();
    return;
  }
  renderer.running = true;
  const options = conversionOptions();
  // A moving picture's conversion starts again with new settings or a new
  // picture, and for a frame shown again (paused) with its own threshold.
  const key = `${wanted.source} ${JSON.stringify(options)}`;
  const moving = state.kind !== 'still';
  const fresh = !wanted.frame || key !== renderer.framesKey;
  if (moving) renderer.framesKey = key;
  const request = { options, moving, fresh, preview: thresholdMatters(), ...previewBox() };
  const transfer = [];
  if (wanted.frame) {
    const { width, height, data } = wanted.frame.image;
    request.frame = { width, height, pixels: data.buffer };
    transfer.push(data.buffer);
  }
  ask('render', request, transfer).then((made) => {
    makeArt();
    if (wanted.source === state.source) showArt(made, options, wanted);
  }, (error) => {
    makeArt();
    if (wanted.source !== state.source) return;
    showMessage(error.message);
    count('failures');
  });
}

function showArt(made, options, wanted) {
  const started = performance.now();
  if (made.colored) ui.art.innerHTML = made.display;  // the markup of our own HTML writer
  else ui.art.textContent = made.display;
  ui.art.dataset.frame = wanted.frame ? wanted.frame.index : '';
  ui.art.parentElement.classList.toggle('inverted', options.invert);
  if (made.preview) {
    const { width, height, pixels } = made.preview;
    ui.preview.width = width;
    ui.preview.height = height;
    ui.preview.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    ui.preview.dataset.threshold = made.threshold >= 0 ? made.threshold : options.threshold;
  }
  ui.preview.hidden = !made.preview;
  if (options.automatic && made.threshold >= 0) {
    ui.threshold.value = made.threshold;
    ui.thresholdValue.textContent = made.threshold;
  }
  state.art = { invert: options.invert, title: state.name };
  updateButtons();
  const times = window.glyphwrightTimes;
  times.convertMs = made.convertMs;
  if (made.decodeMs !== null) times.decodeMs = made.decodeMs;
  times.renderMs = made.renderMs;
  times.askedToShownMs = performance.now() - wanted.asked;
  times.showMs = performance.now() - started;
  if (wanted.frame) times.grabMs = wanted.frame.grabMs;
  count('conversions');
  if (wanted.frame && state.player) {
    state.player.shown += 1;
    showFrameCounts();
    if (state.player.shown === 1) {
      ui.resultInfo.textContent = `${made.width} x ${made.height} pixels, the art of each frame as it comes`;
    }
  } else {
    const how = made.threshold < 0 ? 'two colors a cell' : `threshold ${made.threshold}`;
    ui.resultInfo.textContent = `${made.width} x ${made.height} pixels, ${how}, ${Math.round(made.convertMs)} ms`;
  }
}

// --- Settings ----------------------------------------------------------------
function settingsChanged() {
  ui.thresholdValue.textContent = ui.threshold.value;
  ui.threshold.disabled = ui.automatic.checked;
  ui.sizeCount.disabled = ui.sizeBy.value === 'full';
  ui.blackWhite.hidden = !thresholdMatters();
  ui.thresholdNote.hidden = thresholdMatters();
  // A moving picture that plays takes the settings with its next frame; one
  // paused shows its frame again, once it has one.
  if (state.player && (state.player.playing || !state.art)) return;
  requestArt();
}

// The symbols follow the color as a terminal's do (cli/terminal_defaults.h)
// until the user chooses some.
function followColor() {
  if (state.symbolsChosen) return;
  ui.symbols.value = ui.color.value !== 'none' && ui.colorCells.value === 'fgbg' ? 'cp1252+blocks' : 'cp1252';
}

ui.threshold.addEventListener('input', settingsChanged);
for (const control of [ui.automatic, ui.invert, ui.sizeBy]) control.addEventListener('change', settingsChanged);
ui.sizeCount.addEventListener('input', () => {
  if (ui.sizeCount.validity.valid && ui.sizeCount.value !== '') settingsChanged();
});
ui.sizeCount.addEventListener('change', settingsChanged);
for (const control of [ui.color, ui.colorCells]) {
  control.addEventListener('change', () => {
    followColor();
    settingsChanged();
  });
}
ui.symbols.addEventListener('change', () => {
  state.symbolsChosen = true;
  settingsChanged();
});

// The box the preview is fitted into, in the screen's pixels.
function previewBox() {
  const box = ui.preview.parentElement.clientWidth || 640;
  const scale = window.devicePixelRatio || 1;
  return { boxWidth: Math.round(Math.min(box, 960) * scale), boxHeight: Math.round(720 * scale) };
}

// --- Pictures in ---------------------------------------------------------------
// A new source in place of the one before: the moving picture stops, the
// camera is released.
function newSource(kind, name) {
  stopPlayer();
  state.source += 1;
  state.kind = kind;
  state.name = name;
  state.art = null;
  renderer.wanted = null;
  updateButtons();
  showMessage('');
  return state.source;
}

async function openFile(file, name) {
  const before = { kind: state.kind, name: state.name, art: state.art, info: ui.pictureInfo.textContent };
  if (/^video\//.test(file.type) || /\.(mp4|m4v|webm|mkv|ogv|mov)$/i.test(name)) {
    openVideo(file, name);
    return;
  }
  const animation = await animatedImage(file);
  if (animation) {
    openAnimation(animation, name);
    return;
  }
  const source = newSource(null, name);
  ui.pictureInfo.textContent = `Reading ${name}…`;
  try {
    const loaded = await ask('load', { file, ...previewBox(), options: conversionOptions() });
    if (source !== state.source) return;
    state.kind = 'still';
    ui.pictureInfo.textContent = `${name}: ${loaded.width} x ${loaded.height} pixels`;
    ui.preview.setAttribute('aria-label', `Black-and-white preview of ${name}`);
    window.glyphwrightTimes.decodeMs = loaded.decodeMs;
    count('pictures');
    requestArt();
  } catch (error) {
    if (source !== state.source) return;
    // The picture held before stays, as a still, with its art.
    if (before.kind) Object.assign(state, { kind: 'still', name: before.name, art: before.art });
    ui.pictureInfo.textContent = before.kind ? before.info : '';
    updateButtons();
    showMessage(`${name}: ${error.message}`);
    count('failures');
  }
}

ui.file.addEventListener('change', () => {
  const file = ui.file.files[0];
  if (file) openFile(file, file.name);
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
  if (file) openFile(file, file.name);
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
  openFile(file, file.name && file.name !== 'image.png' ? file.name : 'pasted picture');
});

// --- Moving pictures -------------------------------------------------------------
// A frame's pixels as the browser draws them, RGBA.
const grabber = document.createElement('canvas');
const grabbing = grabber.getContext('2d', { willReadFrequently: true });

function grab(image, width, height) {
  if (grabber.width !== width || grabber.height !== height) {
    grabber.width = width;
    grabber.height = height;
  } else {
    grabbing.clearRect(0, 0, width, height);
  }
  grabbing.drawImage(image, 0, 0, width, height);
  return grabbing.getImageData(0, 0, width, height);
}

// A frame offered to be converted; one that waited too long is dropped.
function offerFrame(player, source, width, height, index) {
  const started = performance.now();
  const image = grab(source, width, height);
  player.offered += 1;
  requestArt({ frame: { image, index, grabMs: performance.now() - started } });
}

// A frame replaced while it waited: the counts say it was dropped.
function dropped(wanted) {
  if (wanted.frame && state.player && wanted.source === state.source) showFrameCounts();
}

function showFrameCounts() {
  const { offered, shown } = state.player;
  document.body.dataset.framesOffered = offered;
  document.body.dataset.framesShown = shown;
  ui.framesInfo.textContent = `${shown} frames shown of ${offered} (${offered - shown} dropped)`;
}

// Play and pause; the position and loop for a file, not for the camera.
function openTransport(player, { position, max, seekable = true }) {
  ui.transport.hidden = false;
  for (const element of [ui.position, ui.position.labels[0], ui.loop.parentElement]) element.hidden = !seekable;
  ui.play.textContent = 'Pause';
  ui.position.max = max;
  ui.position.step = position;
  ui.position.value = 0;
  ui.framesInfo.textContent = '';
  delete document.body.dataset.framesOffered;
  delete document.body.dataset.framesShown;
  state.player = player;
  updateButtons();
}

function stopPlayer() {
  const player = state.player;
  if (!player) return;
  state.player = null;
  player.playing = false;
  player.close();
  ui.transport.hidden = true;
  ui.camera.setAttribute('aria-pressed', 'false');
  ui.camera.textContent = 'Camera';
  updateButtons();
}

ui.play.addEventListener('click', () => {
  const player = state.player;
  if (!player) return;
  if (player.playing) player.pause();
  else player.play();
  ui.play.textContent = player.playing ? 'Pause' : 'Play';
});
ui.position.addEventListener('input', () => state.player?.seek(Number(ui.position.value)));
ui.loop.addEventListener('change', () => state.player?.setLoop(ui.loop.checked));

// The snapshot: the frame held becomes a still, for the downloads.
ui.snapshot.addEventListener('click', () => {
  if (!state.player) return;
  const { name } = state;
  stopPlayer();
  state.kind = 'still';
  state.name = `${name.replace(/\.[^.]*$/, '')} snapshot`;
  ui.pictureInfo.textContent = `A snapshot of ${name}`;
  requestArt();
});

// An animated GIF, WebP or PNG, by the browser's image decoder; nothing
// for a still or where the browser lacks one.
async function animatedImage(file) {
  if (typeof ImageDecoder === 'undefined' || !/^image\//.test(file.type)) return null;
  try {
    if (!(await ImageDecoder.isTypeSupported(file.type))) return null;
    const decoder = new ImageDecoder({ data: await file.arrayBuffer(), type: file.type });
    await decoder.tracks.ready;
    await decoder.completed;  // all frames counted
    const track = decoder.tracks.selectedTrack;
    if (track && track.animated && track.frameCount > 1) return decoder;
    decoder.close();
  } catch (error) {
    // Not an animation the browser reads: the still path says what it is.
  }
  return null;
}

function openAnimation(decoder, name) {
  const source = newSource('animation', name);
  const frames = decoder.tracks.selectedTrack.frameCount;
  const player = {
    playing: true, index: 0, due: 0, offered: 0, shown: 0, loop: ui.loop.checked,
    close: () => decoder.close(),
    play() {
      if (this.playing) return;
      this.playing = true;
      this.run();
    },
    pause() { this.playing = false; },
    setLoop(loop) { this.loop = loop; },
    // Every frame converted again from the first with the settings of the
    // moment, into the recording and the animated page the console program
    // writes; the bytes of `format`.
    async record(format) {
      await ask('beginAnimation', { options: conversionOptions(), title: name });
      for (let index = 0; index < frames; index += 1) {
        const image = await this.decode(index);
        const { width, height, data } = grab(image, image.displayWidth, image.displayHeight);
        const duration = (image.duration ?? 100000) / 1e6;
        image.close();
        await ask('animationFrame', { width, height, pixels: data.buffer, duration }, [data.buffer]);
      }
      // Played once more than it repeats, 0 for ever, as the file says.
      const repeats = decoder.tracks.selectedTrack.repetitionCount;
      const loops = repeats === Infinity ? 0 : Math.min(repeats + 1, 65536);
      return (await ask('animationBytes', { format, loops })).bytes;
    },
    seek(index) {
      this.pause();
      ui.play.textContent = 'Play';
      this.index = index;
      this.show(index);
    },
    async decode(index) {
      const { image } = await decoder.decode({ frameIndex: index });
      return image;
    },
    async show(index) {
      const image = await this.decode(index);
      if (source === state.source) offerFrame(this, image, image.displayWidth, image.displayHeight, index);
      image.close();
    },
    // Each frame at its time; one whose time is over before it could be
    // offered is dropped without being converted.
    async run() {
      this.due = performance.now();
      while (this.playing && source === state.source) {
        const index = this.index;
        let image;
        try {
          image = await this.decode(index);
        } catch (error) {
          showMessage(`${name}: frame ${index + 1} cannot be read: ${error.message}`);
          this.playing = false;
          break;
        }
        const duration = Math.max(10, (image.duration ?? 100000) / 1000);
        const wait = this.due - performance.now();
        if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
        if (!this.playing || source !== state.source) {
          image.close();
          break;
        }
        if (performance.now() < this.due + duration) {
          offerFrame(this, image, image.displayWidth, image.displayHeight, index);
        } else {
          this.offered += 1;
          showFrameCounts();
        }
        image.close();
        ui.position.value = index;
        ui.positionValue.textContent = `frame ${index + 1} of ${frames}`;
        this.due += duration;
        this.index = index + 1;
        if (this.index === frames) {
          this.index = 0;
          if (!this.loop) this.playing = false;
        }
      }
      if (source === state.source) ui.play.textContent = this.playing ? 'Pause' : 'Play';
    },
  };
  openTransport(player, { position: 1, max: frames - 1 });
  ui.positionValue.textContent = `frame 1 of ${frames}`;
  ui.pictureInfo.textContent = `${name}: an animation of ${frames} frames`;
  count('pictures');
  player.run();
}

// A video file or the camera through the video element: each frame it
// presents, as it presents it.
function videoPlayer(source, { onEnd = () => {}, stream = null } = {}) {
  const video = ui.video;
  const player = {
    playing: true, offered: 0, shown: 0, presented: 0,
    close() {
      video.pause();
      if (stream) for (const track of stream.getTracks()) track.stop();
      if (video.src) URL.revokeObjectURL(video.src);
      video.removeAttribute('src');
      video.srcObject = null;
      video.hidden = true;
      onEnd();
    },
    play() {
      this.playing = true;
      video.play().catch(() => {});
    },
    pause() {
      this.playing = false;
      video.pause();
    },
    setLoop(loop) { video.loop = loop; },
    seek(seconds) { video.currentTime = seconds; },
    // The frames the video presented since the last call count as offered,
    // those the page never saw as dropped.
    frame(now, metadata) {
      if (source !== state.source) return;
      video.requestVideoFrameCallback((...args) => this.frame(...args));
      if (!video.videoWidth) return;
      const presented = metadata.presentedFrames ?? this.presented + 1;
      this.offered += Math.max(1, presented - this.presented) - 1;
      this.presented = presented;
      offerFrame(this, video, video.videoWidth, video.videoHeight, metadata.mediaTime);
      if (!stream) {
        ui.position.value = video.currentTime;
        ui.positionValue.textContent = clock(video.currentTime);
      }
    },
  };
  video.loop = ui.loop.checked;
  video.hidden = false;
  video.requestVideoFrameCallback((...args) => player.frame(...args));
  return player;
}

function clock(seconds) {
  const whole = Math.floor(seconds || 0);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

async function openVideo(file, name) {
  const source = newSource('video', name);
  const player = videoPlayer(source);
  openTransport(player, { position: 'any', max: 0 });
  ui.video.src = URL.createObjectURL(file);
  ui.video.onloadedmetadata = () => {
    ui.position.max = ui.video.duration || 0;
    ui.pictureInfo.textContent = `${name}: ${ui.video.videoWidth} x ${ui.video.videoHeight} pixels, ` +
                                 clock(ui.video.duration);
  };
  ui.video.onended = () => { ui.play.textContent = 'Play'; player.playing = false; };
  try {
    await ui.video.play();
    count('pictures');
  } catch (error) {
    if (source !== state.source) return;
    stopPlayer();
    state.kind = null;
    showMessage(`${name}: this browser cannot play this file.`);
    count('failures');
  }
}

// --- The camera ----------------------------------------------------------------------
const CAMERA_REFUSED = 'The camera was refused. To see it as text art, allow this page to use it ' +
                       "(the camera's sign in the address bar), then press Camera again.";

async function startCamera() {
  const source = newSource('camera', 'camera');
  ui.pictureInfo.textContent = 'Asking for the camera…';
  let stream;
  try {
    if (!navigator.mediaDevices?.getUserMedia) throw Object.assign(new Error(), { name: 'NotSupportedError' });
    stream = await navigator.mediaDevices.getUserMedia({
      video: { width: { ideal: 640 }, height: { ideal: 480 } }, audio: false });
  } catch (error) {
    if (source !== state.source) return;
    state.kind = null;
    ui.pictureInfo.textContent = '';
    showMessage({
      NotAllowedError: CAMERA_REFUSED,
      SecurityError: CAMERA_REFUSED,
      NotFoundError: 'No camera was found on this computer.',
      OverconstrainedError: 'No camera was found on this computer.',
      NotReadableError: 'The camera is in use by another program, or it failed to start.',
      NotSupportedError: 'This browser offers no camera to this page.',
    }[error.name] || `The camera could not be started: ${error.message}`);
    count('failures');
    return;
  }
  if (source !== state.source) {
    for (const track of stream.getTracks()) track.stop();
    return;
  }
  const player = videoPlayer(source, { stream, onEnd: () => { document.body.dataset.camera = 'off'; } });
  openTransport(player, { position: 'any', max: 0, seekable: false });
  ui.camera.setAttribute('aria-pressed', 'true');
  ui.camera.textContent = 'Stop camera';
  ui.video.srcObject = stream;
  const settings = stream.getVideoTracks()[0]?.getSettings() || {};
  ui.pictureInfo.textContent = `The camera: ${settings.width || '?'} x ${settings.height || '?'} pixels`;
  document.body.dataset.camera = 'on';
  try {
    await ui.video.play();
  } catch (error) {
    showMessage(`The camera could not be shown: ${error.message}`);
  }
}

ui.camera.addEventListener('click', () => {
  if (state.kind === 'camera') {
    // Stopped: the last frame stays as the art, the camera is released.
    stopPlayer();
    state.kind = null;
    ui.pictureInfo.textContent = 'The camera is off.';
  } else {
    startCamera();
  }
});

// A hidden page gives the camera back.
document.addEventListener('visibilitychange', () => {
  if (document.hidden && state.kind === 'camera') {
    stopPlayer();
    state.kind = null;
    ui.pictureInfo.textContent = 'The camera was stopped when the page was hidden.';
  }
});

// --- Copy and downloads ----------------------------------------------------------
function formatOptions(format) {
  return { format, encoding: ui.encoding.value, newline: ui.newline.value, invert: state.art.invert,
           title: state.art.title };
}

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

const MEDIA_TYPES = { txt: 'text/plain', html: 'text/html', png: 'image/png', cast: 'application/x-asciicast' };

function save(bytes, name, extension) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: MEDIA_TYPES[extension] }));
  link.download = `${name.replace(/\.[^.]*$/, '') || 'art'}.${extension}`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function download(extension) {
  if (!state.art) return;
  const format = { txt: 'text', html: 'html', png: 'png' }[extension];
  try {
    const { bytes } = await ask('format', { options: formatOptions(format) });
    save(bytes, state.art.title, extension);
  } catch (error) {
    showMessage(error.message);
  }
}

// The whole animation: "cast" or the animated page ("html").
async function downloadAnimation(format) {
  const { player, name } = state;
  if (!player?.record) return;
  ui.resultInfo.textContent = 'Converting every frame…';
  try {
    const bytes = await player.record(format);
    save(bytes, format === 'cast' ? name : `${name.replace(/\.[^.]*$/, '')}-animated`, format);
    ui.resultInfo.textContent = 'Every frame converted.';
  } catch (error) {
    showMessage(error.message);
  }
}

ui.downloadTxt.addEventListener('click', () => download('txt'));
ui.downloadHtml.addEventListener('click', () => download('html'));
ui.downloadPng.addEventListener('click', () => download('png'));
ui.downloadCast.addEventListener('click', () => downloadAnimation('cast'));
ui.downloadAnimation.addEventListener('click', () => downloadAnimation('html'));

// --- Start -------------------------------------------------------------------------
document.body.dataset.idle = 'true';
ask('characterSets').then(({ sets }) => {
  for (const set of sets) ui.symbols.append(new Option(`${set.name}: ${set.description}`, set.name));
  followColor();
  settingsChanged();
  document.body.dataset.ready = 'true';
}).catch((error) => showMessage(`The engine did not start: ${error.message}`));
