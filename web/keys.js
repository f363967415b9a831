// A browser key event as the key record a Windows console delivers. The flags are the console's own,
// as the module reports them; the scan codes (set 1) and the characters of control keys belong to
// the keyboard, which the page stands in for.
import { moduleNumbers } from './npm/modules.js';
import { encoderFor } from './npm/code-pages.js';

export const { keyFlags } = await moduleNumbers('argcon');

// Scan codes of set 1 by physical key; the keys in enhancedScanCodes carry ENHANCED_KEY.
const scanCodes = {
  Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, BracketLeft: 0x1A, BracketRight: 0x1B,
  Enter: 0x1C, ControlLeft: 0x1D, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A,
  Backslash: 0x2B, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37,
  AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48,
  Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E,
  Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53, IntlBackslash: 0x56,
  F11: 0x57, F12: 0x58,
};
'1234567890'.split('').forEach((digit, index) => { scanCodes[`Digit${digit}`] = 0x02 + index; });
['QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'].forEach((row, rowIndex) => {
  row.split('').forEach((letter, index) => { scanCodes[`Key${letter}`] = [0x10, 0x1E, 0x2C][rowIndex] + index; });
});
for (let number = 1; number <= 10; number++) scanCodes[`F${number}`] = 0x3A + number;
const enhancedScanCodes = {
  NumpadEnter: 0x1C, ControlRight: 0x1D, NumpadDivide: 0x35, AltRight: 0x38, Home: 0x47, ArrowUp: 0x48,
  PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D, End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52,
  Delete: 0x53, MetaLeft: 0x5B, MetaRight: 0x5C, ContextMenu: 0x5D,
};
const controlCharacters = { BracketLeft: 27, Backslash: 28, BracketRight: 29, Digit6: 30, Minus: 31, Digit2: 0 };

function characterOf(event, codePage) {
  if (event.key === 'Enter') return event.ctrlKey ? 10 : 13;
  if (event.key === 'Backspace') return event.ctrlKey ? 127 : 8;
  if (event.key === 'Tab') return event.ctrlKey ? 0 : 9;
  if (event.key === 'Escape') return 27;
  if (event.ctrlKey && !event.altKey) {
    if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3) - 64;
    if (event.code in controlCharacters) return controlCharacters[event.code];
    if (event.code === 'Space') return 32;
    return 0;
  }
  if ([...event.key].length !== 1) return 0;
  const bytes = encoderFor(codePage)(event.key);
  return bytes && bytes.length === 1 ? bytes[0] : 0;
}

export function keyRecord(event, codePage) {
  let flags = 0;
  if (event.shiftKey) flags |= keyFlags.SHIFT_PRESSED;
  if (event.ctrlKey) flags |= event.code === 'ControlRight' ? keyFlags.RIGHT_CTRL_PRESSED : keyFlags.LEFT_CTRL_PRESSED;
  if (event.altKey) flags |= event.code === 'AltRight' ? keyFlags.RIGHT_ALT_PRESSED : keyFlags.LEFT_ALT_PRESSED;
  if (event.getModifierState('AltGraph')) flags |= keyFlags.RIGHT_ALT_PRESSED | keyFlags.LEFT_CTRL_PRESSED;
  if (event.getModifierState('NumLock')) flags |= keyFlags.NUMLOCK_ON;
  if (event.getModifierState('ScrollLock')) flags |= keyFlags.SCROLLLOCK_ON;
  if (event.getModifierState('CapsLock')) flags |= keyFlags.CAPSLOCK_ON;
  let scan = scanCodes[event.code] ?? 0;
  if (event.code in enhancedScanCodes) {
    scan = enhancedScanCodes[event.code];
    flags |= keyFlags.ENHANCED_KEY;
  }
  return { keyDown: true, char: characterOf(event, codePage), scan, flags };
}

export function flagNames(flags) {
  const names = Object.keys(keyFlags).filter((name) => flags & keyFlags[name]);
  return names.length ? names.join(' | ') : 'none';
}
