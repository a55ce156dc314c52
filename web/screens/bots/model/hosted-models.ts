// Loads the hosted model list once: a second call while one runs joins it; a failure leaves
// the list unloaded so the next picker that asks tries again.
import { getOrvexModels } from '../../../core/api/endpoints';
import { get, rememberNames, update } from '../../../core/store';

let running: Promise<void> | null = null;

export function loadHostedModels(): Promise<void> {
  const state = get();
  if (state.orvexModels !== null || state.orvexAi?.more !== true) return Promise.resolve();
  running ??= getOrvexModels()
    .then((answer) => {
      rememberNames(answer.models);
      update(() => ({ orvexModels: answer.models }));
    })
    .catch(() => undefined)
    .finally(() => {
      running = null;
    });
  return running;
}
