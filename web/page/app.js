// The page: opening files (chooser or drop), the analysis worker, the side panel. The
// analysis is qktoolbox.js in a Web Worker; PNG, JPEG, GIF, WebP and BMP are decoded by
// the browser, PBM, PGM and PPM by the library's page reader in the worker.
// #status says "done" or "error: ..." and window.qkResult holds the last document.
'use strict';

const $ = (id) => document.getElementById(id);
const statusLine = $('status');
const formats = 'PBM, PGM, PPM, PNG, JPEG, GIF, WebP or BMP';

function setStatus(text, kind) {
  statusLine.textContent = text;
  statusLine.className = kind || '';
}

// ---- The worker: requests answered by id; a worker that dies is replaced.

let worker = null;
let nextId = 1;
const waiting = new Map();

function startWorker() {
  worker = QKToolBox.startWorker();
  worker.onmessage = (event) => {
    const reply = event.data;
    const entry = waiting.get(reply.id);
    if (!entry) return;
    waiting.delete(reply.id);
    if (reply.ok) entry.resolve(reply);
    else entry.reject(new Error(reply.error));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    const message = 'the analysis worker failed: ' + (event.message || 'unknown error');
    for (const entry of waiting.values()) entry.reject(new Error(message));
    waiting.clear();
    worker.terminate();
    startWorker();
  };
}

function request(op, payload, transfer) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    worker.postMessage(Object.assign({ id: id, op: op }, payload), transfer || []);
  });
}

// ---- Files: what they are, and their pixels.

function startsWith(bytes, signature, at) {
  return signature.every((value, i) => bytes[(at || 0) + i] === value);
}

function fileType(bytes) {
  if (bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] >= 0x31 && bytes[1] <= 0x36) return 'pnm';
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'png';
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return 'jpeg';
  if (startsWith(bytes, [0x47, 0x49, 0x46, 0x38])) return 'gif';
  if (startsWith(bytes, [0x52, 0x49, 0x46, 0x46]) && startsWith(bytes, [0x57, 0x45, 0x42, 0x50], 8)) return 'webp';
  if (startsWith(bytes, [0x42, 0x4d])) return 'bmp';
  if (startsWith(bytes, [0x49, 0x49, 0x2a, 0x00]) || startsWith(bytes, [0x4d, 0x4d, 0x00, 0x2a]) ||
      startsWith(bytes, [0x49, 0x49, 0x2b, 0x00]) || startsWith(bytes, [0x4d, 0x4d, 0x00, 0x2b]))
    return 'tiff';
  return null;
}

// What the qkpage tool reports of a PNG and how it takes it, from the file's chunks:
// 1-bit grey pages stay bitmaps, sizes and resolution as stored. Throws for a file cut
// short, as the tool's reader does, rather than analysing what the browser made of it.
function pngFacts(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const facts = { depth: 8, colourType: 6, transparent: false, xResolution: 0, yResolution: 0 };
  let at = 8;
  let ended = false;
  while (at + 8 <= bytes.length) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]);
    if (at + 12 + length > bytes.length) break;
    const data = at + 8;
    if (type === 'IHDR') {
      facts.depth = bytes[data + 8];
      facts.colourType = bytes[data + 9];
    } else if (type === 'tRNS') {
      facts.transparent = true;
    } else if (type === 'pHYs' && bytes[data + 8] === 1) {
      // Dots per inch from dots per metre, rounded as the tool rounds.
      facts.xResolution = Math.floor(view.getUint32(data) * 0.0254 + 0.5);
      facts.yResolution = Math.floor(view.getUint32(data + 4) * 0.0254 + 0.5);
    } else if (type === 'IEND') {
      ended = true;
      break;
    }
    at += 12 + length;
  }
  if (!ended) throw new Error('truncated');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[facts.colourType] || 4;
  return {
    bitonal: facts.colourType === 0 && facts.depth === 1 && !facts.transparent,
    xResolution: facts.xResolution,
    yResolution: facts.yResolution,
    source: { format: 'png', compression: 'deflate', bitsPerSample: facts.depth, samplesPerPixel: channels },
  };
}

