#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A copy of the web page's folder in which one listed file has other content, stored and
listed as a build with that content would store and list it (compressed, under its hash).
With --unlisted the listing stays as it was and the other content takes the listed file's
place, name and size: a whole gzip stream, padded in its header's extra field, that only the
listed hash tells from the right one (the content must pack smaller than the listed file).

    swap_file.py [--unlisted] SITE OUT NAME FILE   e.g. swap_file.py site broken data.dat my-data.dat
"""
import gzip
import hashlib
import json
import pathlib
import re
import sys


def padded_to(packed: bytes, size: int) -> bytes:
    """The same gzip stream with an extra field in its header that brings it to size bytes."""
    flags = packed[3]
    gap = size - len(packed)
    # The field: its length (2 bytes), one subfield of two id bytes and a 2-byte length.
    if flags & 0x04 or not 6 <= gap <= 65535 - 4:
        raise SystemExit(f'swap_file.py: cannot pad {len(packed)} bytes to {size}')
    payload = gap - 6
    field = (payload + 4).to_bytes(2, 'little') + b'Tv' + payload.to_bytes(2, 'little') + bytes(payload)
    return packed[:3] + bytes([flags | 0x04]) + packed[4:10] + field + packed[10:]


def main() -> int:
    unlisted = sys.argv[1] == '--unlisted'
    site, out, name, content_file = sys.argv[2:6] if unlisted else sys.argv[1:5]
    site, out = pathlib.Path(site), pathlib.Path(out)
    html = (site / 'index.html').read_text(encoding='utf-8')
    found = re.search(r'(<script type="application/json" id="files">)(.*?)(</script>)', html, re.S)
    listing = json.loads(found.group(2))
    entry = listing['files'][name]
    plain = pathlib.Path(content_file).read_bytes()
    packed = gzip.compress(plain, mtime=0)
    if unlisted:
        out.mkdir(parents=True, exist_ok=True)
        for file in site.iterdir():
            if file.name != entry['path']:
                (out / file.name).symlink_to(file.resolve())
        stored = padded_to(packed, entry['size'])
        assert gzip.decompress(stored) == plain
        (out / entry['path']).write_bytes(stored)
        return 0
    stem, _, ext = name.rpartition('.')
    stored = f'{stem}-{hashlib.sha256(packed).hexdigest()[:16]}.{ext}.gz'
    out.mkdir(parents=True, exist_ok=True)
    for file in site.iterdir():
        if file.name not in ('index.html', entry['path']):
            (out / file.name).symlink_to(file.resolve())
    (out / stored).write_bytes(packed)
    listing['files'][name] = {'path': stored, 'sha256': hashlib.sha256(packed).hexdigest(),
                              'size': len(packed), 'unpacked': len(plain)}
    html = html[:found.start(2)] + json.dumps(listing, separators=(',', ':')) + html[found.end(2):]
    (out / 'index.html').write_text(html, encoding='utf-8')
    return 0


if __name__ == '__main__':
    sys.exit(main())
