export { DetailsPanel, type DetailsPanelProps } from './DetailsPanel';
export type { Pane } from './panes';
