// The page: a game against Kestrova on a clock, with its record, hints,
// analysis and a review. chess.js keeps the game and its rules,
// cm-chessboard shows it and takes the player's moves, the engine answers
// from its Web Worker.

import { Chess, DEFAULT_POSITION } from 'chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from 'cm-chessboard/src/extensions/arrows/Arrows.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';
import { moveOfText, scoreText } from './uci_info.js';
import { PRESETS, MOVE_TIMES_MS, Clocks, clockControl, clockText, controlOfText, pgnTimeControl } from './clock.js';
import { other, outcomeOfAgreement, outcomeOfFlag, outcomeOfPosition, outcomeOfResignation } from './outcome.js';
import { gameOfText, moveText, pgnDate, pgnOfGame, replay } from './record.js';
import { cappedCp, markCounts, markedMoves } from './review.js';
import { restoredGame, savedForm } from './saved_game.js';
import { AnalysisView, sansOfLine } from './analysis_view.js';
import { loadSaved, save } from './storage.js';
import { Sounds } from './sound.js';
import { moveInWords, squareInWords } from './words.js';
import { BoardKeys } from './board_keys.js';

// The engine's calibrated levels (its UCI_Elo), and 0 for its full strength,
// with the deepest iteration each level searches (the engine's own table):
// a hint is the move the chosen strength finds at its full depth.
const STRENGTHS = [0, 600, 800, 1000, 1200, 1400, 1600];
const LEVEL_DEPTHS = { 600: 1, 800: 2, 1000: 2, 1200: 3, 1400: 4, 1600: 6 };
const FULL_STRENGTH_HINT_MS = 1000;
// The engine is told its clock less a reserve for the moves still to come:
// each of them costs at least the time of the quickest answer the engine can
// give through the page (a line to the engine and back, the page's own work,
// a search that stops at its first look at the clock), which on a slow phone
// is far more than the engine can know. The reserve holds that many of the
// quickest answers seen (a book move's, or an idle "isready"'s if slower),
// so that even a long game at 1+0 ends before the flag.
//
// Of the rest, the engine is told only a share: its time rules pace a game as
// if each move cost no more than its search, and on a phone a long game at
// 1+0 still has many moves to make when the clock runs low.
const RESERVE_ANSWERS = 30;
const CLOCK_SHARE_TOLD = 2 / 3;
const LEAST_ANSWER_MS = 20;
const ROUND_TRIPS_KEPT = 8;
// A draw offer is accepted when the engine's score for itself is at most
// this, in hundredths of a pawn: a level game or a worse one.
const DRAW_ACCEPT_CP = 25;
const DRAW_JUDGE_MS = 500;
const REVIEW_MS_PER_POSITION = 300;
const ANALYSIS_LINES = 3;
const DEFAULT_CONTROL = 'move:1000';
const CLOCK_TICK_MS = 100;

const $ = (id) => document.getElementById(id);
const elements = {
  board: $('board'),
  colour: $('colour'),
  control: $('control'),
  customControl: $('custom-control'),
  customMinutes: $('custom-minutes'),
  customIncrement: $('custom-increment'),
  strength: $('strength'),
  newGame: $('new-game'),
  takeBack: $('take-back'),
  flip: $('flip'),
  mute: $('mute'),
  hint: $('hint'),
  offerDraw: $('offer-draw'),
  resign: $('resign'),
  analysisOn: $('analysis-on'),
  status: $('status'),
  notice: $('notice'),
  announce: $('announce'),
  squareReader: $('square-reader'),
  analysis: $('analysis'),
  analysisLines: $('analysis-lines'),
  evalBar: $('eval-bar'),
  evalFill: $('eval-fill'),
  thinking: $('thinking'),
  moves: $('moves'),
  hintCount: $('hint-count'),
  first: $('first'),
  back: $('back'),
  forward: $('forward'),
  live: $('live'),
  review: $('review'),
  reviewSummary: $('review-summary'),
  recordText: $('record-text'),
  copyPgn: $('copy-pgn'),
  downloadPgn: $('download-pgn'),
  startFrom: $('start-from'),
  recordStatus: $('record-status'),
  typedMove: $('typed-move'),
  moveInput: $('move-input'),
  clocks: { top: $('clock-top'), bottom: $('clock-bottom') },
};

for (const preset of PRESETS) elements.control.add(new Option(preset, preset));
elements.control.add(new Option('Custom…', 'custom'));
for (const ms of MOVE_TIMES_MS) elements.control.add(new Option(`${ms / 1000} s a move`, `move:${ms}`));
for (const elo of STRENGTHS) elements.strength.add(new Option(elo === 0 ? 'Full' : `About ${elo} Elo`, String(elo)));

