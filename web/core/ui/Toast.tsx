// The one toast on screen: top centre, with Undo when the toast offers it.
import { useSelect } from '../store/use-select';
import { clearToast } from '../toast/toast';
import { Button, IconButton } from './basics';
import { CloseIcon } from './icons';
import { uiTexts } from './lang';
import { useUiText } from './text';

export function ToastView() {
  const toast = useSelect((s) => s.toast);
  const t = useUiText();
  return (
    <div class="m-toast-slot" role="status" aria-live="polite">
      {toast ? (
        // A new id remounts the box, so each toast appears afresh.
        <div class="m-toast" key={toast.id} data-toast-id={toast.id}>
          <span class="m-toast__text">{t(toast.text)}</span>
          {toast.undo ? (
            <Button
              variant="ghost"
              size="sm"
              onClick={() => {
                const undo = toast.undo;
                clearToast();
                undo?.();
              }}
            >
              {t(uiTexts.undo)}
            </Button>
          ) : null}
          <IconButton label={t(uiTexts.close)} onClick={clearToast}>
            <CloseIcon size={14} />
          </IconButton>
        </div>
      ) : null}
    </div>
  );
}
