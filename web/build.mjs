// Builds the page into build/web/: the page's code bundled with chess.js and
// cm-chessboard, the board's pieces and styles, the service worker that
// isolates the page on a plain host, and the engine from build/wasm/ (make
// wasm) beside it.
import { build } from 'esbuild';
import { copyFileSync, cpSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const wasm = process.env.KESTROVA_WASM_DIR || join(root, 'build', 'wasm');
const out = process.env.KESTROVA_WEB_DIR || join(root, 'build', 'web');

const ENGINE_FILES = ['kestrova.js', 'kestrova.wasm', 'kestrova.worker.js', 'kestrova-worker.js'];
const missing = ENGINE_FILES.filter((file) => !existsSync(join(wasm, file)));
if (missing.length) {
  console.error(`web/build.mjs: ${missing.join(', ')} missing in ${wasm}: run make wasm first`);
  process.exit(1);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'engine'), { recursive: true });

await build({
  entryPoints: [join(here, 'src', 'main.js')],
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: true,
  outfile: join(out, 'app.js'),
  logLevel: 'warning',
});

for (const file of ['index.html', 'style.css']) copyFileSync(join(here, file), join(out, file));
// The service worker that isolates the page where the host sends no headers
// must sit at the page's root, to control it.
copyFileSync(
  join(here, 'node_modules', 'coi-serviceworker', 'coi-serviceworker.min.js'),
  join(out, 'coi-serviceworker.min.js'),
);
const assets = join(here, 'node_modules', 'cm-chessboard', 'assets');
for (const path of [
  'chessboard.css',
  'pieces/standard.svg',
  'extensions/markers/markers.css',
  'extensions/markers/markers.svg',
  'extensions/arrows/arrows.css',
  'extensions/arrows/arrows.svg',
  'extensions/promotion-dialog/promotion-dialog.css',
]) {
  cpSync(join(assets, path), join(out, 'assets', path));
}
for (const file of ENGINE_FILES) copyFileSync(join(wasm, file), join(out, 'engine', file));
console.log(`the page is in ${out}`);