const analysisView = new AnalysisView({
  panel: elements.analysis,
  lines: elements.analysisLines,
  bar: elements.evalBar,
  fill: elements.evalFill,
});

const board = new Chessboard(elements.board, {
  position: DEFAULT_POSITION,
  assetsUrl: './assets/',
  style: { cssClass: 'default', showCoordinates: true, animationDuration: 150 },
  extensions: [
    { class: Markers, props: { autoMarkers: MARKER_TYPE.frame } },
    { class: Arrows },
    { class: PromotionDialog },
  ],
});

// --- the state: the settings, the game in progress, what the page shows

const settings = {
  colour: 'white',
  control: DEFAULT_CONTROL,
  custom: { minutes: 5, increment: 3 },
  elo: 0,
  muted: false,
  analysis: false,
};
// The game: where it started, its moves, the plies played after a hint, the
// player's side, the level and control it is played at, its clocks and its
// outcome (null while it goes on). `chess` is its live position.
let game = null;
// The ply shown while looking back, or null for the live position.
let viewPly = null;
// The searches the page waits for: the engine's own move, and at most one
// helper (analysis, hint, draw judgement or review) when the engine is not
// thinking for its own move.
let moveSearch = null;
let helperSearch = null;
let drawOfferPending = false;
// Resolves when the board has drawn the position last given to it.
let boardShown = Promise.resolve();
let storageWarned = false;
const sounds = new Sounds();

function playerToMove() {
  return game && !game.outcome && game.chess.turn() === game.player;
}

function engineToMove() {
  return game && !game.outcome && game.chess.turn() !== game.player;
}

// --- the engine

const NOT_ISOLATED =
  'The engine cannot run here: the page needs cross-origin isolation, which this browser did not give it (it needs a secure address such as https or localhost, with service workers allowed).';
let engine = null;

function startEngine() {
  engine = new Engine(new Worker('./engine/kestrova-worker.js'), {
    onReady: () => restoreOrStart(),
    onFailure: (text) => showStatus(`The engine failed: ${text}`, 'error'),
  });
}

if (self.crossOriginIsolated) {
  showStatus('Starting the engine…');
  startEngine();
} else if (window.isSecureContext && navigator.serviceWorker) {
  // The service worker is being set up and will reload the page; if it does
  // not, the browser refused it.
  showStatus('Preparing the page for the engine…');
  setTimeout(() => showStatus(NOT_ISOLATED, 'error'), 8000);
} else {
  showStatus(NOT_ISOLATED, 'error');
}

function startFenForEngine() {
  return game.startFen === DEFAULT_POSITION ? null : game.startFen;
}

function stopHelper() {
  if (helperSearch) engine.abandon(helperSearch);
  helperSearch = null;
}

// Runs a helper search unless the engine thinks for its own move; the
// helper answers through `onInfo` and `onDone`.
function runHelper(plies, options) {
  stopHelper();
  if (moveSearch) return null;
  const search = engine.search(startFenForEngine(), game.moves.slice(0, plies), {
    ...options,
    onInfo: (info, lines) => search === helperSearch && options.onInfo?.(info, lines),
    onDone: (move, lines) => {
      if (search !== helperSearch) return;
      helperSearch = null;
      options.onDone?.(move, lines);
    },
  });
  helperSearch = search;
  return search;
}

// --- a new game, a saved game, a game from a FEN or PGN

function currentControl() {
  if (elements.control.value !== 'custom') return controlOfText(elements.control.value);
  return clockControl(Number(elements.customMinutes.value), Number(elements.customIncrement.value));
}

function newGame(start = { startFen: DEFAULT_POSITION, moves: [] }) {
  const control = currentControl();
  if (!control) {
    showStatus('A custom time is from 0.25 to 180 minutes, with an increment from 0 to 60 whole seconds.', 'error');
    return;
  }
  readSettings();
  const chess = replay(start.startFen, start.moves);
  const player = settings.colour === 'black' ? 'b' : 'w';
  const clocks = control.kind === 'clock' ? new Clocks(control, { running: chess.turn() }) : null;
  beginGame({
    startFen: start.startFen,
    moves: [...start.moves],
    hints: [],
    player,
    elo: settings.elo,
    control,
    clocks,
    outcome: null,
    review: null,
    chess,
  });
}

// The game in `next` replaces the one on the page: the searches of the old
// one are passed over and the board shows the new position in its first
// frame.
function beginGame(next) {
  engine.newGame();
  moveSearch = null;
  helperSearch = null;
  drawOfferPending = false;
  game = next;
  // The game's moves as chess.js records them, kept as they are played:
  // chess.js rebuilds its history from the start each time it is asked.
  game.history = game.chess.history({ verbose: true });
  viewPly = null;
  elements.thinking.textContent = '';
  elements.reviewSummary.textContent = '';
  // The old game's status ends with it: a "Your move." left standing would
  // invite a click that the board, until it has drawn the new game, refuses.
  showStatus('');
  showPositionAtOnce(game.chess.fen(), game.player === 'w' ? COLOR.white : COLOR.black);
  refresh();
  nextTurn();
}

