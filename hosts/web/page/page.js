'use strict';
// The page around the demo. It loads the program and its two data files with a progress
// display, then runs the program, whose console is the 80 x 25 text panel: the set-up screen
// is drawn there, the start-up lines and the farewell are printed there byte for byte. While
// the demo runs, the panel gives way to the canvas, scaled to 4:3. It also owns the keys, full
// screen and the Web Audio output that hosts/web feeds (page_bridge.js is the other side).
(() => {
  const columns = 80;
  const rows = 25;
  const files = ['tolvin.wasm', 'data.dat', 'tolvin.xm'];

  const stage = document.getElementById('stage');
  const panel = document.getElementById('panel');
  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');

  let module = null;     // the running program, once started
  let running = false;   // between callMain and the program's end
  let fadeTimer = 0;

  function say(text, fadeAfterMs) {
    clearTimeout(fadeTimer);
    statusLine.textContent = text;
    statusLine.classList.remove('faded');
    if (fadeAfterMs) fadeTimer = setTimeout(() => statusLine.classList.add('faded'), fadeAfterMs);
  }

  // ---- the text panel ----

  const textMode = {
    decoder: new TextDecoder('utf-8'),
    pending: [],   // console bytes not yet shown
    text: '',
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
    },

    // The console takes the panel (after the set-up screen, or at the end).
    show() {
      this.shown = true;
      this.draw();
    },
  };

  function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  function pad(text, width) {
    const chars = Array.from(text);
    if (chars.length >= width) return chars.slice(0, width).join('');
    return text + ' '.repeat(width - chars.length);
  }

  // A panel line from pieces [text, class, attributes]; the line is cut or filled to 80 columns.
  function line(pieces) {
    let html = '';
    let used = 0;
    for (const [text, cls, attributes] of pieces) {
      const chars = Array.from(text).slice(0, columns - used);
      used += chars.length;
      const content = escapeHtml(chars.join(''));
      html += cls || attributes ? `<span class="${cls || ''}"${attributes || ''}>${content}</span>` : content;
    }
    return html + ' '.repeat(columns - used);
  }

  // ---- loading ----

  const loading = {
    state: Object.fromEntries(files.map((name) => [name, 'waiting'])),
    what: { 'tolvin.wasm': 'the program', 'data.dat': 'pictures and objects', 'tolvin.xm': 'the music' },

    draw() {
      const lines = [line([[' Tolvin', 'hint']]), line([]), line([[' Loading:']]), line([])];
      for (const name of files) {
        const label = `${name} (${this.what[name]}) `;
        lines.push(line([[`   ${pad(label, 36).replace(/ (?= *$)/g, '.')} ${this.state[name]}`]]));
      }
      lines.push(line([]));
      lines.push(line([[' The sound set-up comes next; the demo starts from there.', 'note']]));
      while (lines.length < rows) lines.push(line([]));
      panel.innerHTML = lines.join('\n');
    },

    progress(name, text) {
      this.state[name] = text;
      this.draw();
    },
  };

  function kilobytes(bytes) {
    return `${Math.round(bytes / 1024)} KB`;
  }

  // The whole file, with its progress on the panel; a problem instead of bytes when it failed.
  async function fetchFile(name) {
    let response;
    try {
      response = await fetch(name, { cache: 'no-cache' });
    } catch (error) {
      loading.progress(name, 'not reachable');
      return { problem: `${name} could not be fetched (${error.message})` };
    }
    if (!response.ok) {
      loading.progress(name, `HTTP ${response.status}`);
      return { problem: `${name} is not on the server (HTTP ${response.status} ${response.statusText})` };
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    const parts = [];
    let received = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      loading.progress(name, total ? `${kilobytes(received)} of ${kilobytes(total)}` : kilobytes(received));
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    loading.progress(name, `${kilobytes(received)}, ok`);
    return { bytes };
  }

  // ---- the set-up screen ----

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
      this.draw();
      say('Enter or a click starts the demo; Esc quits.');
    },

    change(field, step) {
      const count = this.choices[field].length;
      this.index[field] = (this.index[field] + step + count) % count;
      this.draw();
    },

    // The last device is "No sound"; the others are the browser's output.
    withSound() {
      return this.index[0] < this.choices[0].length - 1;
    },

    accept() {
      if (this.withSound()) audio.prepare(this.choices[1][this.index[1]].value);
      this.finish({ device: this.index[0], rate: this.index[1], mode: this.index[2] });
    },

    finish(answer) {
      this.open = false;
      this.answer = answer;
      say('');
      textMode.show();
    },

    key(event) {
      switch (event.code) {
        case 'ArrowUp': this.field = (this.field + 2) % 3; this.draw(); break;
        case 'ArrowDown': this.field = (this.field + 1) % 3; this.draw(); break;
        case 'ArrowLeft': this.change(this.field, -1); break;
        case 'ArrowRight': this.change(this.field, 1); break;
        case 'Enter': case 'NumpadEnter': this.accept(); break;
        case 'Escape': this.finish({ cancelled: true }); break;
        default: return false;
      }
      return true;
    },

    click(event) {
      const arrow = event.target.closest('[data-field]');
      if (arrow) {
        this.field = Number(arrow.dataset.field);
        this.change(this.field, Number(arrow.dataset.step));
      } else {
        this.accept();
      }
    },

    // The box of the terminal's set-up menu, in the colours of a text-mode set-up program.
    draw() {
      const boxWidth = 60;
      const left = ' '.repeat((columns - boxWidth - 2) / 2);
      const top = 8;
      const lines = [];
      lines.push(line([[pad(' Tolvin', columns), 'bar']]));
      while (lines.length < top) lines.push(line([]));
      const title = ' Tolvin sound set-up ';
      const before = Math.floor((boxWidth - title.length) / 2);
      const inside = (pieces) => line([[left], ['│', 'box'], ...pieces, ['│', 'box']]);
      lines.push(line([[left], ['┌' + '─'.repeat(before), 'box'], [title, 'title'],
                       ['─'.repeat(boxWidth - before - title.length) + '┐', 'box']]));
      lines.push(inside([[' '.repeat(boxWidth), 'box']]));
      const labels = ['Output device', 'Mixing rate', 'Output mode'];
      const valueWidth = boxWidth - 24 - 4;
      for (let f = 0; f < 3; ++f) {
        const chosen = f === this.field;
        const value = pad(this.choices[f][this.index[f]].label, valueWidth);
        lines.push(inside([
          [pad('  ' + labels[f], 20), chosen ? 'chosen-label' : 'label'],
          [' ◀ ', chosen ? 'chosen arrow' : 'value arrow', ` data-field="${f}" data-step="-1"`],
          [value, chosen ? 'chosen' : 'value'],
          [' ▶ ', chosen ? 'chosen arrow' : 'value arrow', ` data-field="${f}" data-step="1"`],
          [' '.repeat(boxWidth - 20 - valueWidth - 6), 'box'],
        ]));
      }
      lines.push(inside([[' '.repeat(boxWidth), 'box']]));
      lines.push(inside([[pad('  ↑↓ field   ←→ change   Enter start   Esc quit', boxWidth), 'box']]));
      lines.push(line([[left], ['└' + '─'.repeat(boxWidth) + '┘', 'box']]));
      lines.push(line([]));
      lines.push(line([[left + ' Press Enter, or click here, to start the demo.', 'hint']]));
      lines.push(line([[left + ' Esc ends it at any moment. F11 or a double click: full screen.']]));
      lines.push(line([]));
      lines.push(line([[left + ' With sound, the browser plays the music through its own', 'note']]));
      lines.push(line([[left + ' output; "No sound" plays it silently, the scenes keep time.', 'note']]));
      while (lines.length < rows - 1) lines.push(line([]));
      lines.push(line([[pad(' Enter: start   Esc: quit   F11 or double click: full screen', columns), 'bar']]));
      panel.innerHTML = lines.join('\n');
    },
  };

  // ---- the picture ----

  const display = {
    context: null,
    image: null,
    // Pictures put on the canvas (a new frame, or the last one through a changed DAC), and
    // the demo's own frames among them, with the longest gap between two of each.
    pictures: { count: 0, last: 0, longestGapMs: 0 },
    frames: { count: 0, last: 0, longestGapMs: 0 },
    firstFrameMs: 0,

    open(width, height) {
      canvas.width = width;
      canvas.height = height;
      this.context = canvas.getContext('2d', { alpha: false });
      if (!this.context) return false;
      this.image = this.context.createImageData(width, height);
      panel.hidden = true;
      canvas.hidden = false;
      layout();
      say('Esc ends the demo. F11 or a double click: full screen.', 4000);
      return true;
    },

    show(rgba, width, height, newFrame) {
      if (!this.image || this.image.width !== width || this.image.height !== height) {
        this.image = this.context.createImageData(width, height);
      }
      this.image.data.set(rgba);
      this.context.putImageData(this.image, 0, 0);
      const now = performance.now();
      if (newFrame && this.frames.count === 0) this.firstFrameMs = now;
      for (const count of newFrame ? [this.pictures, this.frames] : [this.pictures]) {
        if (count.count > 0) count.longestGapMs = Math.max(count.longestGapMs, now - count.last);
        count.last = now;
        ++count.count;
      }
    },

    close() {
      canvas.hidden = true;
      panel.hidden = false;
      say('');
      layout();
    },
  };

  // The picture at the largest 4:3 that fits, the panel at the largest font whose 80 x 25 fit.
  function layout() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const pictureWidth = Math.min(width, Math.floor(height * 4 / 3));
    canvas.style.width = `${pictureWidth}px`;
    canvas.style.height = `${Math.floor(pictureWidth * 3 / 4)}px`;
    if (!panel.hidden) {
      panel.style.fontSize = '100px';
      const scale = Math.min((width * 0.96) / panel.offsetWidth, (height * 0.9) / panel.offsetHeight);
      panel.style.fontSize = `${Math.max(6, Math.floor(100 * scale))}px`;
    }
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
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
        ? this.context.audioWorklet.addModule('audio_output.js')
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
        this.problem = `the browser could not load audio_output.js (${error.message})`;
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

    // Frames the loudspeakers have played by now: the report's count carried on by the
    // context's clock since the report's moment (which, for a ScriptProcessor, lies ahead),
    // less the output's latency.
    heardNow() {
      if (!this.context || this.reportTime < 0) return 0;
      const latency = this.context.outputLatency || this.context.baseLatency || 0;
      const since = (this.context.currentTime - latency - this.reportTime) * this.context.sampleRate;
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

  // ---- keys ----

  // Keys the page keeps from the browser while the demo runs (scrolling, focus moves).
  const keptKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'Tab',
                            'Backspace', 'PageUp', 'PageDown', 'Home', 'End', 'Enter', 'NumpadEnter']);

  function sendKey(event, pressed) {
    if (!running) return;
    const name = module._tolvin_key_name();
    module.stringToUTF8(event.code, name, 32);
    module._tolvin_key(pressed ? 1 : 0);
  }

  window.addEventListener('keydown', (event) => {
    audio.wake();
    const fullScreenKey = event.code === 'F11' || (event.altKey && event.code === 'Enter');
    if (fullScreenKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
    }
    if (setup.open) {
      if (!event.ctrlKey && !event.metaKey && !event.altKey && setup.key(event)) event.preventDefault();
      return;
    }
    if (keptKeys.has(event.code) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    sendKey(event, true);
  });

  window.addEventListener('keyup', (event) => {
    if (!setup.open) sendKey(event, false);
  });

  stage.addEventListener('click', (event) => {
    audio.wake();
    if (setup.open) setup.click(event);
  });
  stage.addEventListener('dblclick', () => {
    if (!setup.open) toggleFullScreen();
  });
  window.addEventListener('resize', layout);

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
    sleep: (ms, wake) => sleeper.sleep(ms, wake),
    displayOpen: (width, height) => display.open(width, height),
    displayShow: (rgba, width, height, newFrame) => display.show(rgba, width, height, newFrame),
    displayClose: () => display.close(),
    setupOpen: (choices, device, rate, mode) => setup.start(choices, device, rate, mode),
    setupAnswer: () => {
      const answer = setup.answer;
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

  function ended(code) {
    running = false;
    textMode.show();
    say(code === 0
      ? 'The demo has ended. Reload the page to watch it again.'
      : `The program stopped with exit code ${code}; the last line above says why.`);
  }

  function crashed(what) {
    running = false;
    display.close();
    textMode.show();
    say(`The program stopped with an internal error (${what}). Reload the page to try again.`);
  }

  async function start() {
    if (typeof createTolvin !== 'function') {
      panel.textContent = 'Tolvin\n\nThe program (tolvin.js) did not load. The folder is incomplete:\n' +
        'build it again with scripts/build-web.sh.';
      return;
    }
    loading.draw();
    layout();
    const [wasm, data, music] = await Promise.all(files.map(fetchFile));
    if (!wasm.bytes) {
      say(`${wasm.problem}. The folder is incomplete: build it again with scripts/build-web.sh.`);
      return;
    }
    // A missing data file is the program's to report, as on the desktop: it stops with its
    // own error line where it first needs the file.
    const missing = [[files[1], data], [files[2], music]].filter(([, file]) => !file.bytes);
    const notes = missing.map(([, file]) => file.problem);
    module = await createTolvin({
      page,
      noInitialRun: true,
      stdin: () => null,
      stdout: (byte) => textMode.put(byte),
      stderr: (byte) => errorLine.put(byte),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm.bytes, imports).then(
          (result) => receive(result.instance, result.module),
          (error) => crashed(`tolvin.wasm does not start: ${error.message}`));
        return {};
      },
      onExit: ended,
      onAbort: crashed,
    });
    for (const [name, file] of [[files[1], data], [files[2], music]]) {
      if (file.bytes) module.FS.writeFile(name, file.bytes);
    }
    running = true;
    module.callMain([]);
    if (notes.length > 0) say(`${notes.join('; ')}. The demo will stop where it needs it.`);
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
        framesDrawn: display.frames.count,
        picturesDrawn: display.pictures.count,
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
})();
