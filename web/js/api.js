// The JavaScript API over the module's C entry points (web/bindings.cpp), and the message
// loop of the page's worker. Inside qkToolBoxScript (head.js), after the module.

  // Loads the module; resolves to the API: analyzePage, readPages, lastBitmap, version.
  // `moduleOptions` goes to emscripten's module factory (print, printErr, ...).
  function QKToolBox(moduleOptions) {
    return createQKToolBoxModule(moduleOptions || {}).then(makeApi);
  }

  QKToolBox.version = '@QK_VERSION@';

  const kKinds = ['bitmap', 'grey', 'rgb', 'rgba'];

  function asBytes(data, what) {
    if (data instanceof Uint8Array || data instanceof Uint8ClampedArray) return data;
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    throw new TypeError(what + ' must be a Uint8Array, Uint8ClampedArray or ArrayBuffer');
  }

  // The kind of `count` bytes of pixels for a width x height page, unless the caller said.
  function pixelKind(count, width, height, kind) {
    if (kind !== undefined) {
      if (!kKinds.includes(kind)) throw new Error("unknown pixel kind '" + kind + "' (" + kKinds.join(', ') + ')');
      return kind;
    }
    const pixels = width * height;
    if (count === pixels) return 'grey';
    if (count === 3 * pixels) return 'rgb';
    if (count === 4 * pixels) return 'rgba';
    throw new Error(count + ' bytes are neither grey, RGB nor RGBA pixels of a ' + width + ' x ' + height +
                    ' page (a packed bitmap needs kind: "bitmap")');
  }

  function makeApi(M) {
    let broken = null;  // set when the module stopped (out of memory): it cannot be used again

    // Runs `call` with `bytes` copied into the module's memory.
    function withBytes(bytes, call) {
      if (broken) throw new Error('the module stopped earlier (out of memory): load it again');
      const pointer = M._malloc(Math.max(bytes.length, 1));
      if (!pointer) throw new Error('out of memory');
      try {
        M.HEAPU8.set(bytes, pointer);
        return call(pointer);
      } catch (error) {
        // Only an abort of the module throws from inside it: its memory (at most 2 GiB)
        // ran out, since the C++ reports every other failure as a result.
        broken = String((error && error.message) || error);
        throw new Error('the analysis stopped: out of memory (the page needs more than 2 GiB here)');
      } finally {
        if (!broken) M._free(pointer);
      }
    }

    function text() {
      return M.UTF8ToString(M._qkweb_text());
    }

    function copyOut(pointer, size) {
      return M.HEAPU8.slice(pointer, pointer + size);
    }

    // Analyses one page and returns its document: the qkpage tool's JSON of a one-page file
    // (tools/qkpage/SCHEMA.md), with every component's box and the step timings unless
    // options.components or options.timings is false. `pixels` are grey (one byte a pixel,
    // 0 black), RGB, RGBA (composed over white), or with options.kind "bitmap" packed rows
    // of (width + 7) / 8 bytes, 1 black. Options: kind, threshold (0 to 255: values at or
    // below it are black; Otsu's threshold when absent), direction ('auto', 'ltr' or 'rtl':
    // how the characters of a line read, as the tool's --direction), bitonal (take a black-and-white
    // page as a bitmap, as the tool takes 1-bit files), name (the document's "file"),
    // xResolution, yResolution, source {format, compression, bitsPerSample,
    // samplesPerPixel}. A page from readPages can be passed as the options. Throws an Error
    // saying what is wrong.
    function analyzePage(pixels, width, height, options) {
      options = options || {};
      const bytes = asBytes(pixels, 'pixels');
      if (!Number.isInteger(width) || !Number.isInteger(height))
        throw new TypeError('width and height must be integers');
      const threshold = options.threshold === undefined || options.threshold === null ? -1 : options.threshold;
      if (!Number.isInteger(threshold)) throw new TypeError('threshold must be an integer from 0 to 255');
      const settings = {
        kind: pixelKind(bytes.length, width, height, options.kind),
        bitonal: !!options.bitonal,
        threshold: threshold,
        direction: options.direction === undefined ? 'auto' : String(options.direction),
        name: String(options.name === undefined ? '' : options.name),
        xResolution: options.xResolution | 0,
        yResolution: options.yResolution | 0,
        components: options.components !== false,
        timings: options.timings !== false,
      };
      if (options.source) {
        const s = options.source;
        settings.source = {
          format: String(s.format || ''), compression: String(s.compression || ''),
          bitsPerSample: s.bitsPerSample | 0, samplesPerPixel: s.samplesPerPixel | 0,
        };
      }
      const optionText = JSON.stringify(settings);
      const optionSize = M.lengthBytesUTF8(optionText) + 1;
      let ok = 0;
      withBytes(bytes, (pointer) => {
        const optionPointer = M._malloc(optionSize);
        try {
          M.stringToUTF8(optionText, optionPointer, optionSize);
          ok = M._qkweb_analyse(pointer, bytes.length, width, height, optionPointer);
        } finally {
          M._free(optionPointer);
        }
      });
      if (!ok) throw new Error(text());
      return JSON.parse(text());
    }

    // Decodes a PBM, PGM or PPM file (plain or raw, several images one after another
    // included) with the project's own decoder. Returns its pages, each {kind ("bitmap",
    // "grey" or "rgb"), width, height, pixels, xResolution, yResolution, source}, ready for
    // analyzePage(page.pixels, page.width, page.height, page). Throws an Error saying what
    // is wrong with a damaged file ("truncated", "bad header", ...).
    function readPages(data) {
      const bytes = asBytes(data, 'the file');
      let count = -1;
      withBytes(bytes, (pointer) => {
        count = M._qkweb_read(pointer, bytes.length);
      });
      if (count < 0) throw new Error(text());
      const pages = JSON.parse(text());
      pages.forEach((page, index) => {
        page.pixels = copyOut(M._qkweb_page_pixels(index), M._qkweb_page_size(index));
      });
      M._qkweb_release_pages();
      return pages;
    }

    // The bitmap that the last analyzePage analysed (the page after binarisation): {width,
    // height, stride, pixels} with rows of stride bytes, most significant bit first, 1
    // black; null before any page.
    function lastBitmap() {
      const size = M._qkweb_bitmap_size();
      if (!size) return null;
      return {
        width: M._qkweb_bitmap_width(), height: M._qkweb_bitmap_height(),
        stride: M._qkweb_bitmap_stride(), pixels: copyOut(M._qkweb_bitmap_pixels(), size),
      };
    }

    return { analyzePage, readPages, lastBitmap, version: QKToolBox.version };
  }
