// SPDX-License-Identifier: MIT
// The page around the demo. It loads the program and its two data files side by side with a
// progress display and runs the program as soon as it is there, whose console is the 80 x 25
// text panel (the data files go into its files while its set-up is up): the set-up screen
// is drawn there (or, on a small or touch screen, as a panel of its own with buttons for a
// thumb), the start-up lines and the farewell are printed there byte for byte. While the demo
// runs, the panel gives way to the canvas, scaled to 4:3. It also owns the keys, full screen
// and the Web Audio output that hosts/web feeds (page_bridge.js is the other side).
import { SampleQueue } from './audio_output.js';
import { LoadProblem, loadFile, loadScript } from './loader.js';

const columns = 80;
const rows = 25;
// The build's list of the stored files: {files: {name: {path, sha256, size, unpacked}}, worklet}.
const stored = JSON.parse(document.getElementById('files').textContent);
const files = ['tolvin.js', 'tolvin.wasm', 'data.dat', 'tolvin.xm'];

const stage = document.getElementById('stage');
const panel = document.getElementById('panel');
const touchSetup = document.getElementById('touch-setup');
const canvas = document.getElementById('screen');
const statusLine = document.getElementById('status');
const announcer = document.getElementById('announce');
const fullScreenButton = document.getElementById('full-screen');
const quitButton = document.getElementById('quit');
const againButton = document.getElementById('again');

// Where the set-up needs buttons a thumb can hit: a touch screen, or a window too small for
// the 80 x 25 panel at a readable size (page.css draws the same line).
const thumbLayout = matchMedia('(pointer: coarse), (max-width: 602px), (max-height: 410px)');
const touchScreen = matchMedia('(pointer: coarse)');

let module = null;     // the running program, once started
let running = false;   // between callMain and the program's end
let exitCode = null;
let fadeTimer = 0;

function say(text, fadeAfterMs) {
  clearTimeout(fadeTimer);
  statusLine.textContent = text;
  statusLine.classList.remove('faded');
  if (fadeAfterMs) fadeTimer = setTimeout(() => statusLine.classList.add('faded'), fadeAfterMs);
}

// What a screen reader hears: only what has just changed.
function announce(text) {
  announcer.textContent = text;
}

// The words for the viewer's own way in: keys, or gestures on a touch screen.
const hints = {
  setUp: () => (touchScreen.matches ? 'Tap Start to begin the demo, or Quit to leave.'
                                    : 'Enter or a click starts the demo; Esc quits.'),
  running: () => (touchScreen.matches ? 'Tap Quit to end the demo; Full screen, or a double tap, fills the screen.'
                                      : 'Esc ends the demo. F11 or a double click: full screen.'),
};

// ---- the text panel ----

