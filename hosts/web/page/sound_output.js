// SPDX-License-Identifier: MIT
// The browser's sound output that hosts/web feeds: an AudioWorklet playing the queue of mixed
// blocks (audio_output.js), or a ScriptProcessor playing the same queue where the browser has
// no AudioWorklet. The output reports how far it has played a few times a second; between
// reports, the context's clock carries the count on.
import { SampleQueue } from './audio_output.js';

export function soundAvailable() {
  return typeof AudioContext === 'function';
}

// In the viewer's Enter or click, as browsers let a page start sound only then.
export function prepareSound(state, rate) {
  const sound = state.sound;
  try {
    sound.context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
  } catch (error) {
    sound.problem = `the browser cannot play sound at ${rate} Hz (${error.message})`;
    return;
  }
  sound.context.resume().catch(() => {});
  sound.loading = sound.context.audioWorklet
    ? sound.context.audioWorklet.addModule(state.stored.worklet)
    : Promise.resolve();
}

export function soundOpen(state) {
  const sound = state.sound;
  sound.state = 0;
  if (!sound.context) {
    sound.state = -1;
    sound.problem = sound.problem || 'the sound output was not prepared when the demo started';
    return;
  }
  sound.loading.then(() => connect(state), (error) => {
    sound.state = -1;
    sound.problem = `the browser could not load the sound output (${error.message})`;
  });
}

function connect(state) {
  const sound = state.sound;
  // A report also tops the mix up: it keeps the music going where the page's refreshes and
  // timers slow down or stop (a hidden tab).
  const reported = (taken, time) => {
    sound.taken = taken;
    sound.reportTime = time;
    if (state.program.running) state.program.module._tolvin_audio_wanted();
  };
  if (sound.context.audioWorklet) {
    sound.node = new AudioWorkletNode(sound.context, 'tolvin-output',
                                      { numberOfInputs: 0, outputChannelCount: [2] });
    sound.node.port.onmessage = (event) => reported(event.data.taken, event.data.time);
  } else {
    sound.fallback = new SampleQueue();
    sound.node = sound.context.createScriptProcessor(2048, 0, 2);
    sound.node.onaudioprocess = (event) => {
      const out = event.outputBuffer;
      sound.fallback.fill(out.getChannelData(0), out.getChannelData(1));
      reported(sound.fallback.taken, event.playbackTime + out.length / out.sampleRate);
    };
  }
  sound.node.connect(sound.context.destination);
  sound.state = 1;
}

// The context's time of what the loudspeakers play now: its clock less its own buffering
// (baseLatency) and the system's (outputLatency). A browser that does not report the latter
// still tells where the output stands through getOutputTimestamp.
function heardTime(context) {
  if (typeof context.outputLatency === 'number' && context.outputLatency > 0) {
    return context.currentTime - (context.baseLatency || 0) - context.outputLatency;
  }
  const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  if (stamp && stamp.performanceTime > 0) {
    return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  }
  return context.currentTime - (context.baseLatency || 0);
}

// What hosts/web asks of the output (page_bridge.h's tolvin_page_audio_*).
export function soundCalls(state) {
  const sound = state.sound;
  return {
    available: soundAvailable,
    open: () => soundOpen(state),
    ready: () => sound.state,
    error: () => sound.problem,
    // Frames the output has taken from the queue by now (the report's count carried on by
    // the context's clock); -1 while the browser holds it stopped (then the program keeps time
    // by the clock).
    taken: () => {
      if (!sound.context || sound.context.state !== 'running') return -1;
      if (sound.reportTime < 0) return sound.taken;
      const since = (sound.context.currentTime - sound.reportTime) * sound.context.sampleRate;
      return Math.min(sound.pushed, sound.taken + Math.max(0, since));
    },
    // Frames the loudspeakers have played by now: the report's count carried on by the
    // context's clock from the report's moment (which, for a ScriptProcessor, lies ahead) to
    // what is heard.
    heard: () => {
      if (!sound.context || sound.reportTime < 0) return 0;
      const since = (heardTime(sound.context) - sound.reportTime) * sound.context.sampleRate;
      return Math.max(0, Math.min(sound.pushed, sound.taken + since));
    },
    push: (left, right) => {
      const l = left.slice();
      const r = right.slice();
      sound.pushed += l.length;
      if (sound.fallback) sound.fallback.push(l, r);
      else sound.node.port.postMessage({ left: l, right: r }, [l.buffer, r.buffer]);
    },
    close: () => {
      if (sound.node) sound.node.disconnect();
      if (sound.context) sound.context.close().catch(() => {});
      sound.node = null;
      sound.context = null;
    },
  };
}

// A page opened without a gesture, or a browser that stopped the sound: a click or a key
// lets it play again.
export function wakeSound(state) {
  const context = state.sound.context;
  if (context && context.state === 'suspended') context.resume().catch(() => {});
}
