// SPDX-License-Identifier: MIT
'use strict';
// Drives the web page in Debian's chromium, headless, and checks it against the recorder:
// the set-up panel, the start on Enter, pictures that move and match the recorder's at the
// same tick, a cut without a blink, the sound output running on the mixer's samples, the farewell after Esc byte for
// byte, and the error lines of a damaged data.dat and a missing tolvin.xm; a file damaged on
// its way, one whose content is not the listed one, or one missing from the server, named
// before anything runs; the page over plain http from a host name of its own, where the
// browser has no crypto.subtle and the page checks its files itself; the set-up, the start,
// full screen and quitting by touch on a phone held both ways; the whole run by the keyboard
// alone.
// tests/web/run.sh prepares the folders and the reference; this file only looks.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium, devices } = require('playwright-core');

function option(name) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`--${name} is missing`);
  return process.argv[at + 1];
}

const base = option('base');
// A host name that the browser maps to the test's server.
const plainHost = 'tolvin.invalid';
const work = option('work');
const shots = option('shots');

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'}  ${name}${detail ? `: ${detail}` : ''}`);
}

async function waitFor(what, timeoutMs, test) {
  const start = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const status = (page) => page.evaluate(() => window.tolvin.status());

// Watches the page's clock and sync value between the demo's waits and keeps the tick at
// which each sync value first appeared.
function watchSyncs(page) {
  return page.evaluate(() => {
    window.testSyncTicks = {};
    const watch = () => {
      const now = window.tolvin.status();
      if (now.running && now.sync > 0 && !(now.sync in window.testSyncTicks)) window.testSyncTicks[now.sync] = now.tick;
    };
    window.testSyncWatch = setInterval(watch, 1);
  });
}
// Keeps the mean brightness (0..255) of every picture the page is handed, with its tick.
function watchBrightness(page) {
  return page.evaluate(() => {
    window.testBrightness = [];
    window.tolvin.watchPictures((rgba) => {
      let sum = 0;
      for (let i = 0; i < rgba.length; i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
      window.testBrightness.push({ tick: window.tolvin.status().tick, mean: sum / (rgba.length / 4 * 3) });
    });
  });
}

// Pictures, one or two in a row, all brighter or all darker by 60 than the pictures on both
// sides: what a viewer sees as a blink.
function brightnessBlinks(pictures) {
  const blinks = [];
  for (let i = 1; i + 1 < pictures.length; ++i) {
    for (let length = 1; length <= 2 && i + length < pictures.length; ++length) {
      const before = pictures[i - 1].mean;
      const after = pictures[i + length].mean;
      const run = pictures.slice(i, i + length).map((p) => p.mean);
      if (run.every((m) => m > before + 60 && m > after + 60) || run.every((m) => m < before - 60 && m < after - 60)) {
        blinks.push({ tick: pictures[i].tick, mean: run[0], before, after });
        i += length;
        break;
      }
    }
  }
  return blinks;
}

const panelText = (page) => page.evaluate(() => document.getElementById('panel').textContent);

// The recorder's frames by tick, from its trace ("frame tick sync picture-hash dac-hash").
function referenceFrames() {
  const frames = [];
  for (const line of fs.readFileSync(path.join(work, 'reference', 'trace.txt'), 'utf8').split('\n')) {
    const fields = line.split(' ');
    if (fields.length === 5) {
      frames.push({ number: Number(fields[0]), tick: Number(fields[1]), sync: Number(fields[2]) });
    }
  }
  return frames;
}

function referenceNear(frames, tick) {
  let best = frames[0];
  for (const frame of frames) if (Math.abs(frame.tick - tick) < Math.abs(best.tick - tick)) best = frame;
  const file = path.join(work, 'reference', 'frames', `frame-${String(best.number).padStart(6, '0')}.png`);
  return { tick: best.tick, dataUrl: `data:image/png;base64,${fs.readFileSync(file).toString('base64')}` };
}

// Keeps the canvas as it stands now in the page, and returns its tick and a PNG of it.
async function snapshot(page, name) {
  const shot = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    window.testShots = window.testShots || [];
    window.testShots.push(context.getImageData(0, 0, canvas.width, canvas.height));
    return { index: window.testShots.length - 1, tick: window.tolvin.status().lastFrameTick, png: canvas.toDataURL() };
  });
  fs.writeFileSync(path.join(shots, `${name}.png`), Buffer.from(shot.png.split(',')[1], 'base64'));
  return shot;
}

