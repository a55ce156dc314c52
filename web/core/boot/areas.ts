// Every area of the application, once. The route table, the sidebar, the tab bar and the
// command palette are derived from this list; home comes first, so an unknown path shows it.
import type { Area } from '../registry';
import { homeArea } from '../home';
import { conversationsArea } from '../../screens/conversations';
import { botsArea } from '../../screens/bots';
import { computersArea } from '../../screens/computers';
import { adminArea } from '../../screens/admin';

export const AREAS: readonly Area[] = [
  homeArea,
  conversationsArea,
  botsArea,
  computersArea,
  adminArea,
];
