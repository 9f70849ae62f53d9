// The page: a game against Kestrova. chess.js keeps the game and its rules,
// cm-chessboard shows it and takes the player's moves, the engine answers
// from its Web Worker.

import { Chess } from 'chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE, FEN } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';
import { moveOfText, scoreText } from './uci_info.js';

const MOVE_TIMES_MS = [200, 500, 1000, 2000, 5000, 10000];
const DEFAULT_MOVE_TIME_MS = 1000;
// The engine's calibrated levels (its UCI_Elo), and 0 for its full strength.
const STRENGTHS = [0, 600, 800, 1000, 1200, 1400, 1600];

const elements = {
  board: document.getElementById('board'),
  colour: document.getElementById('colour'),
  moveTime: document.getElementById('move-time'),
  strength: document.getElementById('strength'),
  newGame: document.getElementById('new-game'),
  takeBack: document.getElementById('take-back'),
  flip: document.getElementById('flip'),
  status: document.getElementById('status'),
  thinking: document.getElementById('thinking'),
  moves: document.getElementById('moves'),
};

const game = new Chess();
let playerColour = COLOR.white;

const board = new Chessboard(elements.board, {
  position: FEN.start,
  assetsUrl: './assets/',
  style: { cssClass: 'default', showCoordinates: true, animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
});

for (const ms of MOVE_TIMES_MS) {
  const option = new Option(`${ms / 1000} s`, String(ms), false, ms === DEFAULT_MOVE_TIME_MS);
  elements.moveTime.add(option);
}
for (const elo of STRENGTHS) {
  const option = new Option(elo === 0 ? 'Full' : `About ${elo} Elo`, String(elo), false, elo === 0);
  elements.strength.add(option);
}

const engine = new Engine('./engine/kestrova-worker.js', {
  onReady: () => newGame(gameOfAddress()),
  onInfo: showThinking,
  onBestMove: playEngineMove,
  onFailure: (text) => showStatus(self.crossOriginIsolated ? `The engine failed: ${text}` : NOT_ISOLATED, 'error'),
});

// The engine's threads share memory, which the browser allows only on a page
// served with the COOP and COEP headers.
const NOT_ISOLATED =
  'The engine cannot run here: this page must be served cross-origin isolated, as web/serve.py serves it.';
showStatus(self.crossOriginIsolated ? 'Starting the engine…' : NOT_ISOLATED, self.crossOriginIsolated ? '' : 'error');

// --- the game

// A game may be opened where it stands, as page.html#colour=black&moves=f2f3,e7e5:
// the moves are played through chess.js, up to the first that is not legal.
function gameOfAddress() {
  const fields = new URLSearchParams(location.hash.slice(1));
  const colour = fields.get('colour');
  const moves = (fields.get('moves') ?? '').split(/[\s,]+/).filter(Boolean);
  return { colour, moves };
}

function newGame(start = { colour: null, moves: [] }) {
  engine.newGame();
  game.reset();
  if (start.colour === 'white' || start.colour === 'black') elements.colour.value = start.colour;
  playerColour = elements.colour.value === 'black' ? COLOR.black : COLOR.white;
  board.setOrientation(playerColour);
  elements.thinking.textContent = '';
  const refused = start.moves.find((text) => !tryMove(moveOfText(text) ?? {}));
  refresh();
  nextTurn();
  if (refused !== undefined) showStatus(`The game from the address stops before ${refused.slice(0, 10)}, which is not legal there.`, 'error');
}

function takeBack() {
  if (game.history().length === 0) return;
  engine.abandonSearches();
  // Back to the player's turn, and one of the player's moves undone.
  game.undo();
  while (game.history().length > 0 && game.turn() !== playerColour) game.undo();
  elements.thinking.textContent = '';
  refresh();
  nextTurn();
}

function nextTurn() {
  board.disableMoveInput();
  if (announceResult()) return;
  if (game.turn() === playerColour) {
    showStatus('Your move.');
    board.enableMoveInput(handleInput, playerColour);
  } else {
    showStatus('Kestrova is thinking…');
    engine.search(game.history({ verbose: true }), Number(elements.moveTime.value), Number(elements.strength.value));
  }
}

function playEngineMove(move) {
  if (game.turn() === playerColour) return;
  if (!move || !tryMove(move)) {
    showStatus(`Kestrova answered with a move that is not legal here: ${JSON.stringify(move)}`, 'error');
    return;
  }
  refresh(true);
  nextTurn();
}

// A move if chess.js finds it legal; false for anything else.
function tryMove(move) {
  try {
    game.move(move);
    return true;
  } catch {
    return false;
  }
}

// The player's moves: only the player's own pieces start a move, only legal
// moves end one, and a pawn that reaches the last rank asks what it becomes.
function handleInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted:
      markDestinations(event.squareFrom);
      return game.moves({ square: event.squareFrom }).length > 0;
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
  const candidates = game.moves({ square: from, verbose: true }).filter((move) => move.to === to);
  if (candidates.length === 0) return false;
  if (candidates[0].promotion) {
    board.showPromotionDialog(to, playerColour, (result) => {
      if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
        playPlayerMove({ from, to, promotion: result.piece.charAt(1) });
      } else {
        board.setPosition(game.fen(), true);
      }
    });
    return true;
  }
  // The board shows the move itself; the page follows once it has.
  setTimeout(() => playPlayerMove({ from, to }));
  return true;
}

