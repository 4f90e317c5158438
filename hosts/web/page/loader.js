// SPDX-License-Identifier: MIT
// The page's large files, as the build stores them: each gzip-compressed under a name that
// carries its content's hash, listed in index.html with its full SHA-256 and its sizes. They
// are fetched side by side and unpacked by the browser (DecompressionStream), so a server that
// compresses nothing still sends them small; tolvin.wasm is compiled while it arrives. A file
// is handed over only once its bytes have the hash the page expects: an old or damaged copy
// stops the page with its name, before anything of it runs.
import { sha256Hex } from './sha256.js';

export class LoadProblem extends Error {
  constructor(name, reason, advice) {
    super(`${name} ${reason}`);
    this.file = name;
    this.reason = reason;
    this.advice = advice;
  }
}

const reloadAdvice = 'Reload the page; if this stays, the site holds a broken or incomplete copy of the demo.';

// Pieces of bytes as one array.
function joined(parts, length) {
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

async function hashOf(bytes) {
  // The browser's own digest runs off the page's thread, where the page is a secure context.
  if (globalThis.crypto && crypto.subtle) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }
  return sha256Hex(bytes);
}

async function unpack(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Fetches one file of the list (name: its plain name; entry: {path, sha256, size}), reporting
// the bytes received so far. With compile, the unpacked stream goes to the WebAssembly
// compiler as it comes. Resolves to {bytes} (unpacked) or {module}; throws a LoadProblem.
export async function loadFile(name, entry, progress, { compile = false } = {}) {
  let response;
  try {
    // The name changes with the content, so a copy in the cache is always the right one.
    response = await fetch(entry.path, { cache: 'force-cache' });
  } catch (error) {
    throw new LoadProblem(name, 'could not be fetched: the connection failed.',
                          'Check the connection and reload the page.');
  }
  if (!response.ok) {
    throw new LoadProblem(name, `is not on the server (HTTP ${response.status}).`, reloadAdvice);
  }
  let compiling = null;
  let body = response.body;
  if (compile && typeof WebAssembly.compileStreaming === 'function' && body && body.tee) {
    const [forCompiler, forHash] = body.tee();
    body = forHash;
    const unpacked = forCompiler.pipeThrough(new DecompressionStream('gzip'));
    compiling = WebAssembly.compileStreaming(
      new Response(unpacked, { headers: { 'Content-Type': 'application/wasm' } }));
    // Judged below, once the bytes are known to be the expected ones.
    compiling.catch(() => {});
  }
  const parts = [];
  let received = 0;
  if (body && body.getReader) {
    const reader = body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      progress(received);
    }
  } else {
    parts.push(new Uint8Array(await response.arrayBuffer()));
    received = parts[0].length;
    progress(received);
  }
  const stored = joined(parts, received);
  if (received !== entry.size || (await hashOf(stored)) !== entry.sha256) {
    throw new LoadProblem(name, 'arrived damaged or from another build of the demo, so the demo did not start.',
                          reloadAdvice);
  }
  if (compile) {
    try {
      const module = compiling ? await compiling : await WebAssembly.compile(await unpack(stored));
      return { module };
    } catch (error) {
      throw new LoadProblem(name, `cannot be run by this browser (${error.message}).`,
                            'Try a current version of Chrome, Edge, Firefox or Safari.');
    }
  }
  try {
    return { bytes: await unpack(stored) };
  } catch (error) {
    throw new LoadProblem(name, 'could not be unpacked.', reloadAdvice);
  }
}

// A script of the list (tolvin.js), checked and unpacked like the others, then run.
export async function loadScript(name, entry, progress) {
  const { bytes } = await loadFile(name, entry, progress);
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
  try {
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new LoadProblem(name, 'did not run.', reloadAdvice));
      document.head.appendChild(script);
    });
  } finally {
    URL.revokeObjectURL(url);
  }
}
