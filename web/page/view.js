// The page view: the page drawn on a canvas with what the analysis found over it, zoom
// (wheel, buttons, keys) and pan (drag), the component under the pointer and the text
// line clicked. It draws whatever the document has and skips what it lacks, so documents
// of later schema versions (blocks, ...) show too.
'use strict';

// Each layer: what the document holds for it and how it is drawn.
const LAYERS = [
  { id: 'blocks', label: 'Blocks / columns', colour: '#0f766e', width: 2.5, dash: [8, 5],
    boxes: (doc) => (Array.isArray(doc.blocks) ? doc.blocks : Array.isArray(doc.columns) ? doc.columns : null) },
  { id: 'components', label: 'Components', colour: '#2563eb', width: 1,
    boxes: (doc) => doc.components && doc.components.boxes },
  { id: 'characters', label: 'Characters', colour: '#9333ea', width: 1,
    boxes: (doc) => Array.isArray(doc.lines) ? doc.lines.flatMap((line) => line.characters || []) : null },
  { id: 'lines', label: 'Text lines', colour: '#16a34a', width: 1.5,
    boxes: (doc) => doc.lines },
  { id: 'rules', label: 'Rule lines', colour: '#dc2626', width: 2, fill: 'rgba(220, 38, 38, 0.35)',
    boxes: (doc) => doc.rule_lines && [].concat(doc.rule_lines.horizontal || [], doc.rule_lines.vertical || []) },
  { id: 'holes', label: 'Holes', colour: '#ea580c', width: 1, fill: 'rgba(234, 88, 12, 0.45)',
    boxes: (doc) => Array.isArray(doc.holes) ? doc.holes.flatMap((entry) => entry.holes || []) : null },
];

// [left, top, right, bottom] of a box or of an object with one; null otherwise.
function boxOf(item) {
  const box = Array.isArray(item) ? item : item && item.box;
  return Array.isArray(box) && box.length === 4 && box.every(Number.isFinite) ? box : null;
}

function contains(box, x, y) {
  return x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
}

const MAX_ZOOM = 32;
const WHEEL_ZOOM_RATE = 0.0015;  // zoom factor per wheel pixel, as an exponent
const CLICK_SLOP = 4;            // pointer travel in CSS pixels that still counts as a click