const textMode = {
  decoder: new TextDecoder('utf-8'),
  pending: [],   // console bytes not yet shown
  text: '',
  spoken: 0,     // how much of text has been announced, up to its last line end
  shown: false,  // the console (not the set-up screen or the loader) is on the panel
  drawQueued: false,

  // A byte of standard output; the panel catches up when the program next waits.
  put(byte) {
    this.pending.push(byte);
    if (!this.drawQueued) {
      this.drawQueued = true;
      queueMicrotask(() => this.draw());
    }
  },

  take() {
    if (this.pending.length === 0) return;
    this.text += this.decoder.decode(new Uint8Array(this.pending), { stream: true });
    this.pending = [];
  },

  draw() {
    this.drawQueued = false;
    this.take();
    if (!this.shown) return;
    panel.textContent = this.text;
    panel.scrollTop = panel.scrollHeight;
    // The lines completed since the last announcement (the ANSI clear, when there is one, is
    // not spoken).
    const end = this.text.lastIndexOf('\n') + 1;
    if (end > this.spoken) {
      const lines = this.text.slice(this.spoken, end).replace(/\x1b\[[0-9;]*[A-Za-z]/g, '').trim();
      this.spoken = end;
      if (lines) announce(lines);
    }
  },

  // The console takes the panel (after the set-up screen, or at the end).
  show() {
    this.shown = true;
    touchSetup.hidden = true;
    panel.hidden = false;
    this.draw();
  },
};

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function pad(text, width) {
  const chars = Array.from(text);
  if (chars.length >= width) return chars.slice(0, width).join('');
  return text + ' '.repeat(width - chars.length);
}

// A panel line from pieces [text, class, attributes, element]; cut or filled to 80 columns.
// Pieces drawn only for the eye (frames, bars) are hidden from screen readers.
function line(pieces) {
  let html = '';
  let used = 0;
  for (const [text, cls, attributes, element] of pieces) {
    const chars = Array.from(text).slice(0, columns - used);
    used += chars.length;
    const content = escapeHtml(chars.join(''));
    const tag = element || 'span';
    if (cls || attributes || element) {
      html += `<${tag}${element === 'button' ? ' type="button"' : ''} class="${cls || ''}"${attributes || ''}>` +
              `${content}</${tag}>`;
    } else {
      html += content;
    }
  }
  return html + ' '.repeat(columns - used);
}

const decoration = ' aria-hidden="true"';

function bar(text) {
  return line([[pad(text, columns), 'bar', decoration]]);
}

// The panel's 25 lines: a top bar, the given lines, blank lines, and a bottom bar.
function fullPanel(body, bottom) {
  const lines = [bar(' Tolvin'), ...body];
  while (lines.length < rows - 1) lines.push(line([]));
  lines.push(bar(bottom));
  return lines.join('\n');
}

// ---- loading ----

const loading = {
  // Short enough for a phone's width: 48 columns a line.
  what: {
    'tolvin.js': 'start-up code',
    'tolvin.wasm': 'the program',
    'data.dat': 'pictures, objects',
    'tolvin.xm': 'the music',
  },
  received: Object.fromEntries(files.map((name) => [name, 0])),
  state: Object.fromEntries(files.map((name) => [name, 'waiting'])),
  total: files.reduce((sum, name) => sum + stored.files[name].size, 0),
  spokenQuarter: -1,
  over: false,      // the set-up or a problem has taken the panel
  halted: false,    // a file could not be trusted: the program, if started, is stopped

  percent() {
    const got = files.reduce((sum, name) => sum + this.received[name], 0);
    return Math.floor((100 * got) / this.total);
  },

  draw() {
    if (this.over) {
      this.sayRest();
      return;
    }
    const body = [line([]), line([[` Loading the demo: ${megabytes(this.total)}, ${this.percent()} % so far.`, 'hint']]),
                  line([])];
    for (const name of files) {
      body.push(line([[`   ${pad(name, 13)}${pad(this.what[name], 18)}${this.state[name]}`]]));
    }
    body.push(line([]));
    body.push(line([[' The sound set-up comes next.']]));
    panel.innerHTML = fullPanel(body, ` Loading ${this.percent()} %`);
  },

  drawQueued: false,

  // The panel follows the bytes at most once a screen refresh.
  drawSoon() {
    if (this.drawQueued) return;
    this.drawQueued = true;
    requestAnimationFrame(() => {
      this.drawQueued = false;
      this.draw();
    });
  },

  // The set-up is up while the data files still come: the status line says how far.
  sayRest() {
    if (dataFiles.settled || loading.halted) return;
    if (setup.open) say(`${hints.setUp()} Loading: ${this.percent()} %.`);
    else if (setup.answer && !setup.answer.cancelled) say(`The demo starts when the rest has come: ${this.percent()} % loaded.`);
  },

  progress(name, received) {
    this.received[name] = received;
    this.state[name] = `${kilobytes(received)} of ${kilobytes(stored.files[name].size)}`;
    this.drawSoon();
    const quarter = Math.floor(this.percent() / 25);
    if (quarter !== this.spokenQuarter && quarter < 4 && !this.over) {
      this.spokenQuarter = quarter;
      announce(`Loading the demo: ${quarter * 25} %`);
    }
  },

  done(name) {
    this.state[name] = 'checked, ok';
    this.drawSoon();
  },
};

function kilobytes(bytes) {
  return `${Math.round(bytes / 1000)} kB`;
}

function megabytes(bytes) {
  return `${(bytes / 1e6).toFixed(1)} MB`;
}

// The demo cannot start: the panel and the status line say what happened and what to do.
function stopWith(problem) {
  loading.over = true;
  const wrap = (text) => text.match(/.{1,76}(\s|$)/g).map((part) => line([[` ${part.trimEnd()}`, 'problem']]));
  const body = [line([]), line([[' The demo could not start.', 'hint']]), line([]), ...wrap(problem.message),
                line([]), ...wrap(problem.advice)];
  panel.hidden = false;
  touchSetup.hidden = true;
  panel.innerHTML = fullPanel(body, ' Stopped');
  say(problem.message);
  announce(`The demo could not start. ${problem.message} ${problem.advice}`);
  quitButton.hidden = true;
  againButton.hidden = false;
}

// ---- the set-up screen ----

const labels = ['Output device', 'Mixing rate', 'Output mode'];

const setup = {
  choices: [[], [], []],   // devices, rates, modes: {label, value}
  index: [0, 0, 0],
  field: 0,
  open: false,
  answer: null,

  start(text, device, rate, mode) {
    this.choices = [[], [], []];
    for (const entry of text.split('\n')) {
      const parts = entry.split('|');
      if (parts[0] === 'd') this.choices[0].push({ label: parts[1] });
      if (parts[0] === 'r') this.choices[1].push({ label: parts[2], value: Number(parts[1]) });
      if (parts[0] === 'm') this.choices[2].push({ label: parts[1] });
    }
    this.index = [device, rate, mode];
    this.field = 0;
    this.open = true;
    this.answer = null;
    loading.over = true;
    this.draw();
    say(hints.setUp());
    loading.sayRest();
    announce(`Sound set-up. ${labels.map((label, f) => `${label}: ${this.value(f)}`).join('. ')}.`);
  },

  value(field) {
    return this.choices[field][this.index[field]].label;
  },

  change(field, step) {
    const count = this.choices[field].length;
    this.field = field;
    this.index[field] = (this.index[field] + step + count) % count;
    this.draw();
    announce(`${labels[field]}: ${this.value(field)}`);
  },

  move(step) {
    this.field = (this.field + step + 3) % 3;
    this.draw();
    announce(`${labels[this.field]}: ${this.value(this.field)}`);
  },

  // The last device is "No sound"; the others are the browser's output.
  withSound() {
    return this.index[0] < this.choices[0].length - 1;
  },

  accept() {
    if (!this.open) return;
    if (this.withSound()) audio.prepare(this.choices[1][this.index[1]].value);
    this.finish({ device: this.index[0], rate: this.index[1], mode: this.index[2] });
    announce('The demo starts.');
  },

  cancel() {
    if (this.open) this.finish({ cancelled: true });
  },

  finish(answer) {
    this.open = false;
    this.answer = answer;
    say('');
    loading.sayRest();
    // The focus was on a button that is gone now.
    stage.focus({ preventScroll: true });
    textMode.show();
  },

  key(event) {
    switch (event.code) {
      case 'ArrowUp': this.move(-1); break;
      case 'ArrowDown': this.move(1); break;
      case 'ArrowLeft': this.change(this.field, -1); break;
      case 'ArrowRight': this.change(this.field, 1); break;
      case 'Enter': case 'NumpadEnter': this.accept(); break;
      case 'Escape': this.cancel(); break;
      default: return false;
    }
    return true;
  },

  click(event) {
    const button = event.target.closest('button');
    if (button && button.dataset.field) this.change(Number(button.dataset.field), Number(button.dataset.step));
    else if (button && button.dataset.action === 'quit') this.cancel();
    else if (button && button.dataset.action === 'start') this.accept();
    // The text panel starts the demo on a click anywhere, as its hint says.
    else if (!button && event.target.closest('#panel')) this.accept();
  },

  draw() {
    // A redraw replaces the buttons: the focus goes back to the one that had it.
    const focused = document.activeElement && document.activeElement.dataset
      ? document.activeElement.dataset.id : undefined;
    if (thumbLayout.matches) this.drawForThumb();
    else this.drawPanel();
    if (focused) {
      const again = stage.querySelector(`[data-id="${focused}"]`);
      if (again) again.focus({ preventScroll: true });
    }
  },

  arrowAttributes(f, step) {
    const name = `${step < 0 ? 'Previous' : 'Next'} ${labels[f].toLowerCase()}`;
    return ` data-field="${f}" data-step="${step}" data-id="${f}${step}" aria-label="${name}"`;
  },

  // The box of the terminal's set-up menu, in the colours of a text-mode set-up program.
  drawPanel() {
    touchSetup.hidden = true;
    panel.hidden = false;
    const boxWidth = 60;
    const left = ' '.repeat((columns - boxWidth - 2) / 2);
    const top = 8;
    const lines = [];
    lines.push(bar(' Tolvin'));
    while (lines.length < top) lines.push(line([]));
    const title = ' Tolvin sound set-up ';
    const before = Math.floor((boxWidth - title.length) / 2);
    const frame = (text) => [text, 'box', decoration];
    const inside = (pieces) => line([[left], frame('│'), ...pieces, frame('│')]);
    lines.push(line([[left], frame('┌' + '─'.repeat(before)), [title, 'title'],
                     frame('─'.repeat(boxWidth - before - title.length) + '┐')]));
    lines.push(inside([frame(' '.repeat(boxWidth))]));
    const valueWidth = boxWidth - 24 - 4;
    for (let f = 0; f < 3; ++f) {
      const chosen = f === this.field;
      const value = pad(this.value(f), valueWidth);
      lines.push(inside([
        [pad('  ' + labels[f], 20), chosen ? 'chosen-label' : 'label'],
        [' ', chosen ? 'chosen' : 'value'],
        ['◀', chosen ? 'chosen' : 'value', this.arrowAttributes(f, -1), 'button'],
        [' ', chosen ? 'chosen' : 'value'],
        [value, chosen ? 'chosen' : 'value'],
        [' ', chosen ? 'chosen' : 'value'],
        ['▶', chosen ? 'chosen' : 'value', this.arrowAttributes(f, 1), 'button'],
        [' ', chosen ? 'chosen' : 'value'],
        frame(' '.repeat(boxWidth - 20 - valueWidth - 6)),
      ]));
    }
    lines.push(inside([frame(' '.repeat(boxWidth))]));
    lines.push(inside([[pad('  ↑↓ field   ←→ change   Enter start   Esc quit', boxWidth), 'box']]));
    lines.push(line([[left], frame('└' + '─'.repeat(boxWidth) + '┘')]));
    lines.push(line([]));
    lines.push(line([[left + ' '], ['Press Enter, or click here, to start the demo.', 'hint',
                                    ' data-action="start" data-id="start"', 'button']]));
    lines.push(line([[left + ' Esc ends it at any moment. F11 or a double click: full screen.']]));
    lines.push(line([]));
    lines.push(line([[left + ' With sound, the browser plays the music through its own']]));
    lines.push(line([[left + ' output; "No sound" plays it silently, the scenes keep time.']]));
    while (lines.length < rows - 1) lines.push(line([]));
    lines.push(line([[' ', 'bar'], ['Enter: start', 'bar', ' data-action="start" data-id="bar-start"', 'button'],
                     ['   ', 'bar'], ['Esc: quit', 'bar', ' data-action="quit" data-id="bar-quit"', 'button'],
                     [pad('   F11 or double click: full screen', columns - 25), 'bar']]));
    panel.innerHTML = lines.join('\n');
  },

  // The same fields for a thumb: each on a row of its own with large buttons.
  drawForThumb() {
    panel.hidden = true;
    touchSetup.hidden = false;
    let html = '<h2>Tolvin sound set-up</h2>';
    for (let f = 0; f < 3; ++f) {
      html += `<div class="field${f === this.field ? ' chosen' : ''}" role="group" aria-labelledby="field-${f}">` +
        `<span id="field-${f}">${labels[f]}</span><span class="control">` +
        `<button type="button"${this.arrowAttributes(f, -1)}>◀</button>` +
        `<output aria-live="off">${escapeHtml(this.value(f))}</output>` +
        `<button type="button"${this.arrowAttributes(f, 1)}>▶</button></span></div>`;
    }
    html += '<div class="actions"><button type="button" class="start" data-action="start" data-id="start">Start</button>' +
      '<button type="button" data-action="quit" data-id="quit">Quit</button></div>' +
      '<p>With sound, the browser plays the music through its own output; "No sound" plays it ' +
      'silently, the scenes keep time.</p>';
    touchSetup.innerHTML = html;
  },
};

// ---- the picture ----

const display = {
  context: null,
  image: null,
  // Pictures handed over by the program (a new frame, or the last one through a changed DAC),
  // and the demo's own frames among them, with the longest gap between two of each.
  pictures: { count: 0, last: 0, longestGapMs: 0 },
  frames: { count: 0, last: 0, longestGapMs: 0 },
  firstFrameMs: 0,
  painted: 0,          // pictures put on the canvas, at most one each screen refresh
  paintQueued: false,
  waiting: false,      // a picture came since the last paint

  open(width, height) {
    canvas.width = width;
    canvas.height = height;
    this.context = canvas.getContext('2d', { alpha: false });
    if (!this.context) return false;
    this.image = this.context.createImageData(width, height);
    panel.hidden = true;
    touchSetup.hidden = true;
    canvas.hidden = false;
    quitButton.hidden = false;
    layout();
    say(hints.running(), 6000);
    return true;
  },

  // The program's picture of the latest retrace; the canvas takes it at the next refresh of
  // the screen, so every refresh shows the newest picture and none is drawn twice between.
  show(rgba, width, height, newFrame) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = this.context.createImageData(width, height);
    }
    this.image.data.set(rgba);
    this.waiting = true;
    if (!this.paintQueued) {
      this.paintQueued = true;
      requestAnimationFrame(() => this.paint());
    }
    const now = performance.now();
    if (newFrame && this.frames.count === 0) this.firstFrameMs = now;
    for (const count of newFrame ? [this.pictures, this.frames] : [this.pictures]) {
      if (count.count > 0) count.longestGapMs = Math.max(count.longestGapMs, now - count.last);
      count.last = now;
      ++count.count;
    }
  },

  paint() {
    this.paintQueued = false;
    if (!this.waiting || !this.context || canvas.hidden) return;
    this.waiting = false;
    this.context.putImageData(this.image, 0, 0);
    ++this.painted;
  },

  close() {
    canvas.hidden = true;
    this.waiting = false;
    panel.hidden = false;
    say('');
    layout();
  },
};