function playPlayerMove(move) {
  if (game.turn() !== playerColour || !tryMove(move)) {
    board.setPosition(game.fen(), true);
    return;
  }
  refresh(true);
  nextTurn();
}

// The end of the game as chess.js judges it, announced; true when it has
// ended.
function announceResult() {
  if (!game.isGameOver()) return false;
  let result;
  if (game.isCheckmate()) {
    const winner = game.turn() === 'w' ? 'Black' : 'White';
    result = `Checkmate: ${winner} wins${(winner[0].toLowerCase() === playerColour) ? ' — well played!' : '.'}`;
  } else if (game.isStalemate()) {
    result = 'Stalemate: a draw.';
  } else if (game.isThreefoldRepetition()) {
    result = 'Draw by threefold repetition.';
  } else if (game.isInsufficientMaterial()) {
    result = 'Draw: neither side can mate.';
  } else if (game.isDrawByFiftyMoves()) {
    result = 'Draw by the fifty-move rule.';
  } else {
    result = 'Draw.';
  }
  showStatus(`Game over. ${result}`, 'result');
  return true;
}

// --- what the page shows

function refresh(animated = false) {
  board.setPosition(game.fen(), animated);
  board.removeMarkers(MARKER_TYPE.square);
  const last = game.history({ verbose: true }).at(-1);
  if (last) {
    board.addMarker(MARKER_TYPE.square, last.from);
    board.addMarker(MARKER_TYPE.square, last.to);
  }
  showMoves();
  elements.takeBack.disabled = game.history().length === 0;
}

function markDestinations(square) {
  board.removeMarkers(MARKER_TYPE.dot);
  for (const move of game.moves({ square, verbose: true })) board.addMarker(MARKER_TYPE.dot, move.to);
}

function showMoves() {
  const sans = game.history();
  const rows = [];
  for (let i = 0; i < sans.length; i += 2) rows.push(`${i / 2 + 1}. ${sans[i]}${sans[i + 1] ? ' ' + sans[i + 1] : ''}`);
  elements.moves.textContent = rows.join('  ');
}

// Depth, score from White's side and the line the engine expects, in the
// notation of the page; the line stops at the first move that does not fit.
function showThinking(info) {
  const line = new Chess(game.fen());
  const sans = [];
  for (const move of info.pv) {
    try {
      sans.push(line.move(move).san);
    } catch {
      break;
    }
  }
  const score = scoreText(info.score, game.turn() === 'w');
  elements.thinking.textContent = `depth ${info.depth}  ${score}  ${sans.join(' ')}`;
}

function showStatus(text, kind = '') {
  elements.status.textContent = text;
  elements.status.className = kind;
}

elements.newGame.addEventListener('click', () => newGame());
elements.takeBack.addEventListener('click', () => takeBack());
elements.flip.addEventListener('click', () => board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white));