// A game named in the address comes first; else the saved game goes on;
// else a new game starts.
function restoreOrStart() {
  const saved = loadSaved();
  if (saved?.settings) applySettings(saved.settings);
  const restored = saved?.game && !location.hash ? restoredGame(saved.game, STRENGTHS) : null;
  if (restored) {
    if (!restored.outcome) showNotice('The game goes on where it was left.');
    beginGame(restored);
    return;
  }
  const address = gameOfAddress();
  // A reload continues the game rather than opening the address again.
  history.replaceState(null, '', location.pathname + location.search);
  if (address.colour) elements.colour.value = address.colour;
  const chess = new Chess();
  const refused = address.moves.find((text) => !tryMove(chess, moveOfText(text) ?? {})) ?? null;
  newGame({ startFen: DEFAULT_POSITION, moves: chess.history({ verbose: true }).map(moveText) });
  if (refused !== null)
    showNotice(`The game from the address stops before ${refused.slice(0, 10)}, which is not legal there.`);
}

// A game may be opened where it stands, as page.html#colour=black&moves=f2f3,e7e5.
function gameOfAddress() {
  const fields = new URLSearchParams(location.hash.slice(1));
  const colour = fields.get('colour');
  const moves = (fields.get('moves') ?? '').split(/[\s,]+/).filter(Boolean);
  return { colour: colour === 'white' || colour === 'black' ? colour : null, moves };
}

function keep() {
  const state = game ? { settings, game: savedForm(game) } : { settings };
  if (!save(state) && !storageWarned) {
    storageWarned = true;
    showNotice('This browser keeps nothing for the page (its storage is full or turned off): a reload starts afresh.');
  }
}

function readSettings() {
  settings.colour = elements.colour.value;
  settings.control = elements.control.value;
  settings.custom = {
    minutes: Number(elements.customMinutes.value),
    increment: Number(elements.customIncrement.value),
  };
  settings.elo = Number(elements.strength.value);
  settings.analysis = elements.analysisOn.checked;
}

function applySettings(saved) {
  if (saved.colour === 'white' || saved.colour === 'black') elements.colour.value = saved.colour;
  if (saved.control === 'custom' || controlOfText(saved.control)) elements.control.value = saved.control;
  if (saved.custom && clockControl(Number(saved.custom.minutes), Number(saved.custom.increment))) {
    elements.customMinutes.value = String(saved.custom.minutes);
    elements.customIncrement.value = String(saved.custom.increment);
  }
  if (STRENGTHS.includes(saved.elo)) elements.strength.value = String(saved.elo);
  elements.analysisOn.checked = saved.analysis === true;
  setMuted(saved.muted === true);
  elements.customControl.hidden = elements.control.value !== 'custom';
  readSettings();
}

// --- the course of the game

function nextTurn() {
  board.disableMoveInput();
  board.removeArrows();
  if (!game.outcome) {
    const outcome = outcomeOfPosition(game.chess);
    if (outcome) {
      finish(outcome);
      return;
    }
  }
  if (game.outcome) {
    showStatus(`Game over. ${game.outcome.reason}`, 'result');
  } else if (playerToMove()) {
    offerMoveInput();
    if (game.clocks) measureRoundTrip();
  } else {
    showStatus('Kestrova is thinking…');
    if (!moveSearch) startEngineMove();
  }
  updateButtons();
  analyseIfWanted();
  keep();
}

// The board takes the player's move once it has shown the last one: a
// click while a piece still slides would be lost.
function offerMoveInput() {
  const current = game;
  const ply = game.moves.length;
  boardShown.then(() => {
    if (game !== current || game.moves.length !== ply || !playerToMove() || viewPly !== null) return;
    showStatus('Your move.');
    board.enableMoveInput(handleInput, game.player);
  });
}

function startEngineMove() {
  stopHelper();
  showAnalysis(null);
  const limits = game.clocks ? clockLimits() : { moveMs: game.control.moveMs };
  moveSearch = engine.search(startFenForEngine(), game.moves, {
    limits,
    elo: game.elo,
    book: true,
    onInfo: (info) => showThinking(info),
    onDone: (move, lines) => {
      moveSearch = null;
      playEngineMove(move, lines);
    },
  });
}

const roundTrips = [];
// The quickest any of the engine's moves has come back on a clock, as the
// page measured it.
let quickestAnswerMs = Infinity;

