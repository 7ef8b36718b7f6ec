// Drives the page in Debian's Chromium, headless, through playwright-core (scripts/check-web
// runs it; it downloads no browser). Usage:
//   node web/check.mjs MODULES BROWSER GL URL WHAT OUT
// MODULES: the folder holding node_modules/playwright-core; BROWSER: Chromium's binary;
// GL: swiftshader or llvmpipe (WebGL 2 through ANGLE on either); URL: the served folder;
// OUT: a folder for pictures and figures. WHAT:
//   frames T1,T2,...  index.html?frames=...: the pictures as OUT/tT.png
//   bench STEP        index.html?bench=STEP: the benchmark table, as the page printed it
//   live              the form answered with the keys, the loading bar, the clock against
//                     the audio clock, Page Down, Pause, Home and Escape, with screenshots
//   fatal TEXT        the run must end in a fatal box whose text starts with TEXT
//   end               the run, sent to the soundtrack's last pattern, must end by itself
// Prints what it saw; exits 1 on the first thing that is not as it should be.
import { createRequire } from 'module';
import { writeFileSync } from 'fs';

const [modules, browserPath, gl, url, what, arg, outArg] = process.argv.slice(2);
const out = what === 'live' || what === 'end' ? arg : outArg;
const { chromium } = createRequire(modules + '/')('playwright-core');

const glFlags = {
  swiftshader: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  llvmpipe: ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};
const patternSeconds = 16 * 60 / 138;

function say(text) { console.log('check-web: ' + text); }
function fail(text) { console.error('check-web: FAILED: ' + text); process.exit(1); }

const browser = await chromium.launch({
  executablePath: browserPath, headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', ...glFlags[gl]],
});
const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
const consoleLines = [];
page.on('console', (message) => consoleLines.push(message.text()));
page.on('pageerror', (error) => consoleLines.push('pageerror: ' + error.message));
await page.addInitScript(() => { window.grobulantEnvironment = { GROBULANT_DEBUG_CLOCK: '1' }; });

// Which rasterizer WebGL 2 runs on here, for the figures.
async function renderer() {
  return page.evaluate(() => {
    const context = document.createElement('canvas').getContext('webgl2');
    if (!context) return 'no WebGL 2';
    const info = context.getExtension('WEBGL_debug_renderer_info');
    return info ? context.getParameter(info.UNMASKED_RENDERER_WEBGL) : context.getParameter(context.RENDERER);
  });
}

async function exitStatus(timeoutMs) {
  await page.waitForFunction(() => window.grobulantExit !== undefined, null, { timeout: timeoutMs });
  return page.evaluate(() => window.grobulantExit);
}

async function frames(times) {
  await page.goto(url + '/index.html?frames=' + times);
  say(gl + ': WebGL 2 on ' + await renderer());
  const status = await exitStatus(300000);
  if (status !== 0) fail('the page drawing ' + times + ' ended with ' + status + ':\n' + consoleLines.join('\n'));
  const pictures = await page.evaluate(() => window.grobulantFrames);
  for (const [name, dataUrl] of Object.entries(pictures))
    writeFileSync(out + '/' + name, Buffer.from(dataUrl.split(',')[1], 'base64'));
  say(gl + ': ' + Object.keys(pictures).length + ' pictures drawn in the page');
}

async function bench(step) {
  await page.goto(url + '/index.html?bench=' + step);
  say(gl + ': WebGL 2 on ' + await renderer());
  const status = await exitStatus(600000);
  if (status !== 0) fail('the page\'s bench ended with ' + status + ':\n' + consoleLines.join('\n'));
  writeFileSync(out + '/bench-page.txt', consoleLines.join('\n') + '\n');
}

async function fatal(expected) {
  await page.goto(url + '/index.html');
  // In full screen, as the form has it: the box must come up over the full-screen stage, and
  // the page must leave full screen after it.
  await page.waitForSelector('.grobulant-dialog');
  await page.keyboard.press('Enter');
  const box = await page.waitForSelector('.grobulant-box-error', { timeout: 120000 });
  const text = await box.$eval('.grobulant-box-text', (element) => element.textContent);
  const fullscreen = await page.evaluate(() => !!document.fullscreenElement);
  await page.screenshot({ path: out + '/fatal.png' });
  say('the box says: "' + text + '" (the page ' + (fullscreen ? 'in' : 'not in') + ' full screen)');
  if (!text.startsWith(expected)) fail('the box does not say "' + expected + '..."');
  await page.click('.grobulant-box-ok');
  const status = await exitStatus(20000);
  const shown = await page.textContent('#status');
  const still = await page.evaluate(() => !!document.fullscreenElement);
  say('after OK: status ' + status + ', the page says "' + shown + '", ' + (still ? 'still' : 'no longer') + ' in full screen');
  if (status !== 1) fail('the run ended with ' + status + ', not 1');
  if (still) fail('the page stays in full screen after the fatal box');
}