// Mean difference of the red, green and blue values (0..255) of a kept snapshot and a picture.
function difference(page, shotIndex, dataUrl) {
  return page.evaluate(async ([index, url]) => {
    const shot = window.testShots[index];
    const bitmap = await createImageBitmap(await (await fetch(url)).blob());
    const canvas = new OffscreenCanvas(shot.width, shot.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0, shot.width, shot.height);
    const other = context.getImageData(0, 0, shot.width, shot.height).data;
    let sum = 0;
    for (let i = 0; i < other.length; i += 4) {
      sum += Math.abs(other[i] - shot.data[i]) + Math.abs(other[i + 1] - shot.data[i + 1]) +
             Math.abs(other[i + 2] - shot.data[i + 2]);
    }
    return sum / (shot.width * shot.height * 3);
  }, [shotIndex, dataUrl]);
}

function sameShots(page, a, b) {
  return page.evaluate(([i, j]) => {
    const x = window.testShots[i].data;
    const y = window.testShots[j].data;
    return x.length === y.length && x.every((value, k) => value === y[k]);
  }, [a, b]);
}

// The output has taken the music as fast as the clock runs: the ticks count from a moment
// after the music started, so it holds at least as many seconds of samples as the clock does.
function keepsPace(running) {
  return running.samplesPushed >= (running.tick / 100 - 0.5) * running.audioRate;
}

async function openSetUp(page, folder) {
  await page.goto(`${base}/${folder}/`);
  await waitFor('the set-up panel', 30000, async () => (await panelText(page)).includes('Tolvin sound set-up'));
}

// A key held for a moment, as a person presses it: the demo looks at the keyboard once a frame.
async function hold(page, key) {
  await page.keyboard.down(key);
  await page.waitForTimeout(150);
  await page.keyboard.up(key);
}

