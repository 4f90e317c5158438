#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A copy of the web page's folder in which one listed file has other content, stored and
listed as a build with that content would store and list it (compressed, under its hash).

    swap_file.py SITE OUT NAME FILE      e.g. swap_file.py site broken data.dat my-data.dat
"""
import gzip
import hashlib
import json
import pathlib
import re
import sys


def main() -> int:
    site, out, name, content_file = sys.argv[1:5]
    site, out = pathlib.Path(site), pathlib.Path(out)
    html = (site / 'index.html').read_text(encoding='utf-8')
    found = re.search(r'(<script type="application/json" id="files">)(.*?)(</script>)', html, re.S)
    listing = json.loads(found.group(2))
    entry = listing['files'][name]
    plain = pathlib.Path(content_file).read_bytes()
    packed = gzip.compress(plain, mtime=0)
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
