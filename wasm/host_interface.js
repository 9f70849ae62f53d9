// The module's side of the host interface: input goes in as text or bytes,
// output leaves line by line through Module.print (and Module.printErr).
// Both are called on the host's thread; the engine reads on its own.

// Hands the engine text (a string, sent as UTF-8) or bytes (a Uint8Array or
// a node Buffer), exactly as given: a host that sends whole commands ends
// each with "\n".
Module['input'] = function (data) {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  if (!(bytes instanceof Uint8Array) || bytes.length === 0) return;
  const address = _malloc(bytes.length);
  if (!address) return;
  HEAPU8.set(bytes, address);
  _kestrova_input(address, bytes.length);
  _free(address);
};

// No more input: the engine reads what is left, then meets the end of input
// as it would on a console.
Module['endInput'] = function () {
  _kestrova_end_input();
};