async function end() {
  await page.goto(url + '/index.html');
  await page.waitForSelector('.grobulant-dialog');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.grobulantLog.some((line) => line.text.startsWith('clock ')),
                             null, { timeout: 180000 });
  // Page Down past the end: the seek holds at the end, which is then heard. Each key waits
  // for the page to take it, a frame at a time, and the late scenes are the slowest.
  for (let i = 0; i < 42; i++) await page.keyboard.press('PageDown');
  const status = await exitStatus(90000);
  const lines = await clockLines();
  say('sent to the end: the last clock line ' + lines[lines.length - 1].t.toFixed(4) + ', then status ' + status +
      ', the page says "' + await page.textContent('#status') + '"');
  if (status !== 0) fail('the run sent to the end ended with ' + status + ', not 0');
}

// The clock lines the program printed since `from` (an index into its log): demo time with
// the page clock, the audio clock and what the output timestamp says is heard.
async function clockLines(from = 0) {
  const lines = await page.evaluate(() => window.grobulantLog);
  return lines.slice(from).filter((line) => line.text.startsWith('clock '))
    .map((line) => ({ t: parseFloat(line.text.slice(6)), at: line.at, heardMs: line.heardMs }));
}
async function logLength() { return page.evaluate(() => window.grobulantLog.length); }
async function clockNow(waitMs = 600) {
  const from = await logLength();
  await page.waitForTimeout(waitMs);
  const lines = await clockLines(from);
  if (!lines.length) fail('no clock line in ' + waitMs + ' ms');
  return lines[lines.length - 1].t;
}
async function shot(name) { await page.screenshot({ path: out + '/' + name + '.png' }); }