async function theDemo(page) {
  await openSetUp(page, 'page');
  const setUp = await panelText(page);
  const lines = setUp.split('\n');
  check('the set-up panel is 80 x 25 text', lines.length === 25 && lines.every((l) => Array.from(l).length === 80),
        `${lines.length} lines`);
  // As drawn: inside the window, and no line carried over into the next (25 lines tall).
  const drawn = await page.evaluate(() => {
    const panel = document.getElementById('panel');
    const box = panel.getBoundingClientRect();
    const lineHeight = parseFloat(getComputedStyle(panel).lineHeight);
    const range = document.createRange();
    range.selectNodeContents(panel);
    const rows = new Set(Array.from(range.getClientRects(), (r) => Math.round((r.top - box.top) / lineHeight)));
    return { inside: box.left >= 0 && box.right <= window.innerWidth && box.bottom <= window.innerHeight,
             rows: rows.size, width: Math.round(box.width), window: window.innerWidth };
  });
  check('the set-up panel is drawn whole inside the window, one row per line',
        drawn.inside && drawn.rows <= 25, `${drawn.rows} rows drawn, ${drawn.width} px wide in ${drawn.window}`);
  check('the set-up panel offers the browser output, the rate and the mode',
        ['Output device', "This browser's audio output", 'Mixing rate', '44100 Hz', 'Output mode', '16-bit stereo']
          .every((text) => setUp.includes(text)));
  await page.screenshot({ path: path.join(shots, 'set-up.png') });

  await watchSyncs(page);
  await watchBrightness(page);
  const pressed = Date.now();
  await page.keyboard.press('Enter');
  await waitFor('the first frame', 20000, async () => (await status(page)).framesDrawn > 0);
  const firstFrameMs = Date.now() - pressed;
  check('Enter starts the demo', true, `first frame ${firstFrameMs} ms after Enter`);

  // The hint stays clear of the picture; the pictures go up on the screen's refreshes, at most
  // one each, and no frame of the demo's is missed.
  const placed = await page.evaluate(() => {
    const hint = document.getElementById('status').getBoundingClientRect();
    const picture = document.getElementById('screen').getBoundingClientRect();
    return { text: document.getElementById('status').textContent,
             overlap: hint.top < picture.bottom && hint.bottom > picture.top && hint.left < picture.right && hint.right > picture.left };
  });
  check('the hint names the keys and covers nothing of the picture', !placed.overlap && placed.text.includes('Esc'), placed.text);
  const refreshes = await page.evaluate(() => new Promise((resolve) => {
    const before = window.tolvin.status();
    let count = 0;
    const step = () => {
      if (++count < 120) { requestAnimationFrame(step); return; }
      const after = window.tolvin.status();
      resolve({ refreshes: count, painted: after.picturesPainted - before.picturesPainted,
                frames: after.framesDrawn - before.framesDrawn });
    };
    requestAnimationFrame(step);
  }));
  check('pictures are painted on the screen\'s refresh, the latest each time',
        refreshes.painted <= refreshes.refreshes + 1 && refreshes.painted >= Math.min(refreshes.frames, refreshes.refreshes) * 0.9,
        `${refreshes.painted} paints in ${refreshes.refreshes} refreshes, ${refreshes.frames} demo frames`);

  await waitFor('tick 250', 20000, async () => (await status(page)).lastFrameTick >= 250);
  const early = await snapshot(page, 'tick-250');
  await waitFor('tick 450', 20000, async () => (await status(page)).lastFrameTick >= 450);
  const later = await snapshot(page, 'tick-450');
  check('the picture changes over time', !(await sameShots(page, early.index, later.index)),
        `ticks ${early.tick} and ${later.tick}`);

  const running = await status(page);
  check('the audio context runs at the chosen rate', running.audioState === 'running' && running.audioRate === 44100,
        `${running.audioState}, ${running.audioRate} Hz`);
  check('the mixer has fed the output at the pace of the clock',
        keepsPace(running) && running.framesMixed === running.samplesPushed,
        `${running.samplesPushed} sample frames pushed by tick ${running.tick}, ${running.framesMixed} mixed`);
  check('sync marks have come as the music played', running.marksSent >= 2 && running.sync >= 2,
        `${running.marksSent} marks, sync value ${running.sync}`);
  // The recorder's marks fall exactly on the song's time. Mixed 120 ms ahead, a mark given
  // out when mixed would come a dozen ticks early; given out when heard, with the tick counted
  // on the music heard too, it comes at its own tick, which lies up to two ticks before the
  // recorder's first frame that shows it.
  const frames = referenceFrames();
  const webTicks = await page.evaluate(() => window.testSyncTicks);
  const offsets = [1, 2].map((value) => webTicks[value] - frames.find((frame) => frame.sync >= value).tick);
  check('sync marks come when their rows are heard, not when they are mixed',
        offsets.every((offset) => offset >= -2 && offset <= 25),
        `ticks after the recorder's: ${offsets.join(', ')}`);

  // The logos over the water of the second scene: the same picture as the recorder's at the
  // same tick, give or take the few ticks by which the two clocks place the scene.
  await waitFor('tick 1350', 30000, async () => (await status(page)).lastFrameTick >= 1350);
  const water = await snapshot(page, 'tick-1350');
  const same = referenceNear(frames, water.tick);
  const other = referenceNear(frames, 450);
  const near = await difference(page, water.index, same.dataUrl);
  const far = await difference(page, water.index, other.dataUrl);
  check('the second scene looks as the recorder draws it', near < 24 && near * 2 < far,
        `mean difference ${near.toFixed(1)} from the recorder's tick ${same.tick}, ` +
        `${far.toFixed(1)} from its tick ${other.tick}`);
  await page.screenshot({ path: path.join(shots, 'demo.png') });

  // The cut to the spinning objects at 21.9 s: the scene clears, shows its first frame and sets
  // its palette in one retrace, which the recorder records as one picture. Shown apart, the
  // frame would go out under the old palette for a retrace: a blink of black.
  await waitFor('tick 2300', 30000, async () => (await status(page)).tick >= 2300);
  const cut = await page.evaluate(() => window.testBrightness.filter((p) => p.tick >= 2100 && p.tick <= 2300));
  const blinks = brightnessBlinks(cut);
  check('the cut to the spinning objects goes out without a blink',
        cut.length >= 60 && blinks.length === 0 && cut.some((p, i) => i > 0 && Math.abs(p.mean - cut[i - 1].mean) > 60),
        `${cut.length} pictures from tick 2100 to 2300` +
        (blinks.length ? `; blinks at ${blinks.map((b) => `tick ${b.tick} (${b.mean.toFixed(0)} between ${b.before.toFixed(0)} and ${b.after.toFixed(0)})`).join(', ')}` : ''));

  const fit = () => page.evaluate(() => {
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const stage = document.getElementById('stage').getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, windowWidth: innerWidth, windowHeight: innerHeight,
             stageWidth: stage.width, stageHeight: stage.height, full: Boolean(document.fullscreenElement) };
  });
  await page.setViewportSize({ width: 1200, height: 700 });
  const wide = await waitFor('the new layout', 5000, async () => {
    const now = await fit();
    return now.windowWidth === 1200 && now.height <= 700 ? now : null;
  }).catch(() => fit());
  check('the picture scales to the window at 4:3, above the strip of the hint',
        Math.abs(wide.width - Math.floor(wide.stageHeight * 4 / 3)) <= 1 && Math.abs(wide.width * 3 - wide.height * 4) <= 4 &&
        wide.stageHeight >= wide.windowHeight - 50,
        `${wide.width} x ${wide.height} in ${wide.windowWidth} x ${wide.windowHeight}`);
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.dblclick('#screen');
  const full = await waitFor('full screen', 5000, async () => ((await fit()).full ? fit() : null));
  await page.dblclick('#screen');
  await waitFor('the window again', 5000, async () => !(await fit()).full);
  check('a double click toggles full screen', full.full);

  await hold(page, 'Escape');
  await waitFor('the end of the run', 10000, async () => !(await status(page)).running);
  const farewell = await panelText(page);
  const expected = fs.readFileSync(path.join(work, 'reference', 'console.txt'), 'utf8');
  check('Esc ends it with the console text of the desktop program, farewell and credits included',
        farewell === expected, farewell === expected ? '' : JSON.stringify(farewell.slice(-300)));
  const shown = await page.evaluate(() => ({
    canvasHidden: document.getElementById('screen').hidden,
    status: document.getElementById('status').textContent,
  }));
  check('the text panel is back and says the demo has ended',
        shown.canvasHidden && shown.status.includes('The demo has ended'), shown.status);
  await page.screenshot({ path: path.join(shots, 'farewell.png') });
  return firstFrameMs;
}

