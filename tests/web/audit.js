// SPDX-License-Identifier: MIT
'use strict';
// Audits the web page as a visitor's browser meets it: Lighthouse with its desktop and its
// mobile settings (three runs each; the performance score is the median, as it moves from run
// to run on a busy machine), and axe-core on the page at the set-up (on a desktop and on a
// phone), while the demo runs, and after it has ended. tests/web/run.sh serves the folder as
// a plain static server does, compressing nothing.
//
//   node audit.js --base URL [--runs N] [--report FILE]
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { chromium, devices } = require('playwright-core');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at >= 0 && at + 1 < process.argv.length) return process.argv[at + 1];
  if (fallback === undefined) throw new Error(`--${name} is missing`);
  return fallback;
}

const base = option('base');
const runs = Number(option('runs', '3'));
const reportFile = option('report', '');

// What the page must reach: every category in full but performance, which must reach 95.
const least = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'}  ${name}${detail ? `: ${detail}` : ''}`);
}

const browserFlags = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) browserFlags.push('--no-sandbox');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function lighthouseRuns() {
  // ES modules, found where NODE_PATH points as require finds them.
  const load = (name) => import(pathToFileURL(require.resolve(name)).href);
  const { default: lighthouse } = await load('lighthouse');
  const { default: desktopConfig } = await load('lighthouse/core/config/desktop-config.js');
  const chromeLauncher = await load('chrome-launcher');
  const report = {};
  for (const [preset, config] of [['desktop', desktopConfig], ['mobile', undefined]]) {
    const scores = [];
    const failing = new Set();
    for (let run = 0; run < runs; ++run) {
      // A browser of its own each run: nothing cached from the run before.
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvin-lighthouse-'));
      const chrome = await chromeLauncher.launch({
        chromePath: '/usr/bin/chromium', chromeFlags: browserFlags, userDataDir: profile, logLevel: 'silent',
      });
      try {
        const result = await lighthouse(`${base}/`, { port: chrome.port, logLevel: 'error', output: 'json' }, config);
        const { categories, audits } = result.lhr;
        const score = Object.fromEntries(Object.entries(categories).map(([id, c]) => [id, Math.round(c.score * 100)]));
        scores.push(score);
        for (const category of Object.values(categories)) {
          for (const ref of category.auditRefs) {
            const audit = audits[ref.id];
            if (ref.weight > 0 && audit.score !== null && audit.score < 1 && category.id !== 'performance') {
              failing.add(`${category.id}/${ref.id}`);
            }
          }
        }
        const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
                         'cumulative-layout-shift', 'speed-index']
          .map((id) => `${id.replace(/-/g, ' ')} ${audits[id].displayValue}`).join(', ');
        console.log(`      lighthouse ${preset} run ${run + 1}: ${JSON.stringify(score)}; ${metrics}`);
      } finally {
        await chrome.kill();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
    const summary = Object.fromEntries(Object.keys(least).map((id) => [id, median(scores.map((s) => s[id]))]));
    report[preset] = summary;
    for (const [id, floor] of Object.entries(least)) {
      check(`Lighthouse ${preset}: ${id} at least ${floor}`, summary[id] >= floor,
            `${summary[id]}${id === 'performance' ? ` (median of ${scores.map((s) => s[id]).join(', ')})` : ''}` +
            (summary[id] < floor && failing.size ? `; failing: ${[...failing].filter((f) => f.startsWith(id)).join(', ')}` : ''));
    }
  }
  return report;
}

async function axeStates() {
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvin-axe-'));
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium', headless: true, args: browserFlags.filter((f) => f !== '--headless=new'),
  });
  const report = {};
  const audit = async (page, state) => {
    await page.addScriptTag({ content: axeSource });
    const found = await page.evaluate(async () => {
      const result = await window.axe.run(document);
      return result.violations.map((v) => `${v.id} (${v.nodes.length}: ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
    });
    report[state] = found;
    check(`axe-core finds nothing at ${state}`, found.length === 0, found.join('; '));
  };
  const panelSays = (page, text) => page.waitForFunction(
    (t) => document.body.innerText.includes(t), text, { timeout: 30000 });
  try {
    for (const [where, settings] of [['a desktop', { viewport: { width: 1280, height: 800 } }],
                                     ['a phone', { ...devices['Pixel 7'], defaultBrowserType: undefined }]]) {
      const context = await browser.newContext(settings);
      const page = await context.newPage();
      await page.goto(`${base}/`);
      await panelSays(page, 'Tolvin sound set-up');
      await audit(page, `the set-up on ${where}`);
      if (where === 'a desktop') {
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => window.tolvin.status().framesDrawn > 10, null, { timeout: 30000 });
        await audit(page, 'the running demo');
        await page.keyboard.down('Escape');
        await page.waitForTimeout(150);
        await page.keyboard.up('Escape');
        await page.waitForFunction(() => !window.tolvin.status().running, null, { timeout: 20000 });
        await audit(page, 'the end');
      }
      await context.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return report;
}

(async () => {
  const report = {};
  try {
    report.axe = await axeStates();
    report.lighthouse = await lighthouseRuns();
  } catch (error) {
    check('the audit went to its end', false, error.stack || error.message);
  }
  if (reportFile) fs.writeFileSync(reportFile, JSON.stringify(report, null, 2));
  const failed = results.filter((result) => !result.ok).length;
  console.log(`web audit: ${results.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
