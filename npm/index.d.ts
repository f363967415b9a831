// The types of the package orvanel. Every call checks its input and rejects (or, for the *Sync forms,
// throws) a TypeError for a value of the wrong kind and a RangeError for one out of its range.

/** A raw command line, an argument or a path: its bytes (1-255, no 0), or a string written in the code page. */
export type Bytes = Uint8Array | string;

/** The ANSI code pages the programs know. */
export type CodePage = 1252 | 932 | 936 | 949 | 950 | 1361 | 65001;

export interface CodePageOption {
  /** The code page strings are written in and lead bytes are stepped by; default 1252. */
  codePage?: CodePage;
}

export interface ModuleNameOption extends CodePageOption {
  /** The program path the process has; default C:\Program Files\Orvanel\argcon.exe (argbox.exe for argbox). */
  moduleName?: Bytes;
}

/** A key record of the console input, as a Windows console delivers it. */
export interface KeyRecord {
  /** true: the key went down; false: it went up. */
  keyDown: boolean;
  /** The character byte, 0-255, 0 for none; default 0. */
  char?: number;
  /** The scan code (set 1), 0-65535; default 0. */
  scan?: number;
  /** The console's control-key flags (0x1 to 0x100); default 0. */
  flags?: number;
}

export interface ArgconOptions extends ModuleNameOption {
  /** What standard output is; default 'file'. */
  output?: 'console' | 'pipe' | 'file' | 'missing';
  /** The console input, in order; default none. */
  keys?: KeyRecord[];
}

export interface ArgconRun {
  /** Everything written to standard output. */
  stdout: Uint8Array;
  /** One Uint8Array per WriteFile call. */
  writes: Uint8Array[];
  /** The signed 32-bit value given to ExitProcess (-1 when the keys run out). */
  status: number;
}

export interface MessageBox {
  text: Uint8Array;
  caption: string;
  style: number;
}

export interface ArgboxRun {
  boxes: MessageBox[];
  status: number;
}

export interface QuotedLines {
  /** The whole raw line, the path first, that argcon's rules cut back into exactly the arguments. */
  console: Uint8Array;
  /** The line whose argbox parameters are exactly the arguments, or null (see dialogProblem). */
  dialog: Uint8Array | null;
  /** Why the dialog rules cannot write the list: the argument's index (-1: the path) and a sentence. */
  dialogProblem: { argument: number; reason: string } | null;
}

export interface ExplainedByte {
  /** The element the byte belongs to, 0 the program name, -1 none. */
  element: number;
  /** Whether the byte is copied into its element. */
  copied: boolean;
  /** The byte's role, for example 'quote-opens' or 'backslash-dropped'. */
  role: string;
  /** What the byte does, in a sentence. */
  sentence: string;
}

export interface Walk {
  /** The bytes walked: the line, or moduleName where the console rules cut it in place of an empty line. */
  text: Uint8Array;
  /** The elements cut, element 0 first. */
  elements: Uint8Array[];
  /** One record per byte of text. */
  bytes: ExplainedByte[];
}

export interface Explanation {
  console: Walk;
  dialog: Walk;
}

export interface SplitOptions extends ModuleNameOption {
  /** 'console' (argcon's rules, the default) or 'dialog' (argbox's). */
  rules?: 'console' | 'dialog';
}

/** argcon run on line: what it writes and its exit status. */
export function argcon(line: Bytes, options?: ArgconOptions): Promise<ArgconRun>;
/** argbox run on line: the boxes it shows and its exit status. */
export function argbox(line: Bytes, options?: ModuleNameOption): Promise<ArgboxRun>;
/** The raw lines, moduleName first, that each rule set cuts back into exactly args. */
export function quote(args: Bytes[], options?: ModuleNameOption): Promise<QuotedLines>;
export function quoteSync(args: Bytes[], options?: ModuleNameOption): QuotedLines;
/** The elements the rules cut from line, element 0 first: explain(line).console.elements or .dialog.elements. */
export function split(line: Bytes, options?: SplitOptions): Promise<Uint8Array[]>;
export function splitSync(line: Bytes, options?: SplitOptions): Uint8Array[];
/** What each byte of line does under both rule sets. */
export function explain(line: Bytes, options?: ModuleNameOption): Promise<Explanation>;
export function explainSync(line: Bytes, options?: ModuleNameOption): Explanation;
