import { describe, expect, it } from 'vitest';
import { FrameReader } from './framing';

describe('FrameReader', () => {
  it('uses a frame split across chunks once both halves arrived', () => {
    const reader = new FrameReader();
    expect(reader.push('event: murra\ndata: {"type":"bot.st')).toEqual([]);
    expect(reader.push('atus","botId":"b1"}\n')).toEqual([]);
    expect(reader.push('\n')).toEqual([{ type: 'bot.status', botId: 'b1' }]);
  });

  it('uses two frames in one chunk', () => {
    const reader = new FrameReader();
    const events = reader.push(
      'event: murra\ndata: {"type":"a"}\n\nevent: murra\ndata: {"type":"b"}\n\n',
    );
    expect(events.map((e) => e.type)).toEqual(['a', 'b']);
  });

  it.each([
    ['another event name', 'event: ping\ndata: {"type":"a"}\n\n'],
    ['no event line', 'data: {"type":"a"}\n\n'],
    ['bad JSON', 'event: murra\ndata: {"type":\n\n'],
    ['an empty payload', 'event: murra\n\n'],
    ['a JSON value that is not an object', 'event: murra\ndata: [1]\n\n'],
    ['no blank after the colon', 'event:murra\ndata: {"type":"a"}\n\n'],
  ])('skips a frame with %s', (_name, text) => {
    const reader = new FrameReader();
    expect(reader.push(text)).toEqual([]);
    expect(reader.push('event: murra\ndata: {"type":"next"}\n\n')).toEqual([{ type: 'next' }]);
  });

  it('joins two data lines with a line feed and ignores comments, ids and retry fields', () => {
    const reader = new FrameReader();
    const events = reader.push(
      ': hello\nid: 7\nretry: 10\nevent: murra\ndata: {"type":\ndata: "x"}\n\n',
    );
    expect(events).toEqual([{ type: 'x' }]);
  });

  it('takes the name from the first event line', () => {
    const reader = new FrameReader();
    expect(reader.push('event: murra\nevent: other\ndata: {"type":"a"}\n\n')).toEqual([
      { type: 'a' },
    ]);
  });
});