// Decodes a browser format to an ImageBitmap and its RGBA pixels, colours as stored and
// turned as the file's Exif orientation says (as qkpage reads a JPEG).
async function decodeInBrowser(bytes, type) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes]), {
      colorSpaceConversion: 'none', premultiplyAlpha: 'none', imageOrientation: 'from-image' });
  } catch (error) {
    throw new Error(type ? 'the browser cannot decode this ' + type.toUpperCase() + ' file (damaged?)'
                         : 'not an image this page reads (' + formats + ')');
  }
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  return { bitmap, pixels };
}

function rgbaImage(width, height, rgba) {
  return createImageBitmap(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height));
}

// The analysed bitmap (1 = black) as a picture: black ink on white.
function bitmapImage(bitmap) {
  const rgba = new Uint32Array(bitmap.width * bitmap.height);
  const ink = 0xff000000;
  const paper = 0xffffffff;
  for (let y = 0; y < bitmap.height; ++y) {
    const row = y * bitmap.stride;
    for (let x = 0; x < bitmap.width; ++x)
      rgba[y * bitmap.width + x] = bitmap.pixels[row + (x >> 3)] & (0x80 >> (x & 7)) ? ink : paper;
  }
  return rgbaImage(bitmap.width, bitmap.height, new Uint8Array(rgba.buffer));
}

// ---- State of the page shown.

const view = new PageView($('page-canvas'), {
  onHover: showHover,
  onSelectLine: showLine,
  onZoom: (scale) => { $('zoom-level').textContent = Math.round(scale * 100) + '%'; },
});

window.qkView = view;  // for the console and the page's test

let current = null;  // {name, size, pages, index, document, bitmap}
let opening = 0;     // counts files opened, so a slow one cannot overwrite a later one
let analysing = Promise.resolve();

async function openFile(file) {
  const token = ++opening;
  setStatus('reading ' + file.name + '…', 'busy');
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length === 0) throw new Error('empty file');
    const type = fileType(bytes);
    let opened;
    let image;
    if (type === 'pnm' || type === 'tiff') {
      // The worker keeps the bytes: they are sent, not copied.
      opened = await request('open-file', { name: file.name, bytes: bytes }, [bytes.buffer]);
    } else {
      const facts = type === 'png' ? pngFacts(bytes) : {
        bitonal: false, xResolution: 0, yResolution: 0,
        source: { format: type || 'image', compression: 'browser', bitsPerSample: 8, samplesPerPixel: 4 },
      };
      const decoded = await decodeInBrowser(bytes, type);
      image = decoded.bitmap;
      const page = Object.assign({ kind: 'rgba', width: image.width, height: image.height,
                                   pixels: decoded.pixels }, facts);
      opened = await request('open-pixels', { name: file.name, page: page }, [decoded.pixels.buffer]);
    }
    if (token !== opening) return;
    current = { name: file.name, size: file.size, pages: opened.pages, index: 0, image: image };
    await showPage(0, token);
  } catch (error) {
    if (token !== opening) return;
    current = null;
    view.clear();
    showEmpty('Could not read ' + file.name + ': ' + error.message);
    clearPanel();
    setStatus('error: ' + file.name + ': ' + error.message, 'error');
  }
}

async function showPage(index, token) {
  const page = current.pages[index];
  current.index = index;
  let image = index === 0 ? current.image : null;
  if (!image) {
    const shown = await request('display', { index: index });
    image = await rgbaImage(shown.width, shown.height, shown.rgba);
  }
  if (token !== opening) return;
  view.setPage(image, page.width, page.height);
  showEmpty(null);
  setupThreshold(page);
  await analyse(token);
}

