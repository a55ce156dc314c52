// Navigation helpers of the frame, on top of the application's router.
import { navigate, useLocation } from '../boot/router';

export { navigate };

export function usePath(): string {
  return useLocation().path;
}

/** Click handler for an anchor: stays in the page for plain primary clicks. */
export function linkClick(path: string) {
  return (event: MouseEvent) => {
    if (event.defaultPrevented || event.button !== 0) return;
    if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    navigate(path);
  };
}
