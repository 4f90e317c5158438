// SPDX-License-Identifier: MIT
'use strict';
// Measures the web page in Debian's chromium, headless: a first and a second visit over a
// line of 9 Mbit/s with 60 ms of latency (the bytes that came over it, the time to the set-up
// panel and from Enter to the first picture), then, on a line without limits, the frames per
// second and the longest gap between two frames over a window of the demo, and the processor
// time the page takes. tests/web/measure.sh serves the folder.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const base = option('base');
const seconds = Number(option('seconds', '30'));
const skip = Number(option('skip', '2'));

// Processor time (user + system, in seconds) of every process below this one: the browser's.
function browserCpuSeconds() {
  const children = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
    times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / 100);
  }
  let total = 0;
  const queue = [...(children.get(process.pid) || [])];
  while (queue.length > 0) {
    const pid = queue.pop();
    total += times.get(pid) || 0;
    queue.push(...(children.get(pid) || []));
  }
  return total;
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvin-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args, viewport: { width: 1280, height: 960 },
  });
  // What wakes the page's thread: timers that fire, animation frames, and messages that reach
  // it (from the sound output, or the page's own channels), counted as the page runs.
  await context.addInitScript(() => {
    const counts = { timers: 0, animationFrames: 0, messages: 0 };
    window.testWakeUps = counts;
    const counted = (name, callback) => (typeof callback !== 'function' ? callback : function (...args) {
      ++counts[name];
      return callback.apply(this, args);
    });
    for (const [method, name] of [['setTimeout', 'timers'], ['setInterval', 'timers'],
                                  ['requestAnimationFrame', 'animationFrames']]) {
      const original = window[method];
      window[method] = function (callback, ...rest) { return original.call(this, counted(name, callback), ...rest); };
    }
    const handler = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
    Object.defineProperty(MessagePort.prototype, 'onmessage', {
      configurable: true,
      get() { return handler.get.call(this); },
      set(listener) { handler.set.call(this, counted('messages', listener)); },
    });
  });
  try {
    // A visit over the slow line: the bytes that came (as sent, headers included) and the times.
    const visit = async (which) => {
      const visitor = await context.newPage();
      const line = await context.newCDPSession(visitor);
      await line.send('Network.enable');
      await line.send('Network.emulateNetworkConditions', {
        offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8,
      });
      let bytes = 0;
      let requests = 0;
      line.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; ++requests; });
      const opened = Date.now();
      await visitor.goto(`${base}/`);
      await visitor.waitForFunction(() => document.body.innerText.includes('Tolvin sound set-up'), null,
                                    { timeout: 60000, polling: 5 });
      const setUpMs = Date.now() - opened;
      const pressed = Date.now();
      await visitor.keyboard.press('Enter');
      await visitor.waitForFunction(() => window.tolvin.status().picturesPainted > 0, null, { timeout: 30000, polling: 5 });
      const pictureMs = Date.now() - pressed;
      console.log(`${which} visit at 9 Mbit/s, 60 ms: ${bytes} bytes in ${requests} requests; set-up panel ` +
                  `after ${setUpMs} ms, first picture ${pictureMs} ms after Enter`);
      await visitor.close();
    };
    await visit('first');
    await visit('second');

    const page = context.pages()[0] || (await context.newPage());
    const status = () => page.evaluate(() => window.tolvin.status());
    const opened = Date.now();
    await page.goto(`${base}/`);
    await page.waitForFunction(() => document.getElementById('panel').textContent.includes('Tolvin sound set-up'),
                               null, { timeout: 30000 });
    const loadedMs = Date.now() - opened;
    const pressed = Date.now();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.tolvin.status().framesDrawn > 0, null, { timeout: 30000, polling: 5 });
    const firstFrameMs = Date.now() - pressed;
    await page.waitForTimeout(skip * 1000);

    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((metric) => metric.name === 'TaskDuration').value;

    await page.evaluate(() => window.tolvin.resetFrameTiming());
    const before = await status(page);
    const wakeUpsBefore = await page.evaluate(() => ({ ...window.testWakeUps }));
    const cpuBefore = browserCpuSeconds();
    const taskBefore = await taskSeconds();
    const start = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const elapsed = (Date.now() - start) / 1000;
    const after = await status(page);
    const wakeUps = await page.evaluate(() => ({ ...window.testWakeUps }));
    const cpu = (browserCpuSeconds() - cpuBefore) / elapsed;
    const task = ((await taskSeconds()) - taskBefore) / elapsed;

    const frames = after.framesShown - before.framesShown;
    const pictures = after.picturesDrawn;
    console.log(`page loaded to the set-up panel (from the cache, no line limits): ${loadedMs} ms`);
    console.log(`first frame: ${firstFrameMs} ms after Enter`);
    console.log(`window: ${elapsed.toFixed(1)} s from tick ${before.tick} to tick ${after.tick} ` +
                `(${((after.tick - before.tick) / elapsed).toFixed(1)} ticks per second)`);
    console.log(`frames shown by the demo: ${frames}, ${(frames / elapsed).toFixed(1)} per second; ` +
                `longest gap ${after.longestFrameGapMs.toFixed(1)} ms`);
    console.log(`pictures put on the canvas (frames, and DAC changes under them): ${pictures}, ` +
                `${(pictures / elapsed).toFixed(1)} per second; longest gap ${after.longestPictureGapMs.toFixed(1)} ms`);
    console.log(`sound: ${after.audioState} at ${after.audioRate} Hz, ${after.samplesPushed} sample frames played, ` +
                `${after.marksSent} sync marks heard`);
    const rate = (name) => ((wakeUps[name] - wakeUpsBefore[name]) / elapsed).toFixed(1);
    console.log(`wake-ups of the page's thread per second: ${rate('timers')} timers fired, ` +
                `${rate('animationFrames')} animation frames, ${rate('messages')} messages received`);
    console.log(`processor: the page's main thread busy ${(100 * task).toFixed(1)} % of the time; ` +
                `all browser processes ${(100 * cpu).toFixed(1)} % of one core`);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(`measure: ${error.message}`);
  process.exit(1);
});
