// SPDX-License-Identifier: MIT
'use strict';
// The page's own SHA-256 (hosts/web/page/sha256.js), which checks every file where the
// browser has no crypto.subtle (plain http from another machine), against Node's: the
// usual test vectors, every length around the padding's block boundaries, and the stored
// files of the built folder against the hashes its index.html lists.
//
//   node tests/web/sha256_check.js SITE
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const site = process.argv[2];
if (!site) throw new Error('usage: sha256_check.js SITE');

let failed = 0;
function check(name, ok, detail) {
  if (!ok) ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'}  ${name}${detail ? `: ${detail}` : ''}`);
}
const nodeHash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

(async () => {
  // The page's module as the browser runs it; a data: URL keeps Node from taking it for CommonJS.
  const source = fs.readFileSync(path.join(__dirname, '../../hosts/web/page/sha256.js'), 'utf8');
  const { sha256Hex } = await import(`data:text/javascript;base64,${Buffer.from(source).toString('base64')}`);

  const examples = [
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq',
     '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
  ];
  const wrong = examples.filter(([text, hash]) => sha256Hex(new TextEncoder().encode(text)) !== hash);
  check('the usual test vectors', wrong.length === 0, wrong.map(([text]) => JSON.stringify(text)).join(', '));

  // Lengths 0 to 200 bytes cover one, two and three blocks and both sides of every boundary of
  // the padding (55 and 56 bytes, 63 and 64, 119 and 120 ...).
  const bytes = Uint8Array.from({ length: 200 }, (_, i) => (i * 167 + 13) & 255);
  const lengths = [];
  for (let length = 0; length <= bytes.length; ++length) {
    const part = bytes.subarray(0, length);
    if (sha256Hex(part) !== nodeHash(part)) lengths.push(length);
  }
  check('every length from 0 to 200 bytes hashes as Node hashes it', lengths.length === 0,
        lengths.length ? `wrong at ${lengths.slice(0, 8).join(', ')}` : '');

  // The folder as built: what the page fetches must hash to what index.html lists.
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const listing = JSON.parse(html.match(/id="files">(.*?)<\/script>/s)[1]);
  for (const [name, entry] of Object.entries(listing.files)) {
    const stored = fs.readFileSync(path.join(site, entry.path));
    const ours = sha256Hex(new Uint8Array(stored));
    check(`${name} as stored (${stored.length} bytes) has the listed hash`,
          ours === entry.sha256 && nodeHash(stored) === entry.sha256, ours === entry.sha256 ? '' : ours);
  }
  console.log(`sha256: ${failed === 0 ? 'all passed' : `${failed} failed`}`);
  process.exit(failed === 0 ? 0 : 1);
})().catch((error) => {
  console.log(`FAIL  the check ran: ${error.message}`);
  process.exit(1);
});
