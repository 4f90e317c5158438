// SPDX-License-Identifier: MIT
'use strict';
// The sound output's queue: blocks of mixed samples (two channels of floats) played in order,
// with a count of the frames taken. It runs inside an AudioWorklet, where it registers itself
// as the processor "tolvin-output"; page.js imports the same queue for the ScriptProcessor
// that stands in where the browser has no AudioWorklet (a page served over plain http from
// another machine).

export class SampleQueue {
  constructor() {
    this.blocks = [];   // {left, right}, oldest first
    this.at = 0;        // frames of the oldest block already played
    this.taken = 0;     // frames played since the start
  }

  push(left, right) {
    this.blocks.push({ left, right });
  }

  // Fills left and right from the queue, silence where it runs dry; returns the frames taken.
  fill(left, right) {
    let done = 0;
    while (done < left.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const count = Math.min(left.length - done, block.left.length - this.at);
      left.set(block.left.subarray(this.at, this.at + count), done);
      right.set(block.right.subarray(this.at, this.at + count), done);
      done += count;
      this.at += count;
      if (this.at === block.left.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    left.fill(0, done);
    right.fill(0, done);
    this.taken += done;
    return done;
  }
}

// How often the output reports how far it has played, in seconds: often enough to keep the
// mix going by itself where the page's refreshes stop (the mix runs 70 to 120 ms ahead), and
// no more, as each report wakes the page.
const reportSeconds = 0.05;

if (typeof registerProcessor === 'function') {
  class TolvinOutput extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new SampleQueue();
      this.sinceReport = 0;
      this.port.onmessage = (event) => this.queue.push(event.data.left, event.data.right);
    }

    process(inputs, outputs) {
      const [left, right] = outputs[0];
      this.queue.fill(left, right || new Float32Array(left.length));
      this.sinceReport += left.length;
      if (this.sinceReport >= reportSeconds * sampleRate) {
        this.sinceReport = 0;
        // Everything taken so far has gone into the graph by the end of this block.
        this.port.postMessage({ taken: this.queue.taken, time: currentTime + left.length / sampleRate });
      }
      return true;
    }
  }
  registerProcessor('tolvin-output', TolvinOutput);
}