function measureRoundTrip() {
  engine.ping().then((ms) => {
    roundTrips.push(ms);
    if (roundTrips.length > ROUND_TRIPS_KEPT) roundTrips.shift();
  });
}

function clockLimits() {
  const side = game.chess.turn();
  const quickest = Number.isFinite(quickestAnswerMs) ? quickestAnswerMs : 0;
  const reserve = RESERVE_ANSWERS * Math.max(LEAST_ANSWER_MS, quickest, ...roundTrips);
  const told = (who) => {
    const left = game.clocks.left(who);
    return Math.max(1, Math.round(who === side ? (left - reserve) * CLOCK_SHARE_TOLD : left));
  };
  const increment = game.control.incrementMs;
  return { wtime: told('w'), btime: told('b'), winc: increment, binc: increment };
}

// A flag that fell while a move was on its way ends the game before the
// move counts: the clock ticks only every CLOCK_TICK_MS.
function flagFallen() {
  const side = game.clocks?.flagged();
  if (side) finish(outcomeOfFlag(game.chess, side));
  return Boolean(side);
}

function playEngineMove(move) {
  if (!engineToMove() || flagFallen()) return;
  const side = game.chess.turn();
  const played = move && tryMove(game.chess, move);
  if (!played) {
    showStatus(`Kestrova answered with a move that is not legal here: ${JSON.stringify(move)}`, 'error');
    return;
  }
  if (game.clocks) {
    quickestAnswerMs = Math.min(quickestAnswerMs, game.clocks.runningFor());
    game.clocks.moved(side);
  }
  afterMove(played);
  if (drawOfferPending && !game.outcome && playerToMove()) judgeDrawOffer();
}

function playPlayerMove(move) {
  if (!playerToMove() || viewPly !== null || flagFallen()) {
    board.setPosition(game.chess.fen(), false);
    return false;
  }
  const played = tryMove(game.chess, move);
  if (!played) {
    board.setPosition(game.chess.fen(), true);
    return false;
  }
  game.clocks?.moved(game.player);
  afterMove(played);
  return true;
}

function afterMove(played) {
  game.moves.push(moveText(played));
  game.history.push(played);
  // The engine's clock runs from here: it thinks while the page draws.
  if (engineToMove() && !outcomeOfPosition(game.chess)) startEngineMove();
  announce(moveInWords(played));
  sounds.play(played.san.includes('+') || played.san.includes('#') ? 'check' : played.captured ? 'capture' : 'move');
  board.removeArrows();
  refresh(true);
  nextTurn();
}

// A move if chess.js finds it legal; null for anything else.
function tryMove(chess, move) {
  try {
    return chess.move(move);
  } catch {
    return null;
  }
}

function finish(outcome) {
  game.outcome = outcome;
  game.clocks?.stop();
  drawOfferPending = false;
  if (moveSearch) engine.abandon(moveSearch);
  moveSearch = null;
  stopHelper();
  board.disableMoveInput();
  showStatus(`Game over. ${outcome.reason}`, 'result');
  announce(`Game over. ${outcome.reason}`);
  sounds.play('end');
  refresh();
  updateButtons();
  analyseIfWanted();
  keep();
}

function takeBack() {
  if (!game || game.outcome || game.moves.length === 0) return;
  // Back to the player's turn, with one of the player's moves undone; when
  // the engine made the only move, there is none to take back.
  const moves = game.moves.slice(0, -1);
  while (moves.length > 0 && replay(game.startFen, moves).turn() !== game.player) moves.pop();
  const chess = replay(game.startFen, moves);
  if (chess.turn() !== game.player) return;
  if (moveSearch) engine.abandon(moveSearch);
  moveSearch = null;
  stopHelper();
  game.chess = chess;
  game.moves = moves;
  game.history = chess.history({ verbose: true });
  game.hints = game.hints.filter((ply) => ply < moves.length);
  game.clocks?.start(game.chess.turn());
  viewPly = null;
  elements.thinking.textContent = '';
  announce('Move taken back.');
  refresh();
  nextTurn();
}

function tick() {
  if (!game?.clocks) return;
  showClocks();
  const flagged = game.outcome ? null : game.clocks.flagged();
  if (flagged) finish(outcomeOfFlag(game.chess, flagged));
}

// --- resign, draw offers, hints

function resign() {
  if (!game || game.outcome) return;
  finish(outcomeOfResignation(game.player));
}

function offerDraw() {
  if (!game || game.outcome) return;
  if (engineToMove()) {
    drawOfferPending = true;
    showNotice('Your draw offer stands: Kestrova answers it after its move.');
    return;
  }
  judgeDrawOffer();
}

