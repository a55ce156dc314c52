// Set botsUseHub: the person's own permission for bots to look into their Orvex account.
// Shown at once, set back when the service refuses.
import { describeError, endpoints } from '../../../core/api';
import { get, update } from '../../../core/store';
import { showToast } from '../../../core/toast/toast';
import { settingsTexts } from './texts';

export async function setBotsUseHub(value: boolean): Promise<void> {
  const before = get().botsUseHub;
  update(() => ({ botsUseHub: value }));
  try {
    await endpoints.patchMe({ botsUseHub: value });
  } catch (error) {
    update(() => ({ botsUseHub: before }));
    showToast(describeError(error, settingsTexts.notSaved));
    return;
  }
  showToast(value ? settingsTexts.botsUseHubOn : settingsTexts.botsUseHubOff);
}