// The picture at the largest 4:3 that fits above the strip of hints and buttons.
function layout() {
  const box = stage.getBoundingClientRect();
  const pictureWidth = Math.min(box.width, Math.floor(box.height * 4 / 3));
  canvas.style.width = `${pictureWidth}px`;
  canvas.style.height = `${Math.floor(pictureWidth * 3 / 4)}px`;
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}

// ---- the sound output ----

const audio = {
  context: null,
  node: null,
  fallback: null,   // the ScriptProcessor's queue where there is no AudioWorklet
  state: 0,         // 0 starting, 1 taking samples, -1 failed
  problem: '',
  loading: null,
  taken: 0,         // frames the output had taken at reportTime (context time)
  reportTime: -1,
  pushed: 0,

  available() {
    return typeof AudioContext === 'function';
  },

  // In the viewer's Enter or click, as browsers let a page start sound only then.
  prepare(rate) {
    try {
      this.context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (error) {
      this.problem = `the browser cannot play sound at ${rate} Hz (${error.message})`;
      return;
    }
    this.context.resume().catch(() => {});
    this.loading = this.context.audioWorklet
      ? this.context.audioWorklet.addModule(stored.worklet)
      : Promise.resolve();
  },

  open() {
    this.state = 0;
    if (!this.context) {
      this.state = -1;
      this.problem = this.problem || 'the sound output was not prepared when the demo started';
      return;
    }
    this.loading.then(() => this.connect(), (error) => {
      this.state = -1;
      this.problem = `the browser could not load the sound output (${error.message})`;
    });
  },

  connect() {
    const reported = (taken, time) => {
      this.taken = taken;
      this.reportTime = time;
      if (running) module._tolvin_audio_wanted();
    };
    if (this.context.audioWorklet) {
      this.node = new AudioWorkletNode(this.context, 'tolvin-output',
                                       { numberOfInputs: 0, outputChannelCount: [2] });
      this.node.port.onmessage = (event) => reported(event.data.taken, event.data.time);
    } else {
      this.fallback = new SampleQueue();
      this.node = this.context.createScriptProcessor(2048, 0, 2);
      this.node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        this.fallback.fill(out.getChannelData(0), out.getChannelData(1));
        reported(this.fallback.taken, event.playbackTime + out.length / out.sampleRate);
      };
    }
    this.node.connect(this.context.destination);
    this.state = 1;
  },

  ready() {
    return this.state;
  },

  error() {
    return this.problem;
  },

  // Frames the output has taken from the queue; -1 while the browser holds it stopped
  // (then the program keeps time by the clock).
  takenNow() {
    if (!this.context || this.context.state !== 'running') return -1;
    return this.taken;
  },

  // The context's time of what the loudspeakers play now: its clock less its own buffering
  // (baseLatency) and the system's (outputLatency). A browser that does not report the latter
  // still tells where the output stands through getOutputTimestamp.
  heardTime() {
    const context = this.context;
    if (typeof context.outputLatency === 'number' && context.outputLatency > 0) {
      return context.currentTime - (context.baseLatency || 0) - context.outputLatency;
    }
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) {
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    }
    return context.currentTime - (context.baseLatency || 0);
  },

  // Frames the loudspeakers have played by now: the report's count carried on by the
  // context's clock from the report's moment (which, for a ScriptProcessor, lies ahead) to
  // what is heard.
  heardNow() {
    if (!this.context || this.reportTime < 0) return 0;
    const since = (this.heardTime() - this.reportTime) * this.context.sampleRate;
    return Math.max(0, Math.min(this.pushed, this.taken + since));
  },

  push(left, right) {
    const l = left.slice();
    const r = right.slice();
    this.pushed += l.length;
    if (this.fallback) this.fallback.push(l, r);
    else this.node.port.postMessage({ left: l, right: r }, [l.buffer, r.buffer]);
  },

  close() {
    if (this.node) this.node.disconnect();
    if (this.context) this.context.close().catch(() => {});
    this.node = null;
    this.context = null;
  },

  // A page opened without a gesture, or a browser that stopped the sound: a click or a key
  // lets it play again.
  wake() {
    if (this.context && this.context.state === 'suspended') this.context.resume().catch(() => {});
  },
};