// "No sound" still plays the song on the clock, so the marks still come.
async function withoutSound(page) {
  await openSetUp(page, 'page');
  await page.keyboard.press('ArrowLeft');
  const chosen = await panelText(page);
  await page.keyboard.press('Enter');
  await waitFor('tick 350', 20000, async () => (await status(page)).lastFrameTick >= 350);
  const running = await status(page);
  check('"No sound" plays the song silently and its marks still come',
        chosen.includes('No sound') && running.audioState === 'none' && running.samplesPushed === 0 &&
        running.framesMixed > 44100 && running.sync >= 2,
        `${running.framesMixed} sample frames mixed, sync value ${running.sync}, audio ${running.audioState}`);
  await hold(page, 'Escape');
  await waitFor('the end of the run', 10000, async () => !(await status(page)).running);
}

// Where the browser has no AudioWorklet (a page served over plain http from another machine
// is no secure context), a ScriptProcessor plays the same queue.
async function withoutWorklet(context) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
  });
  try {
    await openSetUp(page, 'page');
    // 22050 Hz in 8-bit mono, this time: two steps down the rates, three along the modes.
    for (const key of ['ArrowDown', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowRight', 'ArrowRight', 'ArrowRight']) {
      await page.keyboard.press(key);
    }
    const chosen = await panelText(page);
    await page.keyboard.press('Enter');
    await waitFor('tick 350', 20000, async () => (await status(page)).lastFrameTick >= 350);
    const running = await status(page);
    check('without an AudioWorklet a ScriptProcessor plays the mix, and the marks come',
          chosen.includes('22050 Hz') && chosen.includes('8-bit mono') && running.audioState === 'running' &&
          running.audioRate === 22050 && keepsPace(running) && running.sync >= 2,
          `${running.audioRate} Hz, ${running.samplesPushed} sample frames pushed, sync value ${running.sync}`);
  } finally {
    await page.close();
  }
}

