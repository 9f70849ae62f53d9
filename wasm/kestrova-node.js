#!/usr/bin/env node
// Kestrova under node, as on a console: the arguments are the program's
// (`bench`, `--help`, ...), standard input is its input, byte for byte, and
// its lines go to standard output.
'use strict';

const fs = require('fs');
const path = require('path');
const createKestrova = require('./kestrova.js');

createKestrova({
  arguments: process.argv.slice(2),
  // Handed over read, since the module would fetch it by URL, and node's
  // fetch takes no file paths.
  wasmBinary: fs.readFileSync(path.join(__dirname, 'kestrova.wasm')),
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
}).then((engine) => {
  process.stdin.on('data', (chunk) => engine.input(chunk));
  process.stdin.on('end', () => engine.endInput());
});