// Runs the analysis of the current page, one at a time, the latest request winning.
function analyse(token) {
  const run = analysing.then(async () => {
    if (token !== opening || !current) return;
    const threshold = thresholdChoice();
    setStatus('analysing ' + current.name + '…', 'busy');
    const started = performance.now();
    try {
      const reply = await request('analyse', { index: current.index, threshold: threshold });
      if (token !== opening) return;
      current.document = reply.document;
      current.bitmap = reply.bitmap;
      window.qkResult = reply.document;
      view.setDocument(reply.document);
      if (view.showBinarised) showBinarised(true);
      fillPanel(reply.document, performance.now() - started);
      const doc = reply.document;
      setStatus('done: ' + current.name + ' · ' + (doc.components || {}).count + ' components, ' +
                (doc.lines || []).length + ' lines in ' + ((doc.timings_ms || {}).total || 0).toFixed(0) +
                ' ms', 'done');
    } catch (error) {
      if (token !== opening) return;
      setStatus('error: ' + current.name + ': ' + error.message, 'error');
    }
  });
  analysing = run.catch(() => {});
  return run;
}

// ---- Threshold: Otsu's unless the reader moves the slider; bitmaps have none.

const slider = $('threshold');
const otsu = $('threshold-otsu');
let thresholdTimer = 0;

function setupThreshold(page) {
  const binarised = page.kind !== 'bitmap' && !page.bitonal;
  $('threshold-section').hidden = !binarised;
  $('binarised-toggle').hidden = !binarised;
  otsu.checked = true;
}

function thresholdChoice() {
  const page = current.pages[current.index];
  if (page.kind === 'bitmap' || page.bitonal || otsu.checked) return undefined;
  return Number(slider.value);
}

slider.addEventListener('input', () => {
  otsu.checked = false;
  $('threshold-value').textContent = slider.value;
  clearTimeout(thresholdTimer);
  thresholdTimer = setTimeout(() => analyse(opening), 120);
});
otsu.addEventListener('change', () => analyse(opening));

// ---- The side panel.

function showEmpty(message) {
  const empty = $('empty');
  empty.hidden = message === null && view.image !== null;
  if (message) $('empty-message').textContent = message;
  else $('empty-message').textContent = '';
  empty.classList.toggle('failed', !!message);
}

function clearPanel() {
  $('file-name').textContent = 'No page yet';
  for (const id of ['figures', 'timings', 'file-facts']) $(id).replaceChildren();
  $('layers').replaceChildren();
  $('line-section').hidden = true;
  $('download-json').disabled = true;
  $('page-select-row').hidden = true;
}

function row(table, label, value) {
  const tr = document.createElement('tr');
  const th = document.createElement('th');
  const td = document.createElement('td');
  th.textContent = label;
  td.textContent = value;
  tr.append(th, td);
  table.append(tr);
}

function plural(count, one, many) {
  return count.toLocaleString('en') + ' ' + (count === 1 ? one : many || one + 's');
}

function boxText(box) {
  return '[' + box.join(', ') + ']';
}