// ---- keys, buttons and gestures ----

// Keys the page keeps from the browser while the demo runs (scrolling); Tab still moves the
// focus to the buttons below the picture.
const keptKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
                          'Backspace', 'PageUp', 'PageDown', 'Home', 'End', 'Enter', 'NumpadEnter']);

function sendKey(code, pressed) {
  if (!running) return;
  const name = module._tolvin_key_name();
  module.stringToUTF8(code, name, 32);
  module._tolvin_key(pressed ? 1 : 0);
}

// Enter and Space on a focused button press that button, not the page's own keys.
function pressesButton(event) {
  return event.target instanceof HTMLButtonElement &&
         ['Enter', 'NumpadEnter', 'Space'].includes(event.code);
}

window.addEventListener('keydown', (event) => {
  audio.wake();
  const fullScreenKey = event.code === 'F11' || (event.altKey && event.code === 'Enter');
  if (fullScreenKey) {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (pressesButton(event)) return;
  if (setup.open) {
    if (!event.ctrlKey && !event.metaKey && !event.altKey && setup.key(event)) event.preventDefault();
    return;
  }
  if (keptKeys.has(event.code) && !event.ctrlKey && !event.metaKey) event.preventDefault();
  sendKey(event.code, true);
});

window.addEventListener('keyup', (event) => {
  if (!setup.open && !pressesButton(event)) sendKey(event.code, false);
});

stage.addEventListener('click', (event) => {
  audio.wake();
  if (setup.open) setup.click(event);
});
stage.addEventListener('dblclick', () => {
  if (!setup.open && running) toggleFullScreen();
});
fullScreenButton.addEventListener('click', () => {
  audio.wake();
  toggleFullScreen();
});
// Quit is Esc: at the set-up it cancels, in the demo it is held for a moment, as a person
// presses it (the demo looks at the keyboard once a frame).
quitButton.addEventListener('click', () => {
  if (setup.open) {
    setup.cancel();
  } else if (running) {
    sendKey('Escape', true);
    setTimeout(() => sendKey('Escape', false), 150);
  }
});
againButton.addEventListener('click', () => location.reload());
window.addEventListener('resize', layout);
thumbLayout.addEventListener('change', () => {
  if (setup.open) setup.draw();
});
touchScreen.addEventListener('change', () => {
  if (setup.open) say(hints.setUp());
});

// ---- the demo's waits ----

// A timer set from a timer's callback is held to 4 ms or more once such calls nest; the
// demo sleeps a millisecond or two at a time, all the time. Each sleep's timer is therefore
// set from a message instead, which starts the nesting afresh.
const sleeper = {
  channel: new MessageChannel(),
  wake: null,
  ms: 0,

  sleep(ms, wake) {
    this.wake = wake;
    this.ms = ms;
    this.channel.port2.postMessage(0);
  },
};
sleeper.channel.port1.onmessage = () => setTimeout(sleeper.wake, sleeper.ms);

// ---- the run ----

// What hosts/web asks of the page (through page_bridge.js).
const page = {
  // A halted program sleeps for good: nothing of it runs again.
  sleep: (ms, wake) => {
    if (!loading.halted) sleeper.sleep(ms, wake);
  },
  displayOpen: (width, height) => display.open(width, height),
  displayShow: (rgba, width, height, newFrame) => display.show(rgba, width, height, newFrame),
  displayClose: () => display.close(),
  setupOpen: (choices, device, rate, mode) => setup.start(choices, device, rate, mode),
  // The viewer's answer, held back until the data files are in place (the program reads them
  // right after its set-up).
  setupAnswer: () => {
    const answer = setup.answer;
    if (!answer || (!answer.cancelled && !dataFiles.settled)) return null;
    setup.answer = null;
    return answer;
  },
  audio: {
    available: () => audio.available(),
    open: () => audio.open(),
    ready: () => audio.ready(),
    error: () => audio.error(),
    taken: () => audio.takenNow(),
    heard: () => audio.heardNow(),
    push: (left, right) => audio.push(left, right),
    close: () => audio.close(),
  },
};

// Standard error goes to the browser's console, a line at a time.
const errorLine = {
  bytes: [],
  put(byte) {
    if (byte !== 10) {
      this.bytes.push(byte);
      return;
    }
    console.warn(new TextDecoder().decode(new Uint8Array(this.bytes)));
    this.bytes = [];
  },
};

// Files the server did not have, which the program reports itself where it needs them.
let missingNotes = [];

// data.dat and tolvin.xm: settled once they are in the program's files (or known missing).
const dataFiles = { settled: false };

function ended(code) {
  running = false;
  exitCode = code;
  textMode.show();
  quitButton.hidden = true;
  againButton.hidden = false;
  if (code === 0) {
    say('The demo has ended. Watch again starts it from the beginning.');
  } else if (missingNotes.length > 0) {
    say(`The demo stopped: ${missingNotes.join(' ')} Reload the page; if this stays, the site is missing a file.`);
  } else {
    say('The demo stopped: the last line above says why. Reload the page to try again.');
  }
  announce(statusLine.textContent);
  againButton.focus({ preventScroll: true });
}

function crashed(what) {
  running = false;
  display.close();
  textMode.show();
  quitButton.hidden = true;
  againButton.hidden = false;
  say(`The demo stopped on an internal error (${what}). Reload the page to try again.`);
  announce(statusLine.textContent);
}

// Resolves once the page has first been painted (or after a moment, where the browser does not
// tell or does not paint a hidden page): the panel goes up before the large files take the line.
function firstPaint() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 300);
    try {
      new PerformanceObserver((list, observer) => {
        if (list.getEntriesByName('first-contentful-paint').length === 0) return;
        observer.disconnect();
        clearTimeout(timer);
        resolve();
      }).observe({ type: 'paint', buffered: true });
    } catch (error) {
      // No paint timing here: the moment's wait stands.
    }
  });
}