class PageView {
  constructor(canvas, callbacks) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.callbacks = callbacks;  // onHover(component, index), onSelectLine(line, index), onZoom(scale)
    this.image = null;           // the page as decoded
    this.binarised = null;       // the page as analysed, when asked for
    this.showBinarised = false;
    this.doc = null;
    this.enabled = new Set(['blocks', 'components', 'lines', 'rules', 'holes']);
    this.scale = 1;
    this.offsetX = 0;
    this.offsetY = 0;
    this.hovered = -1;
    this.selectedLine = -1;
    this.highlightedCharacter = -1;
    this.pending = false;
    this.listen();
    new ResizeObserver(() => this.resize()).observe(canvas.parentElement);
  }

  // A new page (ImageBitmap or canvas) and its size; the view fits it.
  setPage(image, width, height) {
    this.image = image;
    this.binarised = null;
    this.pageWidth = width;
    this.pageHeight = height;
    this.doc = null;
    this.hovered = this.selectedLine = this.highlightedCharacter = -1;
    this.userMoved = false;
    this.fit();
  }

  clear() {
    this.image = this.binarised = this.doc = null;
    this.redraw();
  }

  setDocument(doc) {
    this.doc = doc;
    this.components = (doc.components && doc.components.boxes) || [];
    this.hovered = this.highlightedCharacter = -1;
    if (!(doc.lines && this.selectedLine < doc.lines.length)) this.selectedLine = -1;
    this.redraw();
  }

  setBinarised(image) {
    this.binarised = image;
    this.redraw();
  }

  // The layers this document can show.
  availableLayers() {
    return LAYERS.filter((layer) => this.doc && Array.isArray(layer.boxes(this.doc)));
  }

  setLayer(id, on) {
    if (on) this.enabled.add(id);
    else this.enabled.delete(id);
    this.redraw();
  }

  selectLine(index) {
    this.selectedLine = index;
    this.highlightedCharacter = -1;
    this.redraw();
    this.callbacks.onSelectLine(index >= 0 ? this.doc.lines[index] : null, index);
  }

  highlightCharacter(index) {
    this.highlightedCharacter = index;
    this.redraw();
  }

  // Zoom and pan.
  fit() {
    this.userMoved = false;
    const rect = this.canvas.parentElement.getBoundingClientRect();
    if (!this.pageWidth || !rect.width) return;
    const margin = 16;
    this.scale = Math.min((rect.width - 2 * margin) / this.pageWidth, (rect.height - 2 * margin) / this.pageHeight);
    this.offsetX = (rect.width - this.pageWidth * this.scale) / 2;
    this.offsetY = (rect.height - this.pageHeight * this.scale) / 2;
    this.zoomChanged();
  }

  zoomAt(factor, x, y) {
    const minimum = Math.min(1, this.fitScale() / 4);
    const scale = Math.min(MAX_ZOOM, Math.max(minimum, this.scale * factor));
    this.userMoved = true;
    this.offsetX = x - ((x - this.offsetX) * scale) / this.scale;
    this.offsetY = y - ((y - this.offsetY) * scale) / this.scale;
    this.scale = scale;
    this.zoomChanged();
  }

  zoomCentre(factor) {
    const rect = this.canvas.getBoundingClientRect();
    this.zoomAt(factor, rect.width / 2, rect.height / 2);
  }

  actualSize() {
    this.zoomCentre(1 / this.scale);
  }

  fitScale() {
    const rect = this.canvas.parentElement.getBoundingClientRect();
    return this.pageWidth ? Math.min(rect.width / this.pageWidth, rect.height / this.pageHeight) : 1;
  }

  zoomChanged() {
    this.callbacks.onZoom(this.scale);
    this.redraw();
  }

  pageAt(event) {
    const rect = this.canvas.getBoundingClientRect();
    return {
      x: (event.clientX - rect.left - this.offsetX) / this.scale,
      y: (event.clientY - rect.top - this.offsetY) / this.scale,
    };
  }

  // The smallest component whose box holds the point, as an index; -1 for none.
  componentAt(x, y) {
    let best = -1;
    let bestArea = Infinity;
    this.components.forEach((component, index) => {
      const box = boxOf(component);
      if (box && contains(box, x, y)) {
        const area = (box[2] - box[0]) * (box[3] - box[1]);
        if (area < bestArea) {
          best = index;
          bestArea = area;
        }
      }
    });
    return best;
  }

  lineAt(x, y) {
    const lines = (this.doc && this.doc.lines) || [];
    return lines.findIndex((line) => {
      const box = boxOf(line);
      return box && contains(box, x, y);
    });
  }

  listen() {
    const canvas = this.canvas;
    let drag = null;
    canvas.addEventListener('wheel', (event) => {
      if (!this.image) return;
      event.preventDefault();
      const rect = canvas.getBoundingClientRect();
      this.zoomAt(Math.exp(-event.deltaY * WHEEL_ZOOM_RATE), event.clientX - rect.left, event.clientY - rect.top);
    }, { passive: false });
    canvas.addEventListener('pointerdown', (event) => {
      if (!this.image || event.button !== 0) return;
      canvas.setPointerCapture(event.pointerId);
      drag = { x: event.clientX, y: event.clientY, offsetX: this.offsetX, offsetY: this.offsetY, moved: false };
    });
    canvas.addEventListener('pointermove', (event) => {
      if (drag) {
        const dx = event.clientX - drag.x;
        const dy = event.clientY - drag.y;
        if (Math.abs(dx) + Math.abs(dy) > CLICK_SLOP) drag.moved = true;
        if (drag.moved) {
          canvas.classList.add('dragging');
          this.userMoved = true;
          this.offsetX = drag.offsetX + dx;
          this.offsetY = drag.offsetY + dy;
          this.redraw();
          return;
        }
      }
      if (!this.doc) return;
      const point = this.pageAt(event);
      const index = this.componentAt(point.x, point.y);
      if (index !== this.hovered) {
        this.hovered = index;
        this.redraw();
      }
      this.callbacks.onHover(index >= 0 ? this.components[index] : null, index, event);
    });
    canvas.addEventListener('pointerleave', () => {
      if (this.hovered !== -1) {
        this.hovered = -1;
        this.redraw();
      }
      this.callbacks.onHover(null, -1, null);
    });
    canvas.addEventListener('pointerup', (event) => {
      canvas.classList.remove('dragging');
      const clicked = drag && !drag.moved;
      drag = null;
      if (clicked && this.doc) {
        const point = this.pageAt(event);
        this.selectLine(this.lineAt(point.x, point.y));
      }
    });
    canvas.addEventListener('dblclick', (event) => {
      const rect = canvas.getBoundingClientRect();
      this.zoomAt(2, event.clientX - rect.left, event.clientY - rect.top);
    });
  }

  resize() {
    const rect = this.canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    this.canvas.width = Math.max(1, Math.round(rect.width * ratio));
    this.canvas.height = Math.max(1, Math.round(rect.height * ratio));
    this.canvas.style.width = rect.width + 'px';
    this.canvas.style.height = rect.height + 'px';
    // The page keeps fitting the view until the reader zooms or pans it.
    if (this.image && !this.userMoved) this.fit();
    this.draw();
  }

  redraw() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.draw();
    });
  }

  // Draws now (the test and the screenshot read the canvas right after a change).
  draw() {
    const c = this.context;
    const ratio = window.devicePixelRatio || 1;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.clearRect(0, 0, this.canvas.width, this.canvas.height);
    const image = this.showBinarised && this.binarised ? this.binarised : this.image;
    if (!image) return;
    const s = this.scale * ratio;
    c.setTransform(s, 0, 0, s, this.offsetX * ratio, this.offsetY * ratio);
    c.fillStyle = '#fff';
    c.shadowColor = 'rgba(15, 23, 42, 0.25)';
    c.shadowBlur = 12;
    c.fillRect(0, 0, this.pageWidth, this.pageHeight);
    c.shadowBlur = 0;
    c.imageSmoothingEnabled = this.scale < 1;
    c.imageSmoothingQuality = 'high';
    c.drawImage(image, 0, 0);
    if (!this.doc) return;
    const pixel = 1 / s;  // one device pixel in page units
    for (const layer of LAYERS) {
      if (!this.enabled.has(layer.id)) continue;
      const items = layer.boxes(this.doc);
      if (!Array.isArray(items)) continue;
      this.strokeBoxes(items, layer.colour, layer.width * pixel * ratio, layer.fill, layer.dash, pixel * ratio);
    }
    this.drawSelection(pixel * ratio);
  }

  strokeBoxes(items, colour, width, fill, dash, unit) {
    const c = this.context;
    c.beginPath();
    for (const item of items) {
      const box = boxOf(item);
      if (box) c.rect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    }
    if (fill) {
      c.fillStyle = fill;
      c.fill();
    }
    c.setLineDash(dash ? dash.map((d) => d * unit) : []);
    c.strokeStyle = colour;
    c.lineWidth = width;
    c.stroke();
    c.setLineDash([]);
  }

  drawSelection(unit) {
    const c = this.context;
    const line = this.selectedLine >= 0 && this.doc.lines ? this.doc.lines[this.selectedLine] : null;
    if (line && boxOf(line)) {
      const box = boxOf(line);
      c.fillStyle = 'rgba(22, 163, 74, 0.14)';
      c.fillRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
      this.strokeBoxes([line], '#15803d', 3 * unit);
      this.strokeBoxes(line.characters || [], '#7e22ce', 2 * unit);
      const character = (line.characters || [])[this.highlightedCharacter];
      if (character) this.strokeBoxes([character], '#f59e0b', 3 * unit, 'rgba(245, 158, 11, 0.3)');
    }
    const hovered = this.hovered >= 0 ? this.components[this.hovered] : null;
    if (hovered) this.strokeBoxes([hovered], '#facc15', 3 * unit, 'rgba(250, 204, 21, 0.3)');
  }
}

window.PageView = PageView;
window.PAGE_LAYERS = LAYERS;
window.boxOf = boxOf;
