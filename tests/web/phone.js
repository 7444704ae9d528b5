// The web build on a phone's screen, in Debian's headless chromium: the page of build/web at
// 1080 x 2340 pixels (a pixel ratio of 3) with touch, driven through the DevTools protocol.
//   1. A fresh browser opens the tutorial, its safe area clear of the phone's notch and home bar
//      (the page's env(safe-area-inset-*), set through the protocol); a tap on the start panel and a drag on the joystick,
//      sent as touch events, move the miner and gather a rail (read from the page's trace). The
//      picture, early in the drag, is the screenshot (checked for many colours). Another tab in front
//      pauses the game; a tap resumes it.
//   2. ?level=N&autoplay&until-end for the first two levels of the level order: both won.
//   3. The page opened again, and reloaded, finds the saved progress: the next level.
//   4. With the desktop game (NATIVE, a built tracklayer) the saved record moves both ways: the
//      desktop's prefs.json put into the page's storage opens its level, and the page's record
//      reads on the desktop (`save show`). Each level of 2. is also played by `sim`, and whether
//      the two result lines are the same is printed.
// Prints the figures of docs/web.md: what the page downloads, the time to the tutorial's first
// frame, the logic's cost a frame.
//
// Usage: node tests/web/phone.js BUILD_DIR WORK_DIR [SCREENSHOT [NATIVE]]
// (NODE_PATH: puppeteer-core)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const [buildDir, workDir, screenshotPath, native] = process.argv.slice(2);
if (!buildDir || !workDir) {
  console.error('usage: node phone.js BUILD_DIR WORK_DIR [SCREENSHOT]');
  process.exit(2);
}
const sourceDir = path.resolve(__dirname, '..', '..');
const viewport = { width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) {
    passes++;
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAILED: ${what}`);
  }
}

// --- a plain static server for the page, on a free loopback port
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml' };
function serve(dir) {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- the screenshot's colours, from the PNG itself (8-bit RGB or RGBA, not interlaced)
function pngColours(file) {
  const data = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('ascii', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const previous = Buffer.alloc(stride);
  const row = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    const base = y * (stride + 1);
    const filter = raw[base];
    for (let x = 0; x < stride; x++) {
      const value = raw[base + 1 + x];
      const left = x >= channels ? row[x - channels] : 0;
      const up = previous[x];
      const upLeft = x >= channels ? previous[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      row[x] = (value + predictor) & 0xff;
    }
    for (let x = 0; x < stride; x += channels * 4)  // every fourth pixel is plenty
      colours.add((row[x] << 16) | (row[x + 1] << 8) | row[x + 2]);
    row.copy(previous);
  }
  return { width, height, colours: colours.size };
}

function levelOrder() {
  const start = JSON.parse(fs.readFileSync(path.join(sourceDir, 'content/scenes/start.json'), 'utf8'));
  const found = [];
  JSON.stringify(start, (key, value) => {
    if (key === 'levelOrder') found.push(...value.map((entry) => entry.LevelID));
    return value;
  });
  return found;
}

// A notch and a home bar, in CSS pixels, as a phone's browser reports them (env(safe-area-inset-*)).
const insets = { top: 44, bottom: 34, left: 0, right: 0 };

async function openPage(browser, url, lines) {
  const page = await browser.newPage();
  await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) Mobile', viewport });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`pageerror: ${error.message}`));
  await page.goto(url);
  return { page, cdp };
}

// The desktop game's standard output (its log lines, on standard error, are dropped).
const runNative = (args) => execFileSync(native, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const touch = (cdp, type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });

async function main() {
  fs.mkdirSync(workDir, { recursive: true });
  const server = await serve(path.resolve(buildDir));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to run as root; users' browsers keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // Everything a run makes, but the screenshot, goes in a folder of its own, removed at the end.
  const runDir = fs.mkdtempSync(path.join(workDir, 'run-'));
  const profile = path.join(runDir, 'profile');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  try {
    // --- the size of what the page downloads
    let raw = 0, gzipped = 0;
    for (const name of ['index.html', 'manifest.webmanifest', 'icon.svg', 'tracklayer.js', 'tracklayer.wasm', 'tracklayer.data']) {
      const bytes = fs.readFileSync(path.join(buildDir, name));
      raw += bytes.length;
      gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
    }
    console.log(`figure: download ${(raw / 1e6).toFixed(2)} MB, gzip -9 ${(gzipped / 1e6).toFixed(2)} MB`);

    // --- 1. a fresh start: the tutorial, played by touch
    const lines = [];
    const { page, cdp } = await openPage(browser, `${base}?trace`, lines);
    await page.waitForFunction('window.tracklayer && window.tracklayer.firstFrame', { timeout: 30000 });
    const first = await page.evaluate('window.tracklayer');
    console.log(`figure: first frame of the tutorial ${Math.round(first.firstFrame)} ms after the page opened`);
    check(first.scene === 'Tutorial', `a fresh start opens the tutorial (${first.scene})`);
    const ratio = viewport.deviceScaleFactor;
    const safe = `0 ${insets.bottom * ratio} ${viewport.width * ratio} ${(viewport.height - insets.top - insets.bottom) * ratio}`;
    check(first.safeArea === safe, `the game's safe area leaves out the notch and the home bar (${first.safeArea}; expected ${safe})`);
    const css = (x, y) => ({ x: viewport.width * x, y: viewport.height * y });
    await sleep(500);
    await touch(cdp, 'touchStart', [css(0.5, 0.47)]);
    await sleep(150);
    await touch(cdp, 'touchEnd', []);
    await sleep(800);
    // A thumb on the lower half, pushed towards the rails at the lower right and held there.
    const from = css(0.5, 0.75);
    await touch(cdp, 'touchStart', [from]);
    for (let i = 1; i <= 10; i++) {
      await touch(cdp, 'touchMove', [{ x: from.x + 6 * i, y: from.y + 1.5 * i }]);
      await sleep(30);
    }
    const held = Date.now();
    // The picture: the miner on his way into his yard, the thumb on the joystick.
    await sleep(600);
    if (screenshotPath) {
      await page.screenshot({ path: screenshotPath });
      const shot = pngColours(screenshotPath);
      check(shot.width === 1080 && shot.height === 2340, `the screenshot is 1080 x 2340 (${shot.width} x ${shot.height})`);
      check(shot.colours >= 500, `the screenshot is not blank: ${shot.colours} colours`);
    }
    while (Date.now() - held < 10000) {
      if (await page.evaluate('window.tracklayer.stack > 0')) break;
      await sleep(100);
    }
    await touch(cdp, 'touchEnd', []);
    await sleep(300);

    // Another tab in front hides the page: the game pauses, and showing the page again does not
    // resume it; a tap does.
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(500);
    await page.bringToFront();
    await sleep(300);
    const pausedAt = await page.evaluate('window.tracklayer');
    await sleep(1500);
    const stillPaused = await page.evaluate('window.tracklayer');
    check(pausedAt.paused === 1 && stillPaused.paused === 1 && stillPaused.frames === pausedAt.frames,
      `hidden, the game paused and stays paused when shown again (frame ${pausedAt.frames} and ${stillPaused.frames})`);
    await touch(cdp, 'touchStart', [css(0.5, 0.5)]);
    await sleep(100);
    await touch(cdp, 'touchEnd', []);
    await page.waitForFunction(`window.tracklayer.frames > ${stillPaused.frames} + 2`, { timeout: 10000 }).catch(() => {});
    const resumed = await page.evaluate('window.tracklayer');
    check(resumed.paused === 0 && resumed.frames > stillPaused.frames, `a tap resumes it (frame ${resumed.frames})`);
    await other.close();
    const trace = lines.filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
    const states = trace.filter((line) => line.player);
    const events = trace.filter((line) => line.event).map((line) => line.event);
    console.log(`trace: ${events.length} events (${[...new Set(events)].join(', ')}), ${states.length} player lines`);
    const firstState = states[0], lastState = states[states.length - 1];
    const moved = firstState && lastState ? Math.hypot(lastState.player.position[0] - firstState.player.position[0],
      lastState.player.position[2] - firstState.player.position[2]) : 0;
    check(moved > 1, `the miner walked under the thumb (${moved.toFixed(2)} m)`);
    const gathered = Math.max(0, ...states.map((line) => line.player.stack));
    check(gathered > 0, `the miner gathered rails (${gathered} on his back)`);
    check(!lines.some((line) => line.startsWith('pageerror')), 'no page errors');
    await page.close();

    // --- 2. the first two levels of the order, autoplayed to the end on sim's clock
    const order = levelOrder();
    for (const level of order.slice(0, 2)) {
      const played = [];
      const began = Date.now();
      const run = await openPage(browser, `${base}?level=${level}&autoplay&until-end&seed=7`, played);
      await run.page.waitForFunction("document.getElementById('result').textContent.startsWith('result:') || document.getElementById('result').textContent.startsWith('error')", { timeout: 240000 });
      const result = await run.page.$eval('#result', (element) => element.textContent);
      const cost = await run.page.evaluate('window.tracklayer');
      console.log(`${result} (${((Date.now() - began) / 1000).toFixed(1)} s in the browser)`);
      console.log(`figure: level ${level}: logic ${(cost.logicMs * 1000 / cost.logicFrames).toFixed(1)} us a frame (${cost.logicFrames} frames after the warm-up)`);
      check(result.startsWith(`result: won level: ${level} winner: Blue`), `level ${level} is won by autoplay`);
      await run.page.close();
      if (native) {
        const simLine = runNative(['sim', '--level', String(level), '--autoplay', '--until-end',
          '--seed', '7', '--data-dir', fs.mkdtempSync(path.join(runDir, 'sim-'))]).trim().split('\n').pop();
        console.log(`sim: ${simLine} (${simLine === result ? 'the same' : 'not the same'} as the page's)`);
      }
    }

    // --- 3. the saved progress, after opening the page again and after a reload
    const next = order[2];
    const again = await openPage(browser, base, []);
    await again.page.waitForFunction('window.tracklayer && window.tracklayer.firstFrame', { timeout: 30000 });
    let state = await again.page.evaluate('window.tracklayer');
    check(state.sceneIndex === next, `the page opens the level after the two won (${state.scene}, index ${state.sceneIndex}; expected ${next})`);
    await again.page.reload();
    await again.page.waitForFunction('window.tracklayer && window.tracklayer.firstFrame', { timeout: 30000 });
    state = await again.page.evaluate('window.tracklayer');
    check(state.sceneIndex === next, `after a reload it is still there (${state.scene})`);
    const stored = await again.page.evaluate("localStorage.getItem('tracklayer/prefs.json')");
    check(stored !== null && JSON.parse(stored).save !== undefined, 'the record is in the browser\'s storage');

    // --- 4. the record between the desktop and the browser
    if (native) {
      const fromPage = fs.mkdtempSync(path.join(runDir, 'from-page-'));
      fs.writeFileSync(path.join(fromPage, 'prefs.json'), stored);
      const shown = runNative(['save', 'show', '--data-dir', fromPage]);
      check(shown.includes(`<lastLevelID>${next}</lastLevelID>`), `the desktop reads the page's record (level ${next})`);
      const fromDesktop = fs.mkdtempSync(path.join(runDir, 'from-desktop-'));
      // The desktop plays the first three levels of the order through (levels the full-skill
      // autoplayer wins in every seed); its record asks for the fourth.
      const last = order[3];
      runNative(['sim', '--autoplay', '--levels', '3', '--data-dir', fromDesktop]);
      const record = fs.readFileSync(path.join(fromDesktop, 'prefs.json'), 'utf8');
      await again.page.evaluate((text) => localStorage.setItem('tracklayer/prefs.json', text), record);
      await again.page.reload();
      await again.page.waitForFunction('window.tracklayer && window.tracklayer.firstFrame', { timeout: 30000 });
      state = await again.page.evaluate('window.tracklayer');
      check(state.sceneIndex === last, `the page opens the desktop's saved level (${state.scene}, index ${state.sceneIndex}; expected ${last})`);
    }
    await again.page.close();
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(runDir, { recursive: true, force: true });
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
