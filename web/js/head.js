// qktoolbox.js: the QKToolBox library and its page analysis compiled to WebAssembly, in
// one file that runs in a page, in a Web Worker and under node. It is this head, the
// module that emscripten makes, api.js, worker.js and tail.js, in that order. The whole file is one
// function so that a page opened from file:// can start a worker from its source text
// (browsers refuse workers from file:// addresses, but not from blobs).
(function qkToolBoxScript(scope) {
