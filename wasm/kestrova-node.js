#!/usr/bin/env node
// Kestrova under node, as on a console: the arguments are the program's
// (`bench`, `--help`, ...), standard input is its input, byte for byte, and
// its output goes to standard output, byte for byte.
'use strict';

const fs = require('fs');
const path = require('path');
const createKestrova = require('./kestrova.js');

createKestrova({
  arguments: process.argv.slice(2),
  // Handed over read, since the module would fetch it by URL, and node's
  // fetch takes no file paths.
  wasmBinary: fs.readFileSync(path.join(__dirname, 'kestrova.wasm')),
  printBytes: (bytes) => process.stdout.write(bytes),
  printErr: (line) => process.stderr.write(line + '\n'),
  // Input the engine has no room for yet waits in the module's host; the
  // rest of standard input waits in its pipe, as for a native program.
  onInputTaken: () => process.stdin.resume(),
}).then((engine) => {
  process.stdin.on('data', (chunk) => {
    if (!engine.input(chunk)) process.stdin.pause();
  });
  process.stdin.on('end', () => engine.endInput());
});