async function start() {
  loading.draw();
  if (typeof DecompressionStream !== 'function' || typeof WebAssembly !== 'object') {
    stopWith(new LoadProblem('This browser', 'cannot unpack the demo\'s files or run WebAssembly.',
                             'Try a current version of Chrome, Edge, Firefox or Safari.'));
    return;
  }
  await firstPaint();
  const progress = (name) => (received) => loading.progress(name, received);
  const settle = (name, promise) => promise.then((result) => {
    loading.done(name);
    return result;
  });
  // All four side by side; the data files may be missing, which the program reports itself.
  const script = settle('tolvin.js', loadScript('tolvin.js', stored.files['tolvin.js'], progress('tolvin.js')));
  const wasm = settle('tolvin.wasm', loadFile('tolvin.wasm', stored.files['tolvin.wasm'], progress('tolvin.wasm'),
                                              { compile: true }));
  const data = ['data.dat', 'tolvin.xm'].map((name) => settle(name, loadFile(name, stored.files[name], progress(name)))
    .catch((problem) => {
      if (problem instanceof LoadProblem && /not on the server/.test(problem.message)) {
        loading.state[name] = 'not on the server';
        return { missing: problem };
      }
      throw problem;
    }));
  // The data files are not needed before the set-up has been answered: the program starts
  // as soon as it is here, and they go into its files when they have come.
  let dataOutcome = null;
  const dataArrived = Promise.all(data).then((files) => ({ files }), (problem) => ({ problem }))
    .then((outcome) => { dataOutcome = outcome; });
  let program;
  try {
    [, program] = await Promise.all([script, wasm]);
  } catch (problem) {
    if (problem instanceof LoadProblem) {
      stopWith(problem);
      return;
    }
    throw problem;
  }
  module = await createTolvin({
    page,
    noInitialRun: true,
    stdin: () => null,
    stdout: (byte) => textMode.put(byte),
    stderr: (byte) => errorLine.put(byte),
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(program.module, imports).then(
        (instance) => receive(instance, program.module),
        (error) => crashed(`tolvin.wasm does not start: ${error.message}`));
      return {};
    },
    onExit: ended,
    onAbort: crashed,
  });
  const placeData = () => {
    // Quit at the set-up needs no data: a program that has ended is left as it ended.
    if (exitCode !== null) return;
    const { files, problem } = dataOutcome;
    if (problem) {
      if (!(problem instanceof LoadProblem)) throw problem;
      loading.halted = true;
      running = false;
      setup.open = false;
      stopWith(problem);
      return;
    }
    missingNotes = files.filter((file) => file.missing).map((file) => file.missing.message);
    ['data.dat', 'tolvin.xm'].forEach((name, i) => {
      if (files[i].bytes) module.FS.writeFile(name, files[i].bytes);
    });
    dataFiles.settled = true;
    if (setup.open) say(hints.setUp());
  };
  // The program's start in a task of its own, apart from the module's set-up: the page stays
  // responsive between the two.
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (dataOutcome && dataOutcome.problem) {
    placeData();
    return;
  }
  running = true;
  module.callMain([]);
  await dataArrived;
  placeData();
}

window.tolvin = {
  // The run as the page sees it: frames shown, their timing, and the program's own count.
  status() {
    const fields = running || module ? (() => {
      const at = module._tolvin_status() >> 2;
      const heap = module.HEAP32;
      return { framesShown: heap[at], lastFrameTick: heap[at + 1], tick: heap[at + 2],
               sync: heap[at + 3], framesMixed: heap[at + 4], marksSent: heap[at + 5] };
    })() : {};
    return Object.assign(fields, {
      running,
      exitCode,
      framesDrawn: display.frames.count,
      picturesDrawn: display.pictures.count,
      picturesPainted: display.painted,
      firstFrameMs: display.firstFrameMs,
      longestFrameGapMs: display.frames.longestGapMs,
      longestPictureGapMs: display.pictures.longestGapMs,
      audioState: audio.context ? audio.context.state : 'none',
      audioRate: audio.context ? audio.context.sampleRate : 0,
      samplesPushed: audio.pushed,
    });
  },
  // Starts a new measuring window for the frame timing.
  resetFrameTiming() {
    for (const count of [display.frames, display.pictures]) {
      count.count = 0;
      count.longestGapMs = 0;
    }
  },
};

start().catch((error) => crashed(error.message));
