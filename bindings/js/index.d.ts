// Types of the glyphwright package (index.js).

/** Why a call failed: the library's status, by name. */
export type Status =
  | 'null' | 'argument' | 'size' | 'symbols' | 'face' | 'picture' | 'file' | 'state' | 'cancelled'
  | 'out_of_memory' | 'internal';

export class GlyphwrightError extends Error {
  readonly status: Status;
}

/** The library's version, such as "1.0.0". */
export const version: string;

/** Pixels: RGBA (ImageData's layout), or RGB when `data` holds 3 bytes a pixel. */
export interface Pixels {
  width: number;
  height: number;
  data: ArrayBufferView | ArrayBuffer;
  /** Bytes a pixel: 3 (RGB) or 4 (RGBA, over white); by default from data's length. */
  channels?: 3 | 4;
  /** Bytes from one row to the next; width x channels by default. */
  stride?: number;
}

export interface ConvertOptions {
  /** The text's size; 0 for a side not asked. Both: the largest that fits the box. */
  columns?: number;
  rows?: number;
  /** A picture that fits already keeps its size. */
  shrinkOnly?: boolean;
  /** Ink where red + green + blue <= threshold: 0 to 733 (366 by default) or 'auto'. */
  threshold?: number | 'auto';
  /** Light ink on a dark ground. */
  invert?: boolean;
  color?: 'none' | '16' | '256' | 'truecolor';
  /** Two colors a cell ('fgbg', the default) or the ink's only ('fg'). */
  colorCells?: 'fgbg' | 'fg';
  /** Symbol classes joined by + and taken away by -: 'ascii+blocks'. */
  symbols?: string;
  /** The characters to use. */
  chars?: string;
  charset?: 'all' | 'printable' | 'ascii';
  /** Told how far the conversion is; returning false stops it (GlyphwrightError, status 'cancelled'). */
  progress?: (done: number, total: number) => boolean | void;
}

export class Art {
  readonly columns: number;
  readonly rows: number;
  /** The picture's size as converted. */
  readonly width: number;
  readonly height: number;
  /** The threshold used; -1 for two colors a cell. */
  readonly threshold: number;
  readonly color: 'none' | '16' | '256' | 'truecolor';
  /** The characters, one line a row (LF). */
  readonly text: string;
  /** character, foreground, background for each cell, row by row (colors 0xRRGGBB, palette indexes, or 0xFF000000). */
  readonly cells: Uint32Array;
  encode(options?: { encoding?: 'utf-8' | 'cp1252'; newline?: 'lf' | 'crlf'; colors?: boolean }): Uint8Array;
  ansi(): string;
  html(options?: { title?: string | null }): string;
  png(options?: { cellScale?: number }): Uint8Array;
  /** Frees the engine's memory for this art now. */
  free(): void;
}

/** Converts pixels (ImageData, {width, height, data}) or a PNG or JPEG file's bytes into art. */
export function convert(picture: Pixels | ArrayBufferView | ArrayBuffer, options?: ConvertOptions): Art;