async function brokenFolder(page, folder, what) {
  await openSetUp(page, folder);
  await page.keyboard.press('Enter');
  await waitFor('the end of the run', 20000, async () => !(await status(page)).running);
  const text = await panelText(page);
  const expected = fs.readFileSync(path.join(work, 'native', `${folder}.txt`), 'utf8');
  const code = fs.readFileSync(path.join(work, 'native', `${folder}.code`), 'utf8').trim();
  const end = await page.evaluate(() => ({
    framesDrawn: window.tolvin.status().framesDrawn,
    exitCode: window.tolvin.status().exitCode,
    status: document.getElementById('status').textContent,
  }));
  check(`${what} shows the desktop program's error line, and nothing runs`,
        text === expected && end.framesDrawn === 0 && end.exitCode === Number(code) &&
        end.status.startsWith('The demo stopped') && !/exit code|scripts\//.test(end.status),
        `${JSON.stringify(text.split('\n').filter(Boolean).pop())}; exit code ${end.exitCode}; ${end.status}`);
  await page.screenshot({ path: path.join(shots, `${folder}.png`) });
}

// A file that the page cannot trust stops it before anything runs, and is named.
async function refusedFolder(page, folder, file, what) {
  await page.goto(`${base}/${folder}/`);
  const said = await waitFor('the page to stop', 30000, () => page.evaluate(() =>
    (document.getElementById('again').hidden ? null : {
      panel: document.getElementById('panel').textContent,
      status: document.getElementById('status').textContent,
      announced: document.getElementById('announce').textContent,
      running: window.tolvin.status().running,
      tick: window.tolvin.status().tick || 0,
      frames: window.tolvin.status().framesDrawn,
    }))).catch(() => null);
  if (!said) {
    // The file was taken: the page went on to its set-up (or further) instead of stopping.
    const shown = await page.evaluate(() => document.getElementById('status').textContent);
    check(`${what} is named on the page, and nothing runs`, false, `the page did not stop: ${shown}`);
    return;
  }
  // Enter, as a visitor would press it at the set-up, starts nothing either.
  await page.keyboard.press('Enter');
  await page.waitForTimeout(500);
  const later = await status(page);
  check(`${what} is named on the page, and nothing runs`,
        said.panel.includes('The demo could not start') && said.status.startsWith(file) && !said.running &&
        said.tick === 0 && said.frames === 0 && !said.panel.includes('sound set-up') && !later.running &&
        (later.tick || 0) === 0 && later.framesDrawn === 0,
        said.status);
  await page.screenshot({ path: path.join(shots, `${folder}.png`) });
}

// The page as a visitor meets it over plain http from another machine: the browser counts it
// no secure context and has no crypto.subtle, so the page checks every file with its own
// SHA-256; all of them pass, and the demo starts and draws.
async function overPlainHttp(page) {
  const plain = new URL(base);
  plain.hostname = plainHost;
  await page.goto(`${plain.origin}/page/`);
  const where = await page.evaluate(() => ({
    secure: window.isSecureContext, subtle: Boolean(globalThis.crypto && crypto.subtle),
  }));
  const setUp = await waitFor('the set-up panel', 30000, async () => (await panelText(page)).includes('Tolvin sound set-up'))
    .catch(() => false);
  let drawn = 0;
  if (setUp) {
    await page.keyboard.press('ArrowLeft');   // "No sound"
    await page.keyboard.press('Enter');
    drawn = await waitFor('the first frames', 20000, async () => {
      const now = await status(page);
      return now.framesDrawn > 10 ? now.framesDrawn : 0;
    }).catch(() => 0);
  }
  const said = await page.evaluate(() => document.getElementById('status').textContent);
  check('over plain http from another host name (no secure context, no crypto.subtle) the page\'s own ' +
        'SHA-256 accepts every file and the demo runs',
        !where.secure && !where.subtle && setUp && drawn > 10,
        `secure context ${where.secure}, crypto.subtle ${where.subtle}, ${drawn} frames drawn; ${said}`);
  if (drawn > 10) {
    await hold(page, 'Escape');
    await waitFor('the end of the run', 10000, async () => !(await status(page)).running);
  }
}

