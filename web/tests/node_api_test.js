// The JavaScript API of qktoolbox.js under node: pages read with readPages and analysed
// with analyzePage give the document that the same code makes natively, as the qkpage
// tool does (web_native_document), for the same file, timings aside.
//   node node_api_test.js --module qktoolbox.js --native web_native_document --corpus DIR --work DIR
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

function argument(name) {
  const at = process.argv.indexOf('--' + name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error('missing --' + name);
  return process.argv[at + 1];
}

const modulePath = path.resolve(argument('module'));
const native = path.resolve(argument('native'));
const corpus = argument('corpus');
const work = argument('work');
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

// The native document of `file` (in the work folder).
function nativeDocument(file, extra) {
  const out = path.join(work, file + '.json');
  execFileSync(native, (extra || []).concat([file, out]), { cwd: work });
  return JSON.parse(fs.readFileSync(out, 'utf8'));
}

function withoutTimings(doc) {
  const copy = Object.assign({}, doc);
  delete copy.timings_ms;
  return copy;
}

// A small page with what the analysis looks for: two columns of text-like marks, a rule
// line, a ring (a hole) and letters with dots, as grey values (0 black) with some greys
// in between so that the threshold matters.
function makeGreyPage() {
  const width = 420;
  const height = 300;
  const grey = new Uint8Array(width * height).fill(235);
  const fill = (left, top, right, bottom, value) => {
    for (let y = top; y < bottom; ++y) grey.fill(value, y * width + left, y * width + right);
  };
  for (let column = 0; column < 2; ++column)
    for (let line = 0; line < 8; ++line)
      for (let letter = 0; letter < 12; ++letter) {
        const left = 20 + column * 210 + letter * 14;
        const top = 40 + line * 28;
        const tall = (letter * 7 + line) % 3 === 0 ? 4 : 0;
        fill(left, top - tall, left + 9, top + 14, 20 + ((letter * 37 + line * 11) % 5) * 30);
        if (letter % 5 === 1) fill(left + 3, top - 8, left + 6, top - 5, 30);  // an i's dot
      }
  fill(20, 20, 400, 23, 10);  // a rule line
  fill(180, 270, 240, 295, 0);  // a ring
  fill(190, 276, 230, 289, 235);
  return { width, height, grey };
}

function writePnm(file, magic, width, height, samples) {
  const header = Buffer.from(magic + '\n' + width + ' ' + height + '\n' + (magic === 'P4' ? '' : '255\n'));
  fs.writeFileSync(path.join(work, file), Buffer.concat([header, Buffer.from(samples)]));
}

// The grey page as a bitmap at `threshold` (values at or below it black), packed.
function packed(page, threshold) {
  const stride = (page.width + 7) >> 3;
  const bits = new Uint8Array(stride * page.height);
  for (let y = 0; y < page.height; ++y)
    for (let x = 0; x < page.width; ++x)
      if (page.grey[y * page.width + x] <= threshold) bits[y * stride + (x >> 3)] |= 0x80 >> (x & 7);
  return bits;
}

const QKToolBox = require(modulePath);
let qk;
test.before(async () => {
  qk = await QKToolBox();
});

function analyseFile(file, options) {
  const pages = qk.readPages(fs.readFileSync(path.join(work, file)));
  assert.equal(pages.length, 1);
  const page = pages[0];
  return qk.analyzePage(page.pixels, page.width, page.height, Object.assign({}, page, { name: file }, options));
}

test('a PBM, a PGM and a PPM page give the native document', () => {
  const page = makeGreyPage();
  const rgb = new Uint8Array(page.grey.length * 3);
  page.grey.forEach((value, i) => rgb.fill(value, 3 * i, 3 * i + 3));
  writePnm('made.pbm', 'P4', page.width, page.height, packed(page, 127));
  writePnm('made.pgm', 'P5', page.width, page.height, page.grey);
  writePnm('made.ppm', 'P6', page.width, page.height, rgb);
  for (const [file, threshold] of [['made.pbm'], ['made.pgm'], ['made.ppm'], ['made.pgm', 100]]) {
    const extra = threshold === undefined ? [] : ['--threshold', String(threshold)];
    const expected = nativeDocument(file, extra);
    const found = analyseFile(file, { threshold });
    assert.deepEqual(withoutTimings(found), withoutTimings(expected), file + ' ' + extra.join(' '));
    assert.ok(expected.components.count > 100 && expected.lines.length >= 16, 'a page worth comparing');
  }
});

test('a corpus page gives the native document', (t) => {
  const name = 'twocol-300dpi.pbm';
  if (!fs.existsSync(path.join(corpus, name))) return t.skip('no corpus at ' + corpus);
  fs.copyFileSync(path.join(corpus, name), path.join(work, name));
  const expected = nativeDocument(name);
  const found = analyseFile(name);
  assert.deepEqual(withoutTimings(found), withoutTimings(expected));
  assert.deepEqual(Object.keys(found.timings_ms), Object.keys(expected.timings_ms));
});

test('the reading direction is the native one', (t) => {
  const name = 'arabic-300dpi.pbm';
  if (!fs.existsSync(path.join(corpus, name))) return t.skip('no corpus at ' + corpus);
  fs.copyFileSync(path.join(corpus, name), path.join(work, name));
  for (const direction of ['auto', 'ltr', 'rtl']) {
    const expected = nativeDocument(name, ['--direction', direction]);
    assert.deepEqual(withoutTimings(analyseFile(name, { direction })), withoutTimings(expected), direction);
  }
  assert.throws(() => analyseFile(name, { direction: 'up' }), /direction/);
});

test('grey, RGB and RGBA pixels of one page find the same', () => {
  const page = makeGreyPage();
  const count = page.width * page.height;
  const rgb = new Uint8Array(count * 3);
  const rgba = new Uint8Array(count * 4);
  for (let i = 0; i < count; ++i) {
    rgb.fill(page.grey[i], 3 * i, 3 * i + 3);
    rgba.fill(page.grey[i], 4 * i, 4 * i + 3);
    rgba[4 * i + 3] = 255;
  }
  const found = [page.grey, rgb, rgba].map((pixels) => qk.analyzePage(pixels, page.width, page.height));
  const threshold = found[0].source.threshold;
  const bitonal = qk.analyzePage(rgba.map((v, i) => (i % 4 === 3 ? 255 : v <= threshold ? 0 : 255)), page.width,
                                 page.height, { bitonal: true });
  for (const doc of found.concat([bitonal])) {
    assert.deepEqual(doc.components, found[0].components);
    assert.deepEqual(doc.lines, found[0].lines);
  }
  assert.equal(found[0].source.binarisation, 'otsu');
  assert.equal(bitonal.source.binarisation, 'none');
  // The bitmap that was analysed is the page at the threshold the document names.
  const bitmap = qk.lastBitmap();
  qk.analyzePage(page.grey, page.width, page.height, { threshold: threshold });
  assert.deepEqual(qk.lastBitmap().pixels, packed(page, threshold));
  assert.equal(bitmap.stride, (page.width + 7) >> 3);
});

test('damaged files and bad arguments throw what is wrong, and the module goes on', () => {
  const page = makeGreyPage();
  const good = fs.readFileSync(path.join(work, 'made.pgm'));
  const cases = [
    [() => qk.readPages(good.subarray(0, good.length - 100)), /truncated/],
    [() => qk.readPages(Buffer.from('P5\n-3 4\n255\n')), /header/],
    [() => qk.readPages(Buffer.from('II*\0 a TIFF')), /TIFF is not read in the browser/],
    [() => qk.readPages(Buffer.from('hello')), /not an image/],
    [() => qk.analyzePage(new Uint8Array(10), 4, 4), /neither grey, RGB nor RGBA/],
    [() => qk.analyzePage(new Uint8Array(16), 4, 4, { kind: 'bitmap' }), /expected 4 bytes/],
    [() => qk.analyzePage(page.grey, page.width, page.height, { threshold: 256 }), /outside 0 to 255/],
    [() => qk.analyzePage(new Uint8Array(0), 0, 0, { kind: 'grey' }), /at least 1/],
    [() => qk.analyzePage(new Uint8Array(1), 70000, 1, { kind: 'grey' }), /16-bit coordinates/],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  assert.equal(analyseFile('made.pgm').components.count, nativeDocument('made.pgm').components.count);
});
