// SPDX-License-Identifier: MIT
// The page wakes for the screen's refreshes, and only while something waits for one. The
// program's sleeps end at the first refresh at or after the moment it asked for: a picture it
// takes then reaches the canvas in that same refresh, and nothing of it runs between two
// refreshes, when no one could see it. Where the refreshes stop (a hidden tab) a sleep is a
// timer instead; where they stop without the page being hidden (a window the browser no
// longer draws), a timer ends the sleep a moment after its time.

// How long after its moment a sleep waits for a refresh before a timer ends it.
const refreshAllowanceMs = 100;

// Runs job at the next refresh; a job queued while a refresh runs its program runs in that
// refresh too.
export function atRefresh(state, job) {
  state.refresh.jobs.push(job);
  request(state);
}

function request(state) {
  const r = state.refresh;
  if (r.requested || document.hidden || (!r.sleep && r.jobs.length === 0)) return;
  r.requested = true;
  requestAnimationFrame(() => refresh(state));
}

function refresh(state) {
  const r = state.refresh;
  r.requested = false;
  if (r.sleep && performance.now() >= r.sleep.due) wakeProgram(state);
  const jobs = r.jobs;
  r.jobs = [];
  for (const job of jobs) job();
  request(state);
}

function wakeProgram(state) {
  const sleep = state.refresh.sleep;
  state.refresh.sleep = null;
  clearTimeout(sleep.timer);
  sleep.wake();
}

// The program sleeps ms milliseconds; wake resumes it. A halted program sleeps for good.
export function programSleep(state, ms, wake) {
  if (state.program.halted) return;
  state.refresh.sleep = { due: performance.now() + ms, wake, timer: 0 };
  setSleepTimer(state);
  request(state);
}

function setSleepTimer(state) {
  const sleep = state.refresh.sleep;
  clearTimeout(sleep.timer);
  const at = sleep.due + (document.hidden ? 0 : refreshAllowanceMs);
  sleep.timer = setTimeout(() => wakeProgram(state), Math.max(0, at - performance.now()));
}

// A tab that goes out of sight stops its refreshes: a sleep then ends on a timer at its moment
// (the browser may hold such timers to a second; the sound output's reports keep the music
// going); one that comes back ends its sleeps and runs its jobs at its refreshes again.
export function followVisibility(state) {
  document.addEventListener('visibilitychange', () => {
    const r = state.refresh;
    if (document.hidden) r.requested = false;
    if (r.sleep) setSleepTimer(state);
    request(state);
  });
}