function fillPanel(doc, elapsed) {
  const facts = $('file-facts');
  facts.replaceChildren();
  $('file-name').textContent = current.name;
  row(facts, 'File', (current.size / 1024).toFixed(current.size < 10240 ? 1 : 0) + ' KiB');
  row(facts, 'Page', doc.page.width + ' × ' + doc.page.height + ' pixels');
  row(facts, 'Resolution', doc.page.x_resolution || doc.page.y_resolution
    ? doc.page.x_resolution + ' × ' + doc.page.y_resolution + ' dpi' : 'not given');
  const s = doc.source;
  row(facts, 'Stored as', s.compression === 'browser' ? s.format.toUpperCase() + ', decoded by the browser'
      : s.format.toUpperCase() + ', ' + s.compression + ', ' + s.bits_per_sample + ' bit × ' + s.samples_per_pixel);
  row(facts, 'Binarised', s.binarisation === 'none' ? 'no: a bitmap' :
      s.binarisation + ' threshold ' + s.threshold);
  if (s.threshold !== null && s.threshold !== undefined) {
    slider.value = s.threshold;
    $('threshold-value').textContent = s.threshold;
  }

  const pages = current.pages.length;
  $('page-select-row').hidden = pages < 2;
  if (pages > 1) {
    const select = $('page-select');
    if (select.options.length !== pages) {
      select.replaceChildren(...current.pages.map((page, i) => new Option('page ' + (i + 1) + ' of ' + pages, i)));
    }
    select.value = current.index;
  }

  const figures = $('figures');
  figures.replaceChildren();
  const c = doc.components;
  const characters = (doc.lines || []).reduce((sum, line) => sum + (line.characters || []).length, 0);
  const holes = (doc.holes || []).reduce((sum, entry) => sum + (entry.holes || []).length, 0);
  row(figures, 'Components', c.count.toLocaleString('en') + ' (' + plural(c.pixels, 'black pixel') + ')');
  row(figures, 'Typical size', c.mean_width + ' × ' + c.mean_height + ' (largest ' + c.max_width + ' × ' +
      c.max_height + ')');
  row(figures, 'Stroke width', plural(doc.stroke_width, 'pixel'));
  row(figures, 'Text lines', plural((doc.lines || []).length, 'line') + ', ' + plural(characters, 'character'));
  if (Array.isArray(doc.blocks)) row(figures, 'Blocks', plural(doc.blocks.length, 'block'));
  const rules = doc.rule_lines || {};
  row(figures, 'Rule lines', (rules.horizontal || []).length + ' horizontal, ' + (rules.vertical || []).length +
      ' vertical');
  row(figures, 'Holes', plural(holes, 'hole') + ' in the ' + (doc.holes || []).length + ' largest components');
  row(figures, 'Skew', typeof doc.skew_degrees === 'number' ? doc.skew_degrees.toFixed(2) + '°' : 'not measured');
  if (doc.direction !== undefined) row(figures, 'Direction', String(doc.direction));
  row(figures, 'Row peaks', (doc.row_peaks || []).length.toLocaleString('en'));

  const timings = $('timings');
  timings.replaceChildren();
  const steps = Object.entries(doc.timings_ms || {});
  const total = (doc.timings_ms && doc.timings_ms.total) || 1;
  for (const [step, ms] of steps) {
    const tr = document.createElement('tr');
    if (step === 'total') tr.className = 'total';
    const th = document.createElement('th');
    th.textContent = step.replace(/_/g, ' ');
    const bar = document.createElement('td');
    bar.className = 'bar';
    const fill = document.createElement('span');
    fill.style.width = step === 'total' ? '0' : Math.max(1, (100 * ms) / total) + '%';
    bar.append(fill);
    const td = document.createElement('td');
    td.textContent = ms.toFixed(ms < 10 ? 2 : 1);
    tr.append(th, bar, td);
    timings.append(tr);
  }
  $('round-trip').textContent = 'with the worker and the JSON: ' + elapsed.toFixed(0) + ' ms';

  fillLayers();
  showLine(view.selectedLine >= 0 ? doc.lines[view.selectedLine] : null, view.selectedLine);
  $('download-json').disabled = false;
}

function fillLayers() {
  const list = $('layers');
  list.replaceChildren();
  for (const layer of view.availableLayers()) {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = 'layer-' + layer.id;
    box.checked = view.enabled.has(layer.id);
    box.addEventListener('change', () => view.setLayer(layer.id, box.checked));
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.borderColor = layer.colour;
    if (layer.fill) swatch.style.background = layer.fill;
    label.append(box, swatch, document.createTextNode(layer.label));
    list.append(label);
  }
}