// The engine weighs the position at full strength for a moment and accepts
// when its score for itself says the game is level or worse for it.
function judgeDrawOffer() {
  drawOfferPending = false;
  showNotice('Kestrova considers your draw offer…');
  runHelper(game.moves.length, {
    limits: { moveMs: DRAW_JUDGE_MS },
    onDone: (_move, lines) => {
      if (!playerToMove()) return;
      const score = lines[0]?.score;
      if (!score) {
        showNotice('Kestrova declines the draw: it could not weigh the position.');
      } else {
        const forEngine = -cappedCp(score);
        if (forEngine <= DRAW_ACCEPT_CP) {
          showNotice(
            `Kestrova accepts the draw: it judges the position ${forEngine < -DRAW_ACCEPT_CP ? 'worse for itself' : 'level'} (${scoreText(score, game.chess.turn() === 'w')}).`,
          );
          finish(outcomeOfAgreement());
          return;
        }
        showNotice(
          `Kestrova declines the draw: it judges its position better (${scoreText(score, game.chess.turn() === 'w')} from White's side).`,
        );
      }
      analyseIfWanted();
    },
  });
}

function askHint() {
  if (!game || game.outcome) return;
  if (!playerToMove()) {
    showNotice('Kestrova is thinking: ask for a hint when it is your move.');
    return;
  }
  if (viewPly !== null) showLive();
  const depth = LEVEL_DEPTHS[game.elo];
  const ply = game.moves.length;
  showNotice('Looking for a hint…');
  runHelper(ply, {
    limits: depth ? { depth } : { moveMs: FULL_STRENGTH_HINT_MS },
    onDone: (move) => {
      if (!playerToMove() || game.moves.length !== ply) return;
      const hinted = move && tryMove(new Chess(game.chess.fen()), move);
      if (!hinted) {
        showNotice('No hint could be found.');
        return;
      }
      if (!game.hints.includes(ply)) game.hints.push(ply);
      board.removeArrows();
      board.addArrow(ARROW_TYPE.info, hinted.from, hinted.to);
      showNotice(`Hint: ${hinted.san}. ${moveInWords(hinted)}`);
      announce(`Hint: ${moveInWords(hinted)}`);
      refresh();
      keep();
      analyseIfWanted();
    },
  });
}

// --- looking back through the game

function showPly(ply) {
  if (!game) return;
  const last = game.moves.length;
  const target = Math.max(0, Math.min(last, ply));
  if (target === last) {
    showLive();
    return;
  }
  viewPly = target;
  board.disableMoveInput();
  board.removeArrows();
  boardShown = board.setPosition(replay(game.startFen, game.moves.slice(0, target)).fen(), true);
  refresh(false, false);
  showStatus(`Looking back: the position after ${target === 0 ? 'no moves' : moveLabel(target - 1)}.`);
  updateButtons();
  analyseIfWanted();
}

function showLive() {
  if (viewPly === null) return;
  viewPly = null;
  refresh(true);
  nextTurnShown();
}

// Back at the live position: the player may move again (the engine's search,
// if any, has gone on meanwhile).
function nextTurnShown() {
  board.disableMoveInput();
  if (game.outcome) showStatus(`Game over. ${game.outcome.reason}`, 'result');
  else if (playerToMove()) offerMoveInput();
  else showStatus('Kestrova is thinking…');
  updateButtons();
  analyseIfWanted();
}

function moveLabel(ply) {
  const chess = replay(game.startFen, game.moves.slice(0, ply + 1));
  const history = chess.history({ verbose: true });
  const move = history[history.length - 1];
  const number = Number(move.before.split(' ')[5]);
  return `${number}${move.color === 'w' ? '.' : '...'} ${move.san}`;
}

// --- analysis and review

// The analysis runs for the position shown when the game is over, when
// looking back, or on the player's turn with the switch on; never while the
// engine thinks for its own move, which has the engine to itself.
function analyseIfWanted() {
  if (!engine || !game) return;
  const wanted = (game.outcome || viewPly !== null || elements.analysisOn.checked) && !moveSearch && !game.reviewing;
  if (!wanted) {
    if (helperSearch?.analysis) stopHelper();
    showAnalysis(null);
    return;
  }
  if (helperSearch && !helperSearch.analysis) return;
  const plies = viewPly ?? game.moves.length;
  const position = replay(game.startFen, game.moves.slice(0, plies));
  showAnalysis(position, []);
  if (position.isGameOver()) return;
  const search = runHelper(plies, {
    limits: { infinite: true },
    lines: ANALYSIS_LINES,
    onInfo: (_info, lines) => showAnalysis(position, lines),
  });
  if (search) search.analysis = true;
}

function showAnalysis(position, lines = []) {
  if (position === null) analysisView.hide();
  else analysisView.show(position, lines, board.getOrientation() === COLOR.black);
}

