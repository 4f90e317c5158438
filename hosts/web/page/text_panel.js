// SPDX-License-Identifier: MIT
// The 80 x 25 text panel's lines, as HTML: pieces of text with their classes, cut or filled
// to the panel's width, between a top and a bottom bar.
export const columns = 80;
export const rows = 25;

export function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// text cut or filled with spaces to width characters.
export function pad(text, width) {
  const chars = Array.from(text);
  if (chars.length >= width) return chars.slice(0, width).join('');
  return text + ' '.repeat(width - chars.length);
}

// Pieces drawn only for the eye (frames, bars) are hidden from screen readers.
export const decoration = ' aria-hidden="true"';

// A panel line from pieces [text, class, attributes, element]; cut or filled to 80 columns.
export function line(pieces) {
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

export function bar(text) {
  return line([[pad(text, columns), 'bar', decoration]]);
}

// The panel's 25 lines: a top bar, the given lines, blank lines, and a bottom bar.
export function fullPanel(body, bottom) {
  const lines = [bar(' Tolvin'), ...body];
  while (lines.length < rows - 1) lines.push(line([]));
  lines.push(bar(bottom));
  return lines.join('\n');
}
