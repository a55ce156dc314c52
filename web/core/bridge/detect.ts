/** Whether the page runs inside the desktop shell: its script bridge object is present. */
export function isDesktop(): boolean {
  return typeof window !== 'undefined' && '__MURRA__' in window;
}