// Every position of the game searched in turn at full strength; each of the
// player's moves is then marked by what it lost against the best.
function startReview() {
  if (!game?.outcome || game.reviewing) return;
  stopHelper();
  game.reviewing = true;
  showAnalysis(null);
  const positions = game.moves.length + 1;
  const scores = new Array(positions).fill(null);
  const bests = new Array(positions).fill(null);
  let ply = 0;
  const step = () => {
    if (!game.reviewing) return;
    elements.reviewSummary.textContent = `Reviewing: position ${ply + 1} of ${positions}…`;
    const position = replay(game.startFen, game.moves.slice(0, ply));
    if (position.isGameOver()) {
      scores[ply] = position.isCheckmate() ? { mate: 0 } : { cp: 0 };
      advance();
      return;
    }
    runHelper(ply, {
      limits: { moveMs: REVIEW_MS_PER_POSITION },
      onDone: (move, lines) => {
        scores[ply] = lines[0]?.score ?? { cp: 0 };
        bests[ply] = move;
        advance();
      },
    });
  };
  const advance = () => {
    ply += 1;
    if (ply < positions) step();
    else finishReview(scores, bests);
  };
  step();
}

function finishReview(scores, bests) {
  game.reviewing = false;
  const marks = markedMoves(game, scores, bests);
  game.review = marks;
  refresh(false, viewPly === null);
  elements.reviewSummary.replaceChildren();
  const heading = document.createElement('p');
  heading.textContent = `Review of your moves: ${markCounts(marks)}.`;
  elements.reviewSummary.append(heading);
  const list = document.createElement('ul');
  for (const { ply, mark, loss, best } of marks) {
    const item = document.createElement('li');
    item.textContent = `${moveLabel(ply)}${mark.symbol} ${mark.name}: it lost ${(loss / 100).toFixed(2)} pawns; ${best} was best.`;
    list.append(item);
  }
  elements.reviewSummary.append(list);
  announce(heading.textContent);
  analyseIfWanted();
}

// --- the record

function recordTags() {
  const kestrova = game.elo ? `Kestrova (about ${game.elo} Elo)` : 'Kestrova (full strength)';
  return {
    date: pgnDate(new Date()),
    white: game.player === 'w' ? 'You' : kestrova,
    black: game.player === 'b' ? 'You' : kestrova,
    result: game.outcome?.result ?? '*',
    timeControl: pgnTimeControl(game.control),
    termination: game.outcome ? game.outcome.termination : 'unterminated',
  };
}

function currentPgn() {
  return pgnOfGame(game, recordTags());
}

async function copyPgn() {
  const pgn = currentPgn();
  elements.recordText.value = pgn;
  try {
    await navigator.clipboard.writeText(pgn);
    elements.recordStatus.textContent = 'The PGN is copied (and shown above).';
  } catch {
    elements.recordText.select();
    elements.recordStatus.textContent = 'The browser did not allow copying: the PGN is shown above, selected.';
  }
}