// The sizes a thumb needs: text of 12 CSS pixels or more, buttons of 44 x 44 or more.
function thumbSizes(page, selector) {
  return page.evaluate((within) => {
    const small = [];
    for (const root of document.querySelectorAll(within)) {
      for (const element of [root, ...root.querySelectorAll('*')]) {
        const box = element.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) continue;
        const hasText = Array.from(element.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim());
        if (hasText && parseFloat(getComputedStyle(element).fontSize) < 12) small.push(`text of ${element.tagName} ${getComputedStyle(element).fontSize}`);
        if (element.tagName === 'BUTTON' && (box.width < 44 || box.height < 44)) {
          small.push(`button "${element.textContent}" ${Math.round(box.width)} x ${Math.round(box.height)}`);
        }
      }
    }
    return small;
  }, selector);
}

// The page on a phone, held upright and sideways: the set-up by thumb, the start, full screen
// and the end by touch, the hints naming the gestures.
async function onAPhone(browser, watch, width, height, name) {
  const context = await browser.newContext({
    ...devices['Pixel 7'], viewport: { width, height }, defaultBrowserType: undefined,
  });
  watch(context);
  const page = await context.newPage();
  try {
    await page.goto(`${base}/page/`);
    await waitFor('the set-up for the thumb', 30000, () => page.evaluate(() => {
      const setUp = document.getElementById('touch-setup');
      return !setUp.hidden && setUp.textContent.includes('Output device');
    }));
    const setUpSizes = await thumbSizes(page, '#touch-setup, #bar');
    const hint = await page.evaluate(() => document.getElementById('status').textContent);
    check(`on a phone ${name}, the set-up has text of 12 px and buttons of 44 x 44 or more, and the hint speaks of taps`,
          setUpSizes.length === 0 && /Tap/.test(hint) && !/Enter|Esc/.test(hint), [...setUpSizes, hint].join('; '));
    await page.screenshot({ path: path.join(shots, `phone-${name}-set-up.png`) });
    // The last device is "No sound": one tap back from the first.
    await page.tap('#touch-setup [data-field="0"][data-step="-1"]');
    const chosen = await page.evaluate(() => document.querySelector('#touch-setup output').textContent);
    await page.tap('#touch-setup [data-action="start"]');
    await waitFor('the first frame', 20000, async () => (await status(page)).framesDrawn > 10);
    const running = await page.evaluate(() => ({
      hint: document.getElementById('status').textContent,
      canvas: document.getElementById('screen').getBoundingClientRect().toJSON(),
      quit: !document.getElementById('quit').hidden,
    }));
    const runningSizes = await thumbSizes(page, '#bar');
    check(`on a phone ${name}, a tap starts the demo, the picture fits, and Quit and Full screen are there to tap`,
          chosen === 'No sound' && running.quit && runningSizes.length === 0 && /Tap Quit/.test(running.hint) &&
          running.canvas.width <= width && running.canvas.bottom <= height,
          `${chosen}; ${Math.round(running.canvas.width)} x ${Math.round(running.canvas.height)}; ${running.hint}`);
    await page.screenshot({ path: path.join(shots, `phone-${name}-demo.png`) });
    await page.tap('#full-screen');
    const full = await waitFor('full screen', 5000, () => page.evaluate(() => Boolean(document.fullscreenElement)));
    await page.tap('#full-screen');
    await waitFor('the window again', 5000, () => page.evaluate(() => !document.fullscreenElement));
    await page.tap('#quit');
    await waitFor('the end of the run', 10000, async () => !(await status(page)).running);
    const ended = await page.evaluate(() => {
      const panel = document.getElementById('panel');
      const box = panel.getBoundingClientRect();
      return { text: panel.textContent, size: parseFloat(getComputedStyle(panel).fontSize),
               inside: box.left >= 0 && box.right <= innerWidth, again: !document.getElementById('again').hidden };
    });
    check(`on a phone ${name}, Full screen and Quit work by touch, and the farewell is readable`,
          full && ended.text.includes('Credits') && ended.size >= 12 && ended.inside && ended.again,
          `panel text ${ended.size} px`);
    await page.screenshot({ path: path.join(shots, `phone-${name}-farewell.png`) });
  } finally {
    await context.close();
  }
}

