// Short sounds made on the spot with WebAudio: nothing to download. Where the
// browser has no audio (or refuses it before the player has touched the
// page) the game goes on silently.

// Each sound is a few tones: [frequency Hz, start s, length s].
const SOUNDS = {
  move: [[520, 0, 0.06]],
  capture: [
    [330, 0, 0.05],
    [250, 0.05, 0.07],
  ],
  check: [
    [660, 0, 0.07],
    [880, 0.08, 0.09],
  ],
  end: [
    [523, 0, 0.15],
    [659, 0.12, 0.15],
    [784, 0.24, 0.3],
  ],
};

export class Sounds {
  constructor(muted = false) {
    this.muted = muted;
    this.context = null;
  }

  play(name) {
    if (this.muted || !SOUNDS[name]) return;
    try {
      this.context ??= new AudioContext();
      const start = this.context.currentTime;
      for (const [frequency, at, length] of SOUNDS[name]) this.tone(frequency, start + at, length);
    } catch {
      this.context = null;
    }
  }

  tone(frequency, at, length) {
    const oscillator = this.context.createOscillator();
    const gain = this.context.createGain();
    oscillator.type = 'triangle';
    oscillator.frequency.value = frequency;
    gain.gain.setValueAtTime(0.15, at);
    gain.gain.exponentialRampToValueAtTime(0.001, at + length);
    oscillator.connect(gain).connect(this.context.destination);
    oscillator.start(at);
    oscillator.stop(at + length);
  }
}
