// Where the file puts the API (node's module.exports, or QKToolBox on the page or worker
// scope), and the message loop of the page's analysis worker. Inside qkToolBoxScript.

  // The page's worker, started from this file's own text. Requests are {id, op, ...};
  // every reply is {id, ok, ...} or {id, ok: false, error}. It keeps the pages of the last
  // file opened so that a new threshold re-runs the analysis without sending them again.
  //   hello       {}                         loads the module -> {version}
  //   open-file   {name, bytes}              PBM/PGM/PPM through readPages; -> {pages}
  //   open-pixels {name, page}               one page of pixels (analyzePage's options) -> {pages}
  //   analyse     {index, threshold}         -> {document, bitmap}
  //   display     {index}                    -> {width, height, rgba}: the page to draw
  function serveWorker(worker) {
    let loading = null;
    let pages = [];
    let name = '';

    function api() {
      if (!loading) loading = QKToolBox();
      return loading;
    }

    function describe(page) {
      return { kind: page.kind, width: page.width, height: page.height, xResolution: page.xResolution | 0,
               yResolution: page.yResolution | 0, source: page.source, bitonal: !!page.bitonal };
    }

    // RGBA of a decoded page, for a canvas.
    function rgbaOf(page) {
      const count = page.width * page.height;
      const rgba = new Uint8ClampedArray(count * 4);
      const p = page.pixels;
      if (page.kind === 'bitmap') {
        const stride = (page.width + 7) >> 3;
        for (let y = 0, o = 0; y < page.height; ++y)
          for (let x = 0; x < page.width; ++x, o += 4) {
            const v = (p[y * stride + (x >> 3)] & (0x80 >> (x & 7))) ? 0 : 255;
            rgba[o] = rgba[o + 1] = rgba[o + 2] = v;
            rgba[o + 3] = 255;
          }
      } else if (page.kind === 'grey') {
        for (let i = 0, o = 0; i < count; ++i, o += 4) {
          rgba[o] = rgba[o + 1] = rgba[o + 2] = p[i];
          rgba[o + 3] = 255;
        }
      } else if (page.kind === 'rgb') {
        for (let i = 0, o = 0; i < count * 3; i += 3, o += 4) {
          rgba[o] = p[i]; rgba[o + 1] = p[i + 1]; rgba[o + 2] = p[i + 2];
          rgba[o + 3] = 255;
        }
      } else {
        rgba.set(p);
      }
      return rgba;
    }

    const handlers = {
      hello: (qk) => ({ version: qk.version }),
      'open-file': (qk, request) => {
        pages = [];
        name = request.name;
        pages = qk.readPages(request.bytes);
        return { pages: pages.map(describe) };
      },
      'open-pixels': (qk, request) => {
        name = request.name;
        pages = [request.page];
        return { pages: pages.map(describe) };
      },
      analyse: (qk, request) => {
        const page = pages[request.index];
        if (!page) throw new Error('no page ' + (request.index + 1));
        const options = Object.assign({}, page, { name: name, threshold: request.threshold });
        const document = qk.analyzePage(page.pixels, page.width, page.height, options);
        const bitmap = qk.lastBitmap();
        return { document: document, bitmap: bitmap, transfer: bitmap ? [bitmap.pixels.buffer] : [] };
      },
      display: (qk, request) => {
        const page = pages[request.index];
        if (!page) throw new Error('no page ' + (request.index + 1));
        const rgba = rgbaOf(page);
        return { width: page.width, height: page.height, rgba: rgba, transfer: [rgba.buffer] };
      },
    };

    worker.onmessage = (event) => {
      const request = event.data;
      api()
        .then((qk) => {
          const handler = handlers[request.op];
          if (!handler) throw new Error('unknown request ' + request.op);
          const reply = handler(qk, request);
          const transfer = reply.transfer || [];
          delete reply.transfer;
          reply.id = request.id;
          reply.ok = true;
          worker.postMessage(reply, transfer);
        })
        .catch((error) => {
          // A module that stopped is loaded afresh for the next request.
          if (/the analysis stopped|module stopped/.test(error && error.message)) loading = null;
          worker.postMessage({ id: request.id, ok: false, error: String((error && error.message) || error) });
        });
    };
  }

  function exportApi(script) {
    if (typeof module === 'object' && module !== null && typeof exports === 'object') {
      module.exports = QKToolBox;
      return;
    }
    scope.QKToolBox = QKToolBox;
    // The worker's source: this whole file, told to serve the page's requests.
    QKToolBox.workerSource = () => 'self.qkPageWorker = true;\n(' + script.toString() + ')(self);\n';
    // Starts the page's analysis worker; it works from file:// pages too. The blob's
    // address is made once and kept, for the workers started after one that failed.
    let workerUrl = null;
    QKToolBox.startWorker = () => {
      if (!workerUrl)
        workerUrl = URL.createObjectURL(new Blob([QKToolBox.workerSource()], { type: 'text/javascript' }));
      return new Worker(workerUrl);
    };
    if (scope.qkPageWorker === true) serveWorker(scope);
  }