function downloadPgn() {
  const url = URL.createObjectURL(new Blob([currentPgn()], { type: 'application/x-chess-pgn' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `kestrova-${pgnDate(new Date()).replaceAll('.', '-')}.pgn`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  elements.recordStatus.textContent = 'The PGN is downloaded.';
}

function startFromText() {
  const start = gameOfText(elements.recordText.value);
  if (start.error) {
    elements.recordStatus.textContent = start.error;
    elements.recordStatus.className = 'error';
    return;
  }
  elements.recordStatus.className = '';
  elements.recordStatus.textContent = start.moves.length
    ? `A game of ${start.moves.length} plies, played on from its last position.`
    : 'A game from this position.';
  newGame(start);
}

// --- what the page shows

// The board drawn at once, so that the first frame after New game shows the
// new game: the board's own setPosition draws two frames later even
// unanimated, and its turn passes through an empty board.
function showPositionAtOnce(fen, orientation) {
  if (board.getOrientation() !== orientation) {
    board.state.orientation = orientation;
    board.view.redrawBoard();
  }
  boardShown = board.setPosition(fen, false);
  board.view.redrawPieces();
}

function refresh(animated = false, showBoard = true) {
  if (showBoard && viewPly === null) boardShown = board.setPosition(game.chess.fen(), animated);
  board.removeMarkers(MARKER_TYPE.square);
  const shownPly = viewPly ?? game.moves.length;
  if (shownPly > 0) {
    const last = moveOfText(game.moves[shownPly - 1]);
    board.addMarker(MARKER_TYPE.square, last.from);
    board.addMarker(MARKER_TYPE.square, last.to);
  }
  showMoves();
  showClocks();
  updateButtons();
}

function showMoves() {
  const history = game.history;
  const marks = new Map((game.review ?? []).map((mark) => [mark.ply, mark.mark]));
  elements.moves.replaceChildren();
  let row = null;
  history.forEach((move, ply) => {
    if (!row || move.color === 'w') {
      row = document.createElement('li');
      const number = Number(move.before.split(' ')[5]);
      row.append(`${number}.${move.color === 'b' ? '..' : ''} `);
      elements.moves.append(row);
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'move';
    button.dataset.ply = String(ply + 1);
    const mark = marks.get(ply);
    button.textContent = move.san + (mark ? mark.symbol : '');
    if (mark) button.classList.add(mark.name);
    if (game.hints.includes(ply)) button.classList.add('hinted');
    if ((viewPly ?? history.length) === ply + 1) button.setAttribute('aria-current', 'true');
    row.append(button, ' ');
  });
  elements.hintCount.textContent = game.hints.length ? `(hints taken: ${game.hints.length})` : '';
}

function showClocks() {
  const bottom = game.player;
  for (const [place, side] of [
    ['bottom', bottom],
    ['top', other(bottom)],
  ]) {
    const element = elements.clocks[place];
    element.hidden = !game.clocks;
    if (!game.clocks) continue;
    const left = game.clocks.left(side);
    element.querySelector('.clock-name').textContent = side === game.player ? 'You' : 'Kestrova';
    element.querySelector('.clock-time').textContent = clockText(left);
    element.dataset.side = side;
    element.dataset.ms = String(Math.max(0, Math.round(left)));
    element.classList.toggle('running', game.clocks.running === side);
    element.classList.toggle('low', left < 10000);
  }
}

function updateButtons() {
  const live = game && !game.outcome;
  // The engine's first move, when it opened, is not the player's to take back.
  const playerOpened = game && new Chess(game.startFen).turn() === game.player;
  elements.takeBack.disabled = !live || game.moves.length <= (playerOpened ? 0 : 1);
  elements.hint.disabled = !live || !playerToMove();
  elements.offerDraw.disabled = !live;
  elements.resign.disabled = !live;
  elements.live.hidden = viewPly === null;
  elements.review.hidden = !game?.outcome || game.moves.length === 0;
  elements.review.disabled = Boolean(game?.reviewing);
  const shown = viewPly ?? game?.moves.length ?? 0;
  elements.first.disabled = elements.back.disabled = shown === 0;
  elements.forward.disabled = viewPly === null;
}

// Depth, score from White's side and the line the engine expects, in the
// notation of the page; the line stops at the first move that does not fit.
function showThinking(info) {
  const score = scoreText(info.score, game.chess.turn() === 'w');
  elements.thinking.textContent = `depth ${info.depth}  ${score}  ${sansOfLine(game.chess, info.pv).join(' ')}`;
}

function showStatus(text, kind = '') {
  elements.status.textContent = text;
  elements.status.className = kind;
}

function showNotice(text) {
  elements.notice.textContent = text;
}

// Words for the screen reader: each move, check, hint and result.
function announce(text) {
  elements.announce.textContent = text;
}

function setMuted(muted) {
  settings.muted = muted;
  sounds.muted = muted;
  elements.mute.setAttribute('aria-pressed', String(muted));
  elements.mute.textContent = muted ? 'Sound off' : 'Sound on';
}

// --- the player's moves: by mouse or touch, by keys on the board, or typed

// Only the player's own pieces start a move, only legal moves end one, and a
// pawn that reaches the last rank asks what it becomes.
function handleInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted:
      markDestinations(event.squareFrom);
      return game.chess.moves({ square: event.squareFrom }).length > 0;
    case INPUT_EVENT_TYPE.validateMoveInput:
      return validatePlayerMove(event.squareFrom, event.squareTo);
    case INPUT_EVENT_TYPE.moveInputCanceled:
    case INPUT_EVENT_TYPE.moveInputFinished:
      board.removeMarkers(MARKER_TYPE.dot);
      return undefined;
  }
  return undefined;
}

function validatePlayerMove(from, to) {
  board.removeMarkers(MARKER_TYPE.dot);
  const candidates = game.chess.moves({ square: from, verbose: true }).filter((move) => move.to === to);
  if (candidates.length === 0) return false;
  if (candidates[0].promotion) {
    board.showPromotionDialog(to, game.player, (result) => {
      if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
        playPlayerMove({ from, to, promotion: result.piece.charAt(1) });
      } else {
        board.setPosition(game.chess.fen(), true);
      }
    });
    return true;
  }
  // The board shows the move itself; the page follows once it has.
  setTimeout(() => playPlayerMove({ from, to }));
  return true;
}

function markDestinations(square) {
  board.removeMarkers(MARKER_TYPE.dot);
  for (const move of game.chess.moves({ square, verbose: true })) board.addMarker(MARKER_TYPE.dot, move.to);
}

new BoardKeys(elements.board, {
  orientation: () => board.getOrientation(),
  pieceOn: (square) => (viewPly === null ? game?.chess.get(square) : null) ?? null,
  destinations: (square) => (playerToMove() && viewPly === null ? game.chess.moves({ square, verbose: true }) : []),
  mark: (cursor, selected, destinations) => {
    board.removeMarkers(MARKER_TYPE.frame);
    board.removeMarkers(MARKER_TYPE.dot);
    if (cursor) board.addMarker(MARKER_TYPE.frame, cursor);
    if (selected) board.addMarker(MARKER_TYPE.frame, selected);
    for (const move of destinations) board.addMarker(MARKER_TYPE.dot, move.to);
  },
  say: (text) => (elements.squareReader.textContent = text),
  squareInWords,
  play: (move) => {
    if (!playerToMove()) {
      elements.squareReader.textContent = game?.outcome ? 'The game is over.' : 'Wait: Kestrova is to move.';
      return false;
    }
    return playPlayerMove(move);
  },
});

// A move typed in coordinates (e2e4, e7e8q) or in standard notation (Nf3,
// O-O, exd5, e8=Q).
function playTypedMove(text) {
  const typed = text.trim();
  if (!typed) return;
  if (!game || game.outcome) {
    elements.squareReader.textContent = 'The game is over: start a new one to play.';
    return;
  }
  if (!playerToMove()) {
    showNotice('Wait: Kestrova is to move.');
    return;
  }
  const coordinate = moveOfText(typed.toLowerCase());
  const trial = tryMove(new Chess(game.chess.fen()), coordinate ?? typed);
  if (!trial) {
    showNotice(`${typed.slice(0, 12)} is not a legal move here.`);
    announce(`${typed.slice(0, 12)} is not a legal move here.`);
    return;
  }
  if (viewPly !== null) showLive();
  elements.moveInput.value = '';
  showNotice('');
  playPlayerMove({ from: trial.from, to: trial.to, promotion: trial.promotion });
}

// --- the controls

elements.newGame.addEventListener('click', () => newGame());
elements.takeBack.addEventListener('click', () => takeBack());
elements.flip.addEventListener('click', () =>
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white),
);
elements.mute.addEventListener('click', () => {
  setMuted(!settings.muted);
  keep();
});
elements.hint.addEventListener('click', () => askHint());
elements.offerDraw.addEventListener('click', () => offerDraw());
elements.resign.addEventListener('click', () => resign());
elements.analysisOn.addEventListener('change', () => {
  settings.analysis = elements.analysisOn.checked;
  keep();
  if (game && !game.outcome && viewPly === null && !playerToMove() && elements.analysisOn.checked) {
    showNotice('The analysis waits while Kestrova thinks for its move.');
  }
  analyseIfWanted();
});
elements.control.addEventListener('change', () => {
  elements.customControl.hidden = elements.control.value !== 'custom';
});
for (const select of [elements.colour, elements.control, elements.strength]) {
  select.addEventListener('change', () => {
    if (game && !game.outcome && game.moves.length > 0) showNotice('The new settings apply from the next game.');
  });
}
elements.moves.addEventListener('click', (event) => {
  const ply = event.target.closest('button.move')?.dataset.ply;
  if (ply !== undefined) showPly(Number(ply));
});
elements.first.addEventListener('click', () => showPly(0));
elements.back.addEventListener('click', () => showPly((viewPly ?? game.moves.length) - 1));
elements.forward.addEventListener('click', () => viewPly !== null && showPly(viewPly + 1));
elements.live.addEventListener('click', () => showLive());
elements.review.addEventListener('click', () => startReview());
elements.copyPgn.addEventListener('click', () => copyPgn());
elements.downloadPgn.addEventListener('click', () => downloadPgn());
elements.startFrom.addEventListener('click', () => startFromText());
elements.typedMove.addEventListener('submit', (event) => {
  event.preventDefault();
  playTypedMove(elements.moveInput.value);
});

// The arrow keys look back through the game wherever the focus is not on
// the board (whose keys move its cursor) or on a field that takes text.
document.addEventListener('keydown', (event) => {
  if (!game || event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.target.closest?.('#board, input, select, textarea')) return;
  const shown = viewPly ?? game.moves.length;
  const moves = { ArrowLeft: shown - 1, ArrowRight: shown + 1, Home: 0, End: game.moves.length };
  if (!(event.key in moves)) return;
  event.preventDefault();
  showPly(moves[event.key]);
});

// The clocks as they stand are kept when the page goes away.
window.addEventListener('pagehide', () => keep());
document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && keep());
setInterval(tick, CLOCK_TICK_MS);
