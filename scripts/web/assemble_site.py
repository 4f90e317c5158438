#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Puts the web page's folder together from the built pieces.

Every file but index.html is named by a hash of its content, so a browser may keep it for
good and a new build never mixes with an old one. The large files (the program's start-up
code, tolvin.wasm, data.dat, tolvin.xm) are stored gzip-compressed by zopfli, which any
static server sends as they are and the page unpacks itself; index.html lists each with its
SHA-256 and its sizes, and carries the style sheet inline.

    assemble_site.py TEMPLATE PIECES SITE
"""
import hashlib
import json
import pathlib
import subprocess
import sys

LARGE = ['tolvin.js', 'tolvin.wasm', 'data.dat', 'tolvin.xm']


def hashed_name(path: pathlib.Path, content: bytes, suffix: str = '') -> str:
    digest = hashlib.sha256(content).hexdigest()[:16]
    return f'{path.stem}-{digest}{path.suffix}{suffix}'


def main() -> int:
    template, pieces, site = (pathlib.Path(arg) for arg in sys.argv[1:4])
    site.mkdir(parents=True, exist_ok=True)
    listing = {'files': {}}
    sizes = []
    for name in LARGE:
        plain = (pieces / name).read_bytes()
        packed = subprocess.run(['zopfli', '-c', str(pieces / name)], check=True, capture_output=True).stdout
        stored_name = hashed_name(pieces / name, packed, '.gz')
        (site / stored_name).write_bytes(packed)
        listing['files'][name] = {'path': stored_name, 'sha256': hashlib.sha256(packed).hexdigest(),
                                  'size': len(packed), 'unpacked': len(plain)}
        sizes.append((stored_name, len(packed), len(plain)))
    for key, name in (('worklet', 'audio_output.js'), ('page', 'page.js')):
        content = (pieces / name).read_bytes()
        stored_name = hashed_name(pieces / name, content)
        (site / stored_name).write_bytes(content)
        listing[key] = stored_name
        sizes.append((stored_name, len(content), len(content)))
    page_script = listing.pop('page')
    html = template.read_text(encoding='utf-8')
    style = (pieces / 'page.css').read_text(encoding='utf-8').strip()
    for mark, text in (('@STYLE@', style), ('@FILES@', json.dumps(listing, separators=(',', ':'))),
                       ('@PAGE_SCRIPT@', page_script)):
        if html.count(mark) != 1:
            print(f'assemble_site: {template} must hold {mark} once', file=sys.stderr)
            return 1
        html = html.replace(mark, text)
    (site / 'index.html').write_text(html, encoding='utf-8')
    sizes.append(('index.html', len(html.encode()), len(html.encode())))
    total = sum(size for _, size, _ in sizes)
    for name, size, plain in sizes:
        print(f'  {name:36} {size:9d} bytes' + (f' ({plain} unpacked)' if plain != size else ''))
    print(f'  {"all":36} {total:9d} bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
