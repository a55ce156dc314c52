// The sheet of one integration: state, test result, permission presets, the actions grouped by
// access level (with search above 10), test and delete. Everything here is fetched fresh when
// it opens and dropped when it closes.
import { useCallback, useEffect, useState } from 'preact/hooks';
import { ApiError, describeError, endpoints } from '../../../core/api';
import { useTranslate } from '../../../core/text';
import { showToast } from '../../../core/toast/toast';
import { Button, ConfirmDialog, Sheet, TextInput } from '../../../core/ui';
import {
  groupActions,
  groupCount,
  groupHint,
  SEARCH_ABOVE,
  sheetLine,
  type Integration,
  type IntegrationAction,
  type Permissions,
} from './model';
import { allowedOf, deletedToast, deleteTitle, integrationTexts as tx, PRESETS } from './texts';

type Load<T> =
  { state: 'loading' } | { state: 'ready'; value: T } | { state: 'error'; error: unknown };
type ActionList = { actions: IntegrationAction[]; unavailable: boolean };
type Busy = 'preset' | 'test' | 'delete' | null;

function asPermissions(value: unknown): Permissions | null {
  return value && typeof value === 'object' ? (value as Permissions) : null;
}

function Body(props: {
  integration: Integration;
  mayWrite: boolean;
  onDeleted: (id: string) => void;
  onClose: () => void;
}) {
  const { integration, mayWrite, onDeleted, onClose } = props;
  const t = useTranslate();
  const [actions, setActions] = useState<Load<ActionList>>({ state: 'loading' });
  const [permissions, setPermissions] = useState<Load<Permissions | null>>({ state: 'loading' });
  const [result, setResult] = useState<{ ok: boolean; message?: string } | null>(null);
  const [busy, setBusy] = useState<Busy>(null);
  const [query, setQuery] = useState('');
  const [confirming, setConfirming] = useState(false);

  const loadActions = useCallback(() => {
    setActions({ state: 'loading' });
    endpoints.getIntegrationActions(integration.id).then(
      (answer) =>
        setActions({
          state: 'ready',
          value: {
            actions: (answer?.actions ?? []) as unknown as IntegrationAction[],
            unavailable: answer?.unavailable === true,
          },
        }),
      (error: unknown) => setActions({ state: 'error', error }),
    );
  }, [integration.id]);
  useEffect(() => {
    loadActions();
    endpoints.getIntegrationPermissions(integration.id).then(
      (answer) => setPermissions({ state: 'ready', value: asPermissions(answer?.permissions) }),
      (error: unknown) => setPermissions({ state: 'error', error }),
    );
  }, [integration.id, loadActions]);

  const choosePreset = async (preset: string, label: string) => {
    setBusy('preset');
    try {
      const answer = await endpoints.putIntegrationPermissions(integration.id, preset);
      setPermissions({ state: 'ready', value: asPermissions(answer?.permissions) });
      showToast({ de: `${integration.name}: ${label}.`, en: `${integration.name}: ${label}.` });
      loadActions();
    } catch (error) {
      showToast(describeError(error, tx.presetFailed));
    } finally {
      setBusy(null);
    }
  };

  const runTest = async () => {
    setBusy('test');
    setResult(null);
    try {
      const answer = await endpoints.testIntegration(integration.id);
      const message =
        typeof answer?.message === 'string' && answer.message ? answer.message : undefined;
      setResult({ ok: answer?.ok === true, message });
    } catch (error) {
      showToast(describeError(error, tx.testDidNotRun));
    } finally {
      setBusy(null);
    }
  };

  const remove = async () => {
    setBusy('delete');
    try {
      await endpoints.deleteIntegration(integration.id);
      showToast(deletedToast(integration.name));
      onDeleted(integration.id);
    } catch (error) {
      showToast(describeError(error, tx.deleteFailed));
      setBusy(null);
    }
  };

  const locked = !mayWrite || busy !== null;
  const lockTip = mayWrite ? undefined : t(tx.readOnlyTitle);
  const perms = permissions.state === 'ready' ? permissions.value : null;
  const offered = perms ? PRESETS.filter((p) => !perms.presets?.[p.preset]?.disabled) : [];
  const known = perms ? PRESETS.some((p) => p.preset === perms.preset) : false;
  const list = actions.state === 'ready' ? actions.value.actions : [];
  const groups = groupActions(list, query);

  return (
    <Sheet
      open
      width={560}
      title={integration.name}
      onClose={onClose}
      footer={
        <div class="intg-foot">
          <Button
            variant="ghost"
            class="intg-danger"
            disabled={locked}
            title={lockTip}
            onClick={() => setConfirming(true)}
          >
            {t(tx.delete)}
          </Button>
          <Button
            variant="primary"
            disabled={locked}
            title={lockTip}
            onClick={() => void runTest()}
          >
            {busy === 'test' ? <span class="intg-spinner" aria-hidden="true" /> : null}
            {t(tx.test)}
          </Button>
        </div>
      }
    >
      <p class="intg-muted">{t(sheetLine(integration))}</p>
      {!integration.isActive ? <p class="intg-panel">{t(tx.pausedPanel)}</p> : null}
      <div role="status" aria-live="polite">
        {result ? (
          <p class={result.ok ? 'intg-ok' : 'intg-fail'}>
            {t(result.ok ? tx.testOk : tx.testFailed)}
            {result.message ? ` ${result.message}` : ''}
          </p>
        ) : null}
      </div>

      <h3 class="intg-h">{t(tx.mayDo)}</h3>
      {permissions.state === 'loading' ? (
        <div class="intg-placeholder" />
      ) : permissions.state === 'error' ? (
        <p class="intg-muted">{t(tx.permissionsFailed)}</p>
      ) : perms === null ? (
        <p class="intg-muted">{t(tx.noPermissions)}</p>
      ) : (
        <div class="intg-perms">
          {perms.invalid ? <p class="intg-warn">{t(tx.invalid)}</p> : null}
          <div class="intg-presets" role="radiogroup" aria-label={t(tx.presetChoice)}>
            {offered.map((p) => (
              <button
                type="button"
                role="radio"
                key={p.preset}
                aria-checked={perms.preset === p.preset}
                class={`m-seg__opt${perms.preset === p.preset ? ' m-seg__opt--on' : ''}`}
                disabled={locked}
                onClick={() => {
                  if (perms.preset !== p.preset) void choosePreset(p.preset, t(p.label));
                }}
              >
                {t(p.label)}
              </button>
            ))}
            {busy === 'preset' ? (
              <span class="intg-spinner" role="img" aria-label={t(tx.saving)} />
            ) : null}
          </div>
          <p class="intg-muted">
            {known ? '' : `${t(tx.custom)} `}
            {t(allowedOf(perms.allowed, perms.total))}
          </p>
        </div>
      )}

      <h3 class="intg-h">
        {t(tx.actions)}
        {list.length ? <span class="intg-count"> {list.length}</span> : null}
      </h3>
      {actions.state === 'loading' ? (
        <div class="intg-rows">
          {[0, 1, 2, 3].map((i) => (
            <div class="intg-placeholder" key={i} />
          ))}
        </div>
      ) : actions.state === 'error' ? (
        actions.error instanceof ApiError && actions.error.code === 'hub_outdated' ? (
          <p class="intg-muted">{t(tx.hubOutdated)}</p>
        ) : (
          <p class="intg-muted">
            {t(describeError(actions.error, tx.actionsFailed))}{' '}
            <Button size="sm" variant="outline" onClick={loadActions}>
              {t(tx.loadAgain)}
            </Button>
          </p>
        )
      ) : actions.value.unavailable || list.length === 0 ? (
        <p class="intg-muted">{t(tx.noActions)}</p>
      ) : (
        <>
          {list.length > SEARCH_ABOVE ? (
            <TextInput
              type="search"
              aria-label={t(tx.search)}
              placeholder={t(tx.searchPlaceholder)}
              value={query}
              onInput={(e) => setQuery(e.currentTarget.value)}
            />
          ) : null}
          {groups.length === 0 ? <p class="intg-muted">{t(tx.noMatch)}</p> : null}
          {groups.map((group) => (
            <section class="intg-group" key={group.level.access}>
              <div class="intg-group__head">
                <strong>{t(group.level.title)}</strong>
                <span class="intg-muted"> {t(groupCount(group))}</span>
                <span class="intg-group__hint">{t(groupHint(group))}</span>
              </div>
              <ul class="intg-actions">
                {group.actions.map((action) => (
                  <li key={action.name} class={action.permitted ? '' : 'intg-blocked'}>
                    <div class="intg-action__title">
                      {action.title}
                      {action.permitted ? null : <span class="intg-badge">{t(tx.blocked)}</span>}
                    </div>
                    {action.description ? (
                      <div class="intg-action__desc">{action.description}</div>
                    ) : null}
                  </li>
                ))}
              </ul>
            </section>
          ))}
        </>
      )}
      <ConfirmDialog
        open={confirming}
        destructive
        title={t(deleteTitle(integration.name))}
        body={t(tx.deleteBody)}
        confirmLabel={t(tx.deleteConfirm)}
        onConfirm={() => void remove()}
        onClose={() => setConfirming(false)}
      />
    </Sheet>
  );
}

export function IntegrationSheet(props: {
  integration: Integration | null;
  mayWrite: boolean;
  onDeleted: (id: string) => void;
  onClose: () => void;
}) {
  if (!props.integration) return null;
  return <Body key={props.integration.id} {...props} integration={props.integration} />;
}
