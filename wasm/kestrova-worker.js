// Kestrova in a browser's Web Worker, for a page or any web GUI:
//
//   const engine = new Worker('kestrova-worker.js');
//   engine.onmessage = (event) => console.log(event.data);  // "uciok", "bestmove e2e4", ...
//   engine.postMessage('uci');
//
// A string posted to the worker is input for the engine; a line end is added
// where the string has none, so that one message is one command (a string may
// also carry several lines). A Uint8Array is input too, its bytes passed on
// exactly as they are. Each line the engine writes comes back as one string
// message, without its line end. Posting {end: true} ends the input, as
// closing a console's input would. Any other message is passed over. A
// message of any length is taken: what the engine has no room for yet waits
// here, and a line longer than 4 MiB is answered as an unknown command.
//
// The page must be cross-origin isolated (served with the headers
// Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
// require-corp), as the engine's threads share memory. kestrova.js,
// kestrova.wasm and kestrova.worker.js are loaded from beside this file.
'use strict';

importScripts('kestrova.js');

let engine = null;
let running = true;
const early = [];

function deliver(message) {
  if (!running) return;
  if (typeof message === 'string') {
    engine.input(message.endsWith('\n') ? message : message + '\n');
  } else if (message instanceof Uint8Array) {
    engine.input(message);
  } else if (message !== null && typeof message === 'object' && message.end === true) {
    engine.endInput();
  }
}

self.onmessage = (event) => {
  if (engine) deliver(event.data);
  else early.push(event.data);
};

createKestrova({
  arguments: [],
  mainScriptUrlOrBlob: new URL('kestrova.js', self.location.href).href,
  print: (line) => self.postMessage(line),
  printErr: (line) => console.error(line),
  // After "quit" (or the end of input) the engine is gone: later messages
  // have no one to read them.
  onExit: () => {
    running = false;
  },
}).then((module) => {
  engine = module;
  for (const message of early.splice(0)) deliver(message);
});
