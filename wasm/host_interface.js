// The module's side of the host interface: input goes in as text or bytes,
// output leaves line by line through Module.print (and Module.printErr), or
// byte for byte through Module.printBytes where the host gives one. All are
// called on the host's thread; the engine reads on its own.

// The engine holds a pipe's worth of input (wasm/fed_input.h); what it has
// no room for waits here, in order, until its reader has taken what it held.
const waitingInput = [];
let inputEnding = false;
// Bytes go over through one buffer of the module's memory, allocated once,
// so that a message of many megabytes asks the module for no more memory.
const INPUT_PIECE = 65536;
let inputBuffer = 0;

// How many of the bytes the engine took. Once the program has ended (ABORT
// is the runtime's own flag) nothing reads them, and they are dropped.
function handOver(bytes) {
  if (ABORT) return bytes.length;
  if (!inputBuffer) inputBuffer = _malloc(INPUT_PIECE) >>> 0;
  if (!inputBuffer) return 0;
  let taken = 0;
  while (taken < bytes.length) {
    const piece = bytes.subarray(taken, taken + INPUT_PIECE);
    // The memory may have grown, on any thread, since it was last looked at.
    new Uint8Array(wasmMemory.buffer, inputBuffer, piece.length).set(piece);
    const took = _kestrova_input(inputBuffer, piece.length);
    taken += took;
    if (took < piece.length) break;
  }
  return taken;
}

// Hands the engine text (a string, sent as UTF-8) or bytes (a Uint8Array or
// a node Buffer), exactly as given: a host that sends whole commands ends
// each with "\n". True when the engine took it all at once; otherwise the
// rest waits, and Module.onInputTaken, where the host gives one, is called
// once nothing waits any more (node pauses its standard input meanwhile).
Module['input'] = function (data) {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  if (!(bytes instanceof Uint8Array) || bytes.length === 0 || inputEnding) return waitingInput.length === 0;
  if (waitingInput.length > 0) {
    waitingInput.push(bytes.slice());
    return false;
  }
  const taken = handOver(bytes);
  if (taken === bytes.length) return true;
  waitingInput.push(bytes.slice(taken));
  return false;
};

// Called by the engine's reader, through the host's thread, once it has
// made room.
Module['handOverWaitingInput'] = function () {
  while (waitingInput.length > 0) {
    const bytes = waitingInput[0];
    const taken = handOver(bytes);
    if (taken < bytes.length) {
      waitingInput[0] = bytes.subarray(taken);
      return;
    }
    waitingInput.shift();
  }
  if (inputEnding && !ABORT) _kestrova_end_input();
  if (Module['onInputTaken']) Module['onInputTaken']();
};

// No more input: the engine reads what is left, the waiting input too, then
// meets the end of input as it would on a console.
Module['endInput'] = function () {
  if (inputEnding) return;
  inputEnding = true;
  if (waitingInput.length === 0 && !ABORT) _kestrova_end_input();
};

// Print hands over text, decoded from UTF-8, which changes any bytes that
// are not UTF-8; a host that passes the output on as bytes takes each line
// exactly as the engine wrote it, with its line end.
if (Module['printBytes']) {
  let line = [];
  Module['stdout'] = function (byte) {
    line.push(byte & 0xff);  // handed over as signed bytes
    if (byte === 10) {
      Module['printBytes'](Uint8Array.from(line));
      line = [];
    }
  };
}
