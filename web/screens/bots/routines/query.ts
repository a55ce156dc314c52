// Which dialog the address opens: `bot={id}` naming a known bot presets it; otherwise `new=1`
// opens a new routine when there are bots; anything else opens nothing.
export interface QueryDialog {
  presetBot: string | null;
}

export function dialogFromQuery(
  query: URLSearchParams,
  botIds: readonly string[],
): QueryDialog | null {
  const bot = query.get('bot');
  if (bot !== null && botIds.includes(bot)) return { presetBot: bot };
  if (query.get('new') === '1' && botIds.length > 0) return { presetBot: null };
  return null;
}