// The whole run by the keyboard alone: Tab reaches the buttons with a visible focus, Space
// and Enter press them, and the live region speaks only of what changed.
async function byKeyboard(page) {
  await openSetUp(page, 'page');
  await page.keyboard.press('Tab');
  const first = await page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return { label: element.getAttribute('aria-label') || element.textContent, outline: style.outlineStyle,
             width: parseFloat(style.outlineWidth) };
  });
  // Output device, back one: "No sound".
  await page.keyboard.press('Space');
  const spoken = await page.evaluate(() => document.getElementById('announce').textContent);
  const panel = await panelText(page);
  check('Tab reaches the set-up\'s buttons with a visible focus, and Space presses them',
        first.label === 'Previous output device' && first.outline !== 'none' && first.width >= 2 && panel.includes('No sound'),
        `${first.label}, outline ${first.outline} ${first.width} px`);
  check('the live region says only the setting that changed', spoken === 'Output device: No sound', spoken);
  let reached = '';
  for (let i = 0; i < 8 && reached !== 'start'; ++i) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement.dataset.action || '');
  }
  await page.keyboard.press('Enter');
  await waitFor('the first frame', 20000, async () => (await status(page)).framesDrawn > 10);
  const spokenLine = await page.evaluate(() => document.getElementById('announce').textContent);
  check('Tab and Enter on the start button start the demo; the live region gives the console\'s new lines',
        reached === 'start' && spokenLine.includes('ok.') && !/[│─┌]/.test(spokenLine), JSON.stringify(spokenLine));
  let onQuit = false;
  for (let i = 0; i < 4 && !onQuit; ++i) {
    await page.keyboard.press('Tab');
    onQuit = await page.evaluate(() => document.activeElement.id === 'quit');
  }
  if (onQuit) await page.keyboard.press('Enter');
  else await hold(page, 'Escape');
  await waitFor('the end of the run', 10000, async () => !(await status(page)).running);
  check('while the demo runs, Tab reaches Quit and Enter on it ends the demo', onQuit);
}

(async () => {
  fs.mkdirSync(shots, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvin-chromium-'));
  // plainHost reaches the same server, as another machine would: no secure context.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--host-resolver-rules=MAP ${plainHost} 127.0.0.1`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args,
    viewport: { width: 1024, height: 768 },
  });
  // Errors on the browser console; the only one allowed is the browser's own note of the
  // missing file's 404 where the file is missing on purpose.
  const problems = [];
  let allowedMissing = null;
  const watch = (watched) => {
    watched.on('console', (message) => {
      if (message.type() !== 'error') return;
      const url = message.location().url || '';
      if (allowedMissing && url.includes(allowedMissing) && message.text().includes('404')) return;
      problems.push(`console: ${message.text()} (${url})`);
    });
    watched.on('weberror', (error) => problems.push(`page error: ${error.error().message}`));
  };
  // Phones are emulated in a browser of their own (a persistent profile holds one context).
  const phones = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    watch(context);
    const page = context.pages()[0] || (await context.newPage());
    await theDemo(page);
    await withoutSound(page);
    await withoutWorklet(context);
    await brokenFolder(page, 'damaged-data', 'a damaged data.dat');
    allowedMissing = '/missing-music/tolvin-';
    await brokenFolder(page, 'missing-music', 'a missing tolvin.xm');
    await refusedFolder(page, 'damaged-on-the-way', 'data.dat', 'a data.dat damaged on its way');
    await refusedFolder(page, 'other-content', 'data.dat',
                        'a data.dat of the listed size, whole as gzip, but with other content');
    allowedMissing = '/missing-program/tolvin-';
    await refusedFolder(page, 'missing-program', 'tolvin.wasm', 'a tolvin.wasm missing from the server');
    allowedMissing = null;
    await overPlainHttp(page);
    await byKeyboard(page);
    await onAPhone(phones, watch, 390, 844, 'upright');
    await onAPhone(phones, watch, 844, 390, 'sideways');
  } catch (error) {
    check('the run went to its end', false, error.message);
  } finally {
    await context.close();
    await phones.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  check('no errors on the browser console', problems.length === 0, problems.join(' | '));
  const failed = results.filter((result) => !result.ok).length;
  console.log(`web page: ${results.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
