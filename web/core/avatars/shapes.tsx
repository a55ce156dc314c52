// The six bot shapes, drawn in a 100 by 100 box. Each shape is one drawing in the document's
// symbol sheet; an avatar points at it and gives it the bot's colour.
import type { JSX } from 'preact';
import { defineSymbol, symbolHref } from '../ui/symbols';

export const BOT_SHAPES = ['square', 'blob', 'flower', 'star', 'drop', 'cloud'] as const;
export type Shape = (typeof BOT_SHAPES)[number];

export function isShape(value: string): value is Shape {
  return (BOT_SHAPES as readonly string[]).includes(value);
}

const shapeSymbol = (name: Shape, drawing: JSX.Element) =>
  defineSymbol(`mb-${name}`, '0 0 100 100', drawing);

const SHAPE_SYMBOLS: Record<Shape, string> = {
  square: shapeSymbol('square', <rect x="10" y="10" width="80" height="80" rx="24" />),
  blob: shapeSymbol(
    'blob',
    <path d="M52 8C77 8 94 25 92 50C90 76 73 93 48 92C23 91 8 74 9 48C10 23 27 8 52 8Z" />,
  ),
  flower: shapeSymbol(
    'flower',
    <>
      <circle cx="50" cy="29" r="22" />
      <circle cx="71" cy="50" r="22" />
      <circle cx="50" cy="71" r="22" />
      <circle cx="29" cy="50" r="22" />
      <circle cx="50" cy="50" r="24" />
    </>,
  ),
  star: shapeSymbol(
    'star',
    <path d="M50 4C56 34 66 44 96 50C66 56 56 66 50 96C44 66 34 56 4 50C34 44 44 34 50 4Z" />,
  ),
  drop: shapeSymbol(
    'drop',
    <path d="M50 6C58 20 88 44 88 64C88 84 71 94 50 94C29 94 12 84 12 64C12 44 42 20 50 6Z" />,
  ),
  cloud: shapeSymbol(
    'cloud',
    <>
      <circle cx="33" cy="58" r="23" />
      <circle cx="67" cy="58" r="23" />
      <circle cx="50" cy="40" r="27" />
      <rect x="20" y="56" width="60" height="26" rx="13" />
    </>,
  ),
};

/** The filled outline of `shape` in `fill`; an unknown shape falls back to the square. */
export function ShapePath({ shape, fill }: { shape: string; fill: string }): JSX.Element {
  const symbol = isShape(shape) ? SHAPE_SYMBOLS[shape] : SHAPE_SYMBOLS.square;
  return <use href={symbolHref(symbol)} fill={fill} />;
}
