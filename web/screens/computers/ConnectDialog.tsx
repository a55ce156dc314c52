// The connect dialog: names a new computer (or makes a new key for one) and guides to a
// running runner on this PC, on another computer, or by hand with or without Docker.
import { useEffect, useRef, useState } from 'preact/hooks';
import { describeError } from '../../core/api';
import { invoke } from '../../core/bridge';
import { openExternal } from '../../core/signin';
import { useSelect } from '../../core/store';
import type { Computer } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { showToast } from '../../core/toast/toast';
import { ArrowUpRightIcon, Button, Field, Segmented, Sheet, TextInput } from '../../core/ui';
import { ENGINE_PAGES, useEngineStatus, type EngineStatus } from './engine';
import { failureText, normalizeFailure, type Failure } from './failures';
import { Spinner } from './icons';
import { canRunHere } from './local-runners';
import { createComputer, newKey, type RunnerCommands } from './operations';
import { engineName, isConnected, nodeCommand } from './rules';
import { forgetSetup, onSetup, setupState, setUpRunner, watched, type SetupState } from './setup';
import { CommandBox, Output, Step, type StepState } from './Steps';
import { say, texts } from './texts';

type Mode = 'here' | 'server' | 'docker' | 'node';

interface Connection {
  readonly id: string;
  readonly name: string;
  readonly token: string;
  readonly commands: RunnerCommands;
  readonly since: number;
}

type EngineAction = null | 'installing' | 'starting';

/** The staged runner script, once the shell named it; it stays valid while the page lives. */
let stagedScript: string | null = null;

const onPhone = () =>
  !canRunHere() && window.matchMedia('(pointer: coarse) and (max-width: 640px)').matches;

function useSetup(id: string | undefined): SetupState | undefined {
  const [, redraw] = useState(0);
  useEffect(() => onSetup(() => redraw((n) => n + 1)), []);
  return id ? setupState(id) : undefined;
}

const windowsInstaller = (s: EngineStatus | null) => s?.os === 'windows' && s.winget;

