// The workspace operations the frame offers in its menus and palette.
import { signOut as signOutNow, switchWorkspace } from '../boot/workspace';
import { navigate } from '../boot/router';

/** Switches to another workspace and goes to the start screen. */
export function switchTo(id: string): void {
  switchWorkspace(id);
  navigate('/');
}

export function signOut(): void {
  void signOutNow();
}