async function live() {
  await page.goto(url + '/index.html');
  say(gl + ': WebGL 2 on ' + await renderer());
  await page.waitForSelector('.grobulant-dialog');
  await page.waitForTimeout(300);
  await shot('form');
  // As a person with the keyboard: Tab to Fullscreen, Space unchecks it, Enter runs.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Space');
  await page.waitForTimeout(200);
  const fullscreen = await page.$eval('.grobulant-control[data-index="1"] input', (box) => box.checked);
  if (fullscreen) fail('Space did not uncheck Fullscreen');
  await page.keyboard.press('Enter');
  // Loading: a screenshot four times a second until the clock runs; the one halfway to the
  // end of the precalc shows the bar part way.
  const loading = [];
  const started = Date.now();
  let loaded = 0;
  while (!(await clockLines()).length) {
    if (Date.now() - started > 180000) fail('the clock did not start within three minutes:\n' + consoleLines.join('\n'));
    if (await page.evaluate(() => window.grobulantExit !== undefined)) fail('the run ended while loading:\n' + consoleLines.join('\n'));
    loading.push({ at: Date.now(), picture: await page.screenshot() });
    if (!loaded && consoleLines.some((line) => line.startsWith('precalc in'))) loaded = Date.now();
    await page.waitForTimeout(250);
  }
  const playing = Date.now();
  if (!loaded) fail('no "precalc in" line before the clock started');
  const halfway = loading.filter((shot) => shot.at <= started + (loaded - started) / 2).pop() || loading[0];
  writeFileSync(out + '/loading.png', halfway.picture);
  say('loading (to the "precalc" line) took ' + ((loaded - started) / 1000).toFixed(1) + ' s; from there to the first clock line ' +
      ((playing - loaded) / 1000).toFixed(1) + ' s (the production\'s two seconds on black, the soundtrack decoded once)');

  // Real time against the audio clock, over eleven seconds, and the first moment on screen.
  const from = await logLength();
  const frames0 = await page.evaluate(() => Module.grobulant.frames);
  const audio0 = await page.evaluate(() => [Module.grobulant.audio.currentTime, performance.now()]);
  await page.waitForTimeout(11000);
  await shot('moment1');
  const lines = await clockLines(from);
  const frames1 = await page.evaluate(() => Module.grobulant.frames);
  const audio1 = await page.evaluate(() => [Module.grobulant.audio.currentTime, performance.now()]);
  const first = lines[0], last = lines[lines.length - 1];
  const clockSeconds = (last.t - first.t) * patternSeconds;
  const pageSeconds = (last.at - first.at) / 1000;
  const audioRate = (audio1[0] - audio0[0]) / ((audio1[1] - audio0[1]) / 1000);
  say('clock ' + first.t.toFixed(4) + ' -> ' + last.t.toFixed(4) + ' patterns: ' + clockSeconds.toFixed(3) +
      ' s of soundtrack in ' + pageSeconds.toFixed(3) + ' s of the page clock (' + (clockSeconds / pageSeconds).toFixed(4) +
      '); the audio clock ran at ' + audioRate.toFixed(4) + ' of the page clock');
  say((frames1 - frames0) + ' frames in ' + ((audio1[1] - audio0[1]) / 1000).toFixed(1) + ' s: ' +
      ((frames1 - frames0) / ((audio1[1] - audio0[1]) / 1000)).toFixed(1) + ' fps');
  if (pageSeconds < 10 || Math.abs(clockSeconds / pageSeconds - 1) > 0.01) fail('the clock does not run at real time');
  // Smoothness: how far each clock line is from the straight line through the first and last.
  const rate = clockSeconds / pageSeconds;
  const wobble = lines.reduce((worst, line) => Math.max(worst, Math.abs(
    (line.t - first.t) * patternSeconds - rate * (line.at - first.at) / 1000) * 1000), 0);
  say('the clock lines lie within ' + wobble.toFixed(2) + ' ms of a straight line on the page clock');
  let backwards = 0;
  for (let i = 1; i < lines.length; i++) if (lines[i].t < lines[i - 1].t) backwards++;
  if (backwards) fail('the clock went back ' + backwards + ' times');
  // Sync: the clock against what the output timestamp says is heard, at each clock line.
  const offsets = lines.filter((line) => line.heardMs !== undefined)
    .map((line) => line.t * patternSeconds * 1000 - line.heardMs);
  const mean = offsets.reduce((a, b) => a + b, 0) / offsets.length;
  const largest = offsets.reduce((a, b) => Math.max(a, Math.abs(b)), 0);
  say('clock minus heard (output timestamp), over ' + offsets.length + ' clock lines: mean ' + mean.toFixed(2) +
      ' ms, largest ' + largest.toFixed(2) + ' ms; the context reports outputLatency ' +
      (await page.evaluate(() => (Module.grobulant.audio.outputLatency * 1000).toFixed(1))) + ' ms, baseLatency ' +
      (await page.evaluate(() => (Module.grobulant.audio.baseLatency * 1000).toFixed(1))) + ' ms');

  const before = await clockNow();
  await page.keyboard.press('PageDown');
  const after = await clockNow();
  say('Page Down: ' + before.toFixed(4) + ' -> ' + after.toFixed(4));
  // The start of the pattern after the one playing when the key came: the clock may have
  // crossed into the next pattern between the last line read and the key.
  if (after < Math.floor(before) + 1 || after > Math.floor(before) + 2.2 || after - Math.floor(after) > 0.2)
    fail('Page Down did not go one pattern on');
  // Two more moments further on, ten and eighteen patterns later.
  for (const [moment, presses] of [[2, 10], [3, 8]]) {
    for (let i = 0; i < presses; i++) await page.keyboard.press('PageDown');
    const t = await clockNow(1200);
    await shot('moment' + moment);
    say('moment ' + moment + ' at demo time ' + t.toFixed(2));
  }
  await page.keyboard.press('Pause');
  const held = await clockNow();
  const stillHeld = await clockNow(1500);
  say('Pause: ' + held.toFixed(4) + ', 1.5 s later ' + stillHeld.toFixed(4));
  if (held !== stillHeld) fail('Pause does not hold the clock');
  await page.keyboard.press('Pause');
  const resumed = await clockNow(1000);
  if (resumed <= stillHeld) fail('Pause again does not let the clock run');
  await page.keyboard.press('Home');
  const home = await clockNow();
  say('Home: ' + home.toFixed(4));
  if (home > 0.2) fail('Home did not go back to 0');
  await page.keyboard.press('Escape');
  const status = await exitStatus(20000);
  const shown = await page.textContent('#status');
  const audio = await page.evaluate(() => Module.grobulant.audio);
  await shot('ended');
  say('Escape: status ' + status + ', the page says "' + shown + '", audio context ' + (audio ? 'still open' : 'closed'));
  if (status !== 0) fail('the run ended with status ' + status);
  if (audio) fail('the sound did not stop');
  const glErrors = consoleLines.filter((line) => /GL_[A-Z_]+/.test(line) && !/GL Driver Message/.test(line));
  if (glErrors.length) fail('GL errors: ' + glErrors.join('; '));
  writeFileSync(out + '/console.txt', consoleLines.join('\n') + '\n');
}

try {
  if (what === 'frames') await frames(arg);
  else if (what === 'bench') await bench(arg);
  else if (what === 'fatal') await fatal(arg);
  else if (what === 'live') await live();
  else if (what === 'end') await end();
  else fail('unknown check ' + what);
} catch (error) {
  fail(error.message + '\n' + consoleLines.slice(-20).join('\n'));
} finally {
  await browser.close();
}
