// The analysis of pages in WebAssembly under node, one thread: for each PBM file given,
// the fastest of ROUNDS analyses as the analysis itself times it (timings_ms.total, the
// figure the tool gives with --timings), and the fastest whole analyzePage call (with
// copying the pixels in and the document out). Prints one JSON line a page.
//   node analysis_bench.js qktoolbox.js ROUNDS page.pbm...
'use strict';

const fs = require('node:fs');
const path = require('node:path');

async function main() {
  const [modulePath, rounds, ...files] = process.argv.slice(2);
  const qk = await require(path.resolve(modulePath))();
  for (const file of files) {
    const page = qk.readPages(fs.readFileSync(file))[0];
    let analysis = Infinity;
    let call = Infinity;
    for (let i = 0; i < Number(rounds); ++i) {
      const started = performance.now();
      const doc = qk.analyzePage(page.pixels, page.width, page.height, page);
      call = Math.min(call, performance.now() - started);
      analysis = Math.min(analysis, doc.timings_ms.total);
    }
    console.log(JSON.stringify({ file: path.basename(file), analysis_ms: analysis, call_ms: call }));
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