export function ConnectDialog(props: {
  open: boolean;
  computer: Computer | null;
  onClose: () => void;
}) {
  const { open, computer, onClose } = props;
  const t = useTranslate();
  const here = canRunHere();
  const [phone, setPhone] = useState(false);
  const [name, setName] = useState('');
  const [conn, setConn] = useState<Connection | null>(null);
  const [copied, setCopied] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [mode, setMode] = useState<Mode>('docker');
  const [action, setAction] = useState<EngineAction>(null);
  const [engineFailure, setEngineFailure] = useState<Failure | null>(null);
  const [script, setScript] = useState<string | null>(stagedScript);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    if (!open) return;
    const phoneNow = onPhone();
    setPhone(phoneNow);
    setName('');
    setConn(null);
    setCopied(null);
    setBusy(false);
    setAction(null);
    setEngineFailure(null);
    setMode(here ? 'here' : phoneNow ? 'server' : 'docker');
    if (!computer) return;
    let gone = false;
    setBusy(true);
    newKey(computer.id).then(
      (key) => {
        if (gone) return;
        setBusy(false);
        setConn({ id: computer.id, name: computer.name, ...key, since: Date.now() });
      },
      (error: unknown) => {
        if (gone) return;
        setBusy(false);
        showToast(describeError(error, texts.noNewKey));
        closeRef.current();
      },
    );
    return () => {
      gone = true;
    };
  }, [open, computer?.id]); // eslint-disable-line react-hooks/exhaustive-deps

  const connId = open ? conn?.id : undefined;
  useEffect(() => {
    if (!connId) return;
    watched.add(connId);
    return () => {
      watched.delete(connId);
      forgetSetup(connId);
    };
  }, [connId]);

  useEffect(() => {
    if (!open || mode !== 'node' || !here || stagedScript !== null) return;
    invoke<string>('runner_node_script').then(
      (path) => {
        if (typeof path !== 'string' || !path) return;
        stagedScript = path;
        setScript(path);
      },
      () => {},
    );
  }, [open, mode, here]);

  const status = useEngineStatus(open && here && mode === 'here' && !!conn, () => {
    setAction(null);
    setEngineFailure(null);
  });
  const setup = useSetup(connId);
  const connected = useSelect((s) =>
    conn
      ? isConnected(
          s.computers.find((c) => c.id === conn.id),
          conn.since,
        )
      : false,
  );

  const submitName = async () => {
    const trimmed = name.trim();
    if (!trimmed || busy) return;
    setBusy(true);
    try {
      const made = await createComputer(trimmed);
      setConn({
        id: made.computer.id,
        name: made.computer.name,
        token: made.token,
        commands: made.commands,
        since: Date.now(),
      });
    } catch (error) {
      showToast(describeError(error, texts.notCreated));
    } finally {
      setBusy(false);
    }
  };

  const E = engineName(status);
  const startEngine = async () => {
    setEngineFailure(null);
    setAction('starting');
    try {
      await invoke('runner_start_engine');
    } catch (error) {
      setAction(null);
      setEngineFailure(normalizeFailure(error));
    }
  };
  const installEngine = async () => {
    setEngineFailure(null);
    if (windowsInstaller(status)) {
      setAction('installing');
      try {
        await invoke('runner_install_engine');
      } catch (error) {
        setEngineFailure(normalizeFailure(error));
      }
      return;
    }
    void openExternal(
      status?.os === 'linux' ? ENGINE_PAGES.dockerEngine : ENGINE_PAGES.dockerDesktop,
    ).catch(() => {});
    setAction('installing');
  };

  const box = (key: string, command: string) => (
    <CommandBox
      command={command}
      copied={copied === key}
      onCopied={(done) => setCopied(done ? key : null)}
    />
  );

  const phase = setup?.phase;
  const waitStep = (n: number) => (
    <Step
      n={n}
      state={connected ? 'done' : mode === 'here' && phase === 'done' ? 'busy' : 'todo'}
      title={t(connected ? texts.stepConnected : texts.stepWait)}
    >
      <p class="pc-step__body">{t(connected ? texts.giveToBot : texts.waitBody)}</p>
    </Step>
  );
  const keyWarning = <p class="pc-warning">{t(texts.keyWarning)}</p>;

  const engineFailureView = engineFailure ? (
    <>
      <p class="pc-danger">{t(failureText(engineFailure))}</p>
      {engineFailure.detail ? (
        <Output summary={t(say.engineOutput(E))} detail={engineFailure.detail} />
      ) : null}
    </>
  ) : null;

  const engineStep = () => {
    if (!status) return <Step n={1} state="busy" title={t(texts.lookingForDocker)} />;
    if (status.running)
      return <Step n={1} state="done" title={t(say.engineRunning(E, status.version ?? ''))} />;
    if (status.virtualization === false)
      return (
        <Step n={1} state="error" title={t(texts.virtOff)}>
          <p class="pc-step__body">{t(say.virtBody(E))}</p>
        </Step>
      );
    if (status.installed) {
      const starting = action === 'starting';
      return (
        <Step
          n={1}
          state={starting ? 'busy' : 'todo'}
          title={t(starting ? say.engineStartingTitle(E) : say.engineNotStarted(E))}
        >
          <p class="pc-step__body">
            {t(starting ? say.engineStartingBody(E) : say.engineInstalled(E))}
          </p>
          {engineFailureView}
        </Step>
      );
    }
    const installing = action === 'installing';
    return (
      <Step n={1} state={installing ? 'busy' : 'todo'} title={t(texts.dockerMissing)}>
        <p class="pc-step__body">
          {t(
            installing
              ? windowsInstaller(status)
                ? texts.installerOpen
                : texts.installFromWeb
              : texts.dockerIntro,
          )}
        </p>
        {engineFailureView}
        <div class="pc-links">
          {windowsInstaller(status) ? (
            <Button
              size="sm"
              variant="ghost"
              onClick={() => void openExternal(ENGINE_PAGES.dockerDesktop).catch(() => {})}
            >
              {t(texts.dockerWebsite)}
            </Button>
          ) : null}
          <Button
            size="sm"
            variant="ghost"
            onClick={() => void openExternal(ENGINE_PAGES.podmanDesktop).catch(() => {})}
          >
            {t(texts.podmanDesktop)}
          </Button>
        </div>
      </Step>
    );
  };

  const setupStep = () => {
    let state: StepState = 'todo';
    let body = <p class="pc-step__body">{t(texts.setUpTodo)}</p>;
    if (phase === 'build') {
      state = 'busy';
      const what = setup?.step ? say.buildingStep(setup.step[0], setup.step[1]) : texts.building;
      body = (
        <>
          <p class="pc-step__body">
            {t(what)} {t(texts.mayClose)}
          </p>
          {setup?.line ? <code class="pc-step__line">{setup.line}</code> : null}
        </>
      );
    } else if (phase === 'start') {
      state = 'busy';
      body = <p class="pc-step__body">{t(texts.startingWithKey)}</p>;
    } else if (phase === 'done') {
      state = 'done';
      body = (
        <p class="pc-step__body">{t(setup?.built ? texts.builtAndStarted : texts.startedOnly)}</p>
      );
    } else if (phase === 'failed' && setup?.failure) {
      state = 'error';
      body = (
        <>
          <p class="pc-danger">{t(failureText(setup.failure))}</p>
          {setup.failure.detail ? (
            <Output summary={t(say.engineOutput(E))} detail={setup.failure.detail} />
          ) : null}
        </>
      );
    }
    return (
      <Step n={2} state={state} title={t(texts.setUpStep)}>
        {body}
      </Step>
    );
  };

  const steps = (c: Connection) => {
    const { commands } = c;
    if (mode === 'here')
      return (
        <ol class="pc-steps">
          {engineStep()}
          {setupStep()}
          {waitStep(3)}
        </ol>
      );
    if (mode === 'server') {
      if (!commands.serverReachable)
        return (
          <p class="pc-note">
            {t(say.serverNote(commands.url, here ? texts.whereHere : texts.whereByHand))}
          </p>
        );
      return (
        <>
          {keyWarning}
          <ol class="pc-steps">
            <Step n={1} state="todo" title={t(texts.runInTerminal)}>
              <p class="pc-step__body">{t(texts.serverHint)}</p>
              {box('server', commands.server)}
            </Step>
            {waitStep(2)}
          </ol>
        </>
      );
    }
    if (mode === 'docker')
      return (
        <>
          {keyWarning}
          <ol class="pc-steps">
            <Step n={1} state="todo" title={t(texts.buildOnce)}>
              <p class="pc-step__body">{t(texts.folderHint)}</p>
              {box('build', commands.build)}
            </Step>
            <Step n={2} state="todo" title={t(texts.startRunner)}>
              <p class="pc-step__body">{t(texts.startHint)}</p>
              {box('docker', commands.docker)}
            </Step>
            {waitStep(3)}
          </ol>
          <Button variant="ghost" size="sm" onClick={() => setMode('node')}>
            {t(texts.withoutDocker)}
          </Button>
        </>
      );
    const staged = here ? script : null;
    return (
      <>
        {keyWarning}
        <ol class="pc-steps">
          <Step n={1} state="todo" title={t(texts.startNode)}>
            <p class="pc-step__body">{t(staged ? texts.nodeHintStaged : texts.nodeHint)}</p>
            {box('node', nodeCommand(commands.node, staged))}
          </Step>
          {waitStep(2)}
        </ol>
        <Button variant="ghost" size="sm" onClick={() => setMode('docker')}>
          {t(texts.backToDocker)}
        </Button>
      </>
    );
  };

  const liveText = connected
    ? t(texts.liveConnected)
    : phase === 'failed' && setup?.failure
      ? t(failureText(setup.failure))
      : phase === 'build'
        ? t(texts.liveBuilding)
        : phase === 'start'
          ? t(texts.liveStarting)
          : '';

  const primary = (c: Connection) => {
    if (!status)
      return (
        <Button variant="primary" disabled>
          {t(texts.setUpHere)}
        </Button>
      );
    if (status.virtualization === false)
      return (
        <Button variant="primary" onClick={() => setMode('node')}>
          {t(texts.startWithoutDocker)}
        </Button>
      );
    if (status.installed && status.running) {
      if (phase === 'build' || phase === 'start' || phase === 'done')
        return (
          <Button variant="primary" disabled>
            <Spinner />
            {t(phase === 'done' ? texts.waitingForRunner : texts.settingUp)}
          </Button>
        );
      return (
        <Button
          variant="primary"
          onClick={() => void setUpRunner(c.id, c.name, c.token, c.commands.url)}
        >
          {t(phase === 'failed' ? texts.tryAgain : texts.setUpHere)}
        </Button>
      );
    }
    if (status.installed)
      return action === 'starting' ? (
        <Button variant="primary" disabled>
          <Spinner />
          {t(say.engineStartingTitle(E))}
        </Button>
      ) : (
        <Button variant="primary" onClick={() => void startEngine()}>
          {t(say.startEngine(E))}
        </Button>
      );
    return (
      <Button variant="primary" onClick={() => void installEngine()}>
        {windowsInstaller(status) ? (
          t(texts.installDesktop)
        ) : (
          <>
            {t(texts.getDocker)} <ArrowUpRightIcon size={14} />
          </>
        )}
      </Button>
    );
  };

  const footer = conn ? (
    connected || mode !== 'here' ? (
      <Button variant={connected ? 'primary' : 'outline'} onClick={onClose}>
        {t(connected ? texts.done : texts.connectLater)}
      </Button>
    ) : (
      <>
        <Button variant="ghost" onClick={onClose}>
          {t(phase === 'build' || phase === 'start' ? texts.inBackground : texts.connectLater)}
        </Button>
        {primary(conn)}
      </>
    )
  ) : computer ? null : (
    <>
      <Button variant="ghost" onClick={onClose}>
        {t(texts.cancel)}
      </Button>
      <Button variant="primary" disabled={!name.trim() || busy} onClick={() => void submitName()}>
        {t(texts.continue)}
      </Button>
    </>
  );

  const modeOptions = [
    ...(here ? [{ value: 'here' as const, label: t(texts.modeHere) }] : []),
    { value: 'server' as const, label: t(texts.modeServer) },
    { value: 'docker' as const, label: t(texts.modeByHand) },
  ];

  return (
    <Sheet
      open={open}
      width={580}
      title={t(computer ? say.newKeyFor(computer.name) : texts.connectTitle)}
      footer={footer}
      onClose={onClose}
    >
      {conn ? (
        <div class="pc-connect">
          {phone ? <p class="pc-note">{t(texts.phoneNote)}</p> : null}
          <Segmented<'here' | 'server' | 'docker'>
            label={t(texts.whereRuns)}
            value={mode === 'node' ? 'docker' : mode}
            options={modeOptions}
            onChange={setMode}
          />
          {steps(conn)}
        </div>
      ) : computer ? (
        <p class="pc-creating">
          <Spinner />
          {t(texts.creatingKey)}
        </p>
      ) : (
        <form
          class="pc-connect"
          onSubmit={(e) => {
            e.preventDefault();
            void submitName();
          }}
        >
          <Field label={t(texts.nameField)} id="pc-name" hint={t(texts.nameHint)}>
            <TextInput
              id="pc-name"
              maxLength={40}
              placeholder={t(texts.namePlaceholder)}
              value={name}
              onInput={(e) => setName(e.currentTarget.value)}
            />
          </Field>
          <p class="pc-step__body">{t(here ? texts.thenHere : texts.thenBrowser)}</p>
        </form>
      )}
      <div class="visually-hidden" aria-live="polite" role="status">
        {conn ? liveText : ''}
      </div>
    </Sheet>
  );
}