function showHover(component, index, event) {
  const tip = $('tooltip');
  if (!component) {
    tip.hidden = true;
    $('hover-info').textContent = 'Point at a component to see its box; click a text line to list its characters.';
    return;
  }
  const box = boxOf(component);
  const text = 'Component ' + (index + 1) + ': ' + boxText(box) + ', ' + (box[2] - box[0]) + ' × ' +
               (box[3] - box[1]) + ', ' + plural(component.pixels, 'pixel');
  $('hover-info').textContent = text;
  tip.textContent = (box[2] - box[0]) + ' × ' + (box[3] - box[1]) + ' · ' + plural(component.pixels, 'pixel');
  const area = $('viewport').getBoundingClientRect();
  tip.style.left = event.clientX - area.left + 14 + 'px';
  tip.style.top = event.clientY - area.top + 14 + 'px';
  tip.hidden = false;
}

function showLine(line, index) {
  const section = $('line-section');
  section.hidden = !line;
  if (!line) return;
  const characters = line.characters || [];
  $('line-title').textContent = 'Line ' + (index + 1) + ' · ' + plural(characters.length, 'character');
  $('line-box').textContent = 'box ' + boxText(line.box);
  const list = $('characters');
  list.replaceChildren();
  characters.forEach((box, i) => {
    const item = document.createElement('li');
    item.textContent = boxText(box) + '  ' + (box[2] - box[0]) + ' × ' + (box[3] - box[1]);
    item.addEventListener('mouseenter', () => view.highlightCharacter(i));
    item.addEventListener('mouseleave', () => view.highlightCharacter(-1));
    list.append(item);
  });
}

async function showBinarised(on) {
  view.showBinarised = on;
  if (on && current && current.bitmap && !current.bitmapImage) {
    current.bitmapImage = await bitmapImage(current.bitmap);
  }
  view.setBinarised(on && current ? current.bitmapImage : null);
}

// The tool's layout of the JSON: indented by two, arrays of numbers on one line.
function jsonText(doc) {
  return JSON.stringify(doc, null, 2).replace(/\[\s+(-?[\d.eE+-]+(?:,\s+-?[\d.eE+-]+)*)\s+\]/g,
    (match, inner) => '[' + inner.split(/,\s+/).join(', ') + ']');
}

function downloadJson() {
  if (!current || !current.document) return;
  const blob = new Blob([jsonText(current.document) + '\n'], { type: 'application/json' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = current.name.replace(/\.[^.]*$/, '') + '.json';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---- Wiring.

$('file-input').addEventListener('change', (event) => {
  const file = event.target.files[0];
  if (file) openFile(file);
  event.target.value = '';
});

let dragDepth = 0;
window.addEventListener('dragenter', (event) => {
  event.preventDefault();
  dragDepth++;
  $('drop-overlay').hidden = false;
});
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('dragleave', () => {
  if (--dragDepth <= 0) {
    dragDepth = 0;
    $('drop-overlay').hidden = true;
  }
});
window.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  $('drop-overlay').hidden = true;
  const file = event.dataTransfer.files[0];
  if (file) openFile(file);
});

$('page-select').addEventListener('change', (event) => {
  if (current) showPage(Number(event.target.value), opening);
});
$('download-json').addEventListener('click', downloadJson);
$('zoom-in').addEventListener('click', () => view.zoomCentre(1.25));
$('zoom-out').addEventListener('click', () => view.zoomCentre(0.8));
$('zoom-fit').addEventListener('click', () => view.fit());
$('zoom-actual').addEventListener('click', () => view.actualSize());
$('show-binarised').addEventListener('change', (event) => showBinarised(event.target.checked));
window.addEventListener('keydown', (event) => {
  if (event.target.tagName === 'INPUT' && event.target.type !== 'checkbox') return;
  if (event.key === '+' || event.key === '=') view.zoomCentre(1.25);
  else if (event.key === '-') view.zoomCentre(0.8);
  else if (event.key === '0') view.fit();
  else if (event.key === '1') view.actualSize();
});

startWorker();
clearPanel();
showHover(null);
request('hello').then((reply) => {
  window.qkReadyMs = performance.now();
  $('version').textContent = 'library ' + reply.version;
  if (!statusLine.className) setStatus('ready: open a page or drop one here', 'ready');
}, (error) => setStatus('error: the analysis module did not load: ' + error.message, 'error'));
