// Time controls and the two clocks of a game.
//
// A control is either a clock, {kind: 'clock', baseMs, incrementMs}, as on
// the common sites ("3+2": three minutes each and two seconds added after
// every move), or a fixed time per move for the engine, {kind: 'move',
// moveMs}, with no clock for the player.

export const PRESETS = ['1+0', '3+0', '3+2', '5+3', '10+5', '15+10', '30+0'];
export const MOVE_TIMES_MS = [200, 500, 1000, 2000, 5000, 10000];
export const CUSTOM_LIMITS = { minutes: { least: 0.25, most: 180 }, increment: { least: 0, most: 60 } };

// "3+2" and "move:1000" as the page's select and the saved game write them;
// null for anything else.
export function controlOfText(text) {
  const clock = /^(\d+(?:\.\d+)?)\+(\d+)$/.exec(String(text));
  if (clock) return clockControl(Number(clock[1]), Number(clock[2]));
  const move = /^move:(\d+)$/.exec(String(text));
  if (move && MOVE_TIMES_MS.includes(Number(move[1]))) return { kind: 'move', moveMs: Number(move[1]) };
  return null;
}

// Minutes and seconds of increment as a player types them; null outside the
// limits the page offers.
export function clockControl(minutes, incrementSeconds) {
  const { minutes: m, increment: i } = CUSTOM_LIMITS;
  if (!Number.isFinite(minutes) || minutes < m.least || minutes > m.most) return null;
  if (!Number.isInteger(incrementSeconds) || incrementSeconds < i.least || incrementSeconds > i.most) return null;
  return { kind: 'clock', baseMs: Math.round(minutes * 60000), incrementMs: incrementSeconds * 1000 };
}

export function textOfControl(control) {
  if (control.kind === 'move') return `move:${control.moveMs}`;
  return `${control.baseMs / 60000}+${control.incrementMs / 1000}`;
}

// The control as a PGN TimeControl tag gives it: seconds and increment, or
// "-" when the game had no clock.
export function pgnTimeControl(control) {
  return control.kind === 'clock' ? `${control.baseMs / 1000}+${control.incrementMs / 1000}` : '-';
}

// "1:05", "0:09.4" under ten seconds, "0:00.0" for a fallen flag.
export function clockText(ms) {
  const clamped = Math.max(0, ms);
  if (clamped < 10000) return `0:0${(Math.floor(clamped / 100) / 10).toFixed(1)}`;
  const seconds = Math.floor(clamped / 1000);
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor(seconds / 60) % 60;
  const rest = String(seconds % 60).padStart(2, '0');
  return hours ? `${hours}:${String(minutes).padStart(2, '0')}:${rest}` : `${minutes}:${rest}`;
}

// The clocks of both sides: the side to move's runs, a move stops it and
// adds the increment. `now` is the time source, in milliseconds.
export class Clocks {
  constructor(control, { now = () => performance.now(), remaining = null, running = null } = {}) {
    this.control = control;
    this.now = now;
    this.remainingMs = remaining ? { ...remaining } : { w: control.baseMs, b: control.baseMs };
    this.running = null;
    this.since = 0;
    if (running) this.start(running);
  }

  start(side) {
    this.stop();
    this.running = side;
    this.since = this.now();
  }

  // Both clocks stopped where they stand.
  stop() {
    if (this.running) this.remainingMs[this.running] -= this.now() - this.since;
    this.running = null;
  }

  left(side) {
    const used = this.running === side ? this.now() - this.since : 0;
    return this.remainingMs[side] - used;
  }

  // How long the running clock has run since it was started.
  runningFor() {
    return this.running ? this.now() - this.since : 0;
  }

  // `side` has moved: its increment is added and the other side's clock runs.
  moved(side) {
    this.stop();
    this.remainingMs[side] += this.control.incrementMs;
    this.start(side === 'w' ? 'b' : 'w');
  }

  // The side whose flag has fallen, or null.
  flagged() {
    return this.running && this.left(this.running) <= 0 ? this.running : null;
  }

  // The times as they stand, for saving: a reload continues from them.
  snapshot() {
    return { w: Math.max(0, this.left('w')), b: Math.max(0, this.left('b')), running: this.running };
  }
}
