// Records held by the application store. Records arrive from the service as JSON and keep
// any further fields the service sends; only the fields the screens read are typed here.
import type { Bilingual, Lang } from '../text/bilingual';
import type { Theme } from '../prefs/keys';
import type { MessageList } from './message-list';

export type { Bilingual, Lang, Theme };

/** A timestamp as the service sends it (ISO 8601 text). */
export type Timestamp = string;

export type Phase = 'loading' | 'signed-out' | 'ready';
export type Link = 'connecting' | 'online' | 'offline';
export type Role = 'owner' | 'admin' | 'member';

export interface SignInState {
  readonly step: 'idle' | 'starting' | 'waiting' | 'error';
  readonly url?: string;
  readonly error?: Bilingual;
}

export interface Toast {
  /** Time of showing in milliseconds; a new id restarts the toast's appearance. */
  readonly id: number;
  readonly text: Bilingual;
  readonly undo?: () => void;
}

// ---- workspace, people, invites --------------------------------------------------------

export interface Workspace {
  readonly id: string;
  readonly name: string;
  /** IANA time-zone name; "Europe/Berlin" when absent. */
  readonly timeZone?: string;
  readonly ownerId?: string;
  /** The signed-in person's role, added by the bootstrap. */
  readonly role: Role;
  readonly aiLimitEur?: number | null;
  readonly aiBlockEur?: number;
  readonly wakeModel?: string | null;
}

export interface WorkspaceSummary {
  readonly id: string;
  readonly name: string;
  readonly role: Role;
}

export interface Person {
  readonly id: string;
  readonly name: string;
  readonly email?: string;
  readonly role: Role;
  readonly initials: string;
  readonly online?: boolean;
}

export interface Invite {
  readonly id: string;
  readonly hint: string;
  readonly role: 'admin' | 'member';
  readonly invitedBy: string;
  readonly expiresAt: Timestamp;
}

// ---- bots ----------------------------------------------------------------------------

export type BotStatus = 'idle' | 'working' | 'live' | 'waiting' | 'offline';
export type BotShape = 'square' | 'blob' | 'flower' | 'star' | 'drop' | 'cloud';

export interface BotPhone {
  readonly number: string;
  readonly numberId: number;
  readonly inbound: boolean;
  readonly ownerId: string;
}

/** A bot as the service sends it. */
export interface ServiceBot {
  readonly id: string;
  readonly name: string;
  readonly role: Bilingual;
  readonly instructions: Bilingual;
  readonly shape: BotShape | string;
  readonly color: string;
  /** Missing counts as "idle". */
  readonly status?: BotStatus | string;
  readonly computerId: string;
  readonly phone?: BotPhone | null;
  readonly askCommands: boolean;
  readonly askWrites: boolean;
  readonly askMemory: boolean;
  readonly alwaysAsk: readonly string[];
  readonly alwaysOn: boolean;
  readonly lang: Lang;
  readonly model: { readonly source?: string; readonly name: string };
  readonly pinned: boolean;
  readonly createdBy: string;
}

/** A bot as held in the store: with the client-side status text. */
export interface Bot extends ServiceBot {
  readonly statusText: Bilingual;
}

// ---- chats and messages -----------------------------------------------------------------

export interface ServiceChat {
  readonly id: string;
  /** "bot", "group", or anything else for a direct chat between people. */
  readonly kind: 'bot' | 'group' | string;
  readonly title: Bilingual;
  readonly topic?: Bilingual;
  readonly members: readonly string[];
  readonly unread?: number;
}

/** A chat as held in the store: `unread` is kept on the client only. */
export interface Chat extends ServiceChat {
  readonly unread: number;
}

export type StepTool =
  | 'terminal'
  | 'browser'
  | 'phone'
  | 'file'
  | 'mail'
  | 'search'
  | 'app'
  | 'memory'
  | 'helper'
  | 'clock';

export interface Step {
  readonly label: Bilingual;
  /** "done", "running", "failed", anything else means waiting. */
  readonly state: string;
  readonly meta?: Bilingual;
  readonly tool?: StepTool | string;
  readonly sub?: boolean;
}

interface MessageBase {
  readonly id: string;
  readonly chatId: string;
  /** A bot id, a person id or "system". */
  readonly author: string;
  /** Clock time ("09:05") in the store; the service's timestamp before normalising. */
  readonly at: string;
  /** The service's timestamp; absent while a message is only on the client. */
  readonly sentAt?: Timestamp;
}

export interface TextMessage extends MessageBase {
  readonly kind: 'text';
  /** An empty German text means the author is still writing. */
  readonly text: Bilingual;
}

export interface StepsMessage extends MessageBase {
  readonly kind: 'steps';
  readonly text?: Bilingual;
  readonly steps: readonly Step[];
}

export interface ApprovalMessage extends MessageBase {
  readonly kind: 'approval';
  readonly approvalId: string;
  /** "pending", "approved", "declined" or another final state. */
  readonly state: string;
  readonly decider?: string | null;
  readonly decidedBy?: string | null;
  readonly action: string;
  readonly title: Bilingual;
  readonly body: Bilingual;
  readonly preview?: Bilingual | null;
  readonly approveLabel: Bilingual;
  readonly destructive: boolean;
}

export interface CallMessage extends MessageBase {
  readonly kind: 'call';
  readonly callId: string;
}

export interface FollowupMessage extends MessageBase {
  readonly kind: 'followup';
  readonly botId: string;
  readonly note: string;
}

export interface WakeMessage extends MessageBase {
  readonly kind: 'wake';
  readonly botId: string;
  readonly why: string;
}

export interface RoutineMessage extends MessageBase {
  readonly kind: 'routine';
  readonly title: Bilingual;
  readonly prompt: string;
}

export interface NoteMessage extends MessageBase {
  readonly kind: 'note';
  readonly text: Bilingual;
  readonly detail?: string;
}

/**
 * A normalised message. Messages of kinds the client does not know are kept as they came;
 * screens treat them in their `default` branch.
 */
export type Message =
  | TextMessage
  | StepsMessage
  | ApprovalMessage
  | CallMessage
  | FollowupMessage
  | WakeMessage
  | RoutineMessage
  | NoteMessage;

export type MessageKind = Message['kind'];

/** A message as the service sends it: `at` is the timestamp. */
export type ServiceMessage = Message;

// ---- calls ------------------------------------------------------------------------------

export interface TranscriptEntry {
  readonly who: 'bot' | 'other';
  readonly text: Bilingual;
}

export interface Call {
  readonly id: string;
  readonly botId: string;
  readonly chatId?: string | null;
  readonly direction: 'out' | 'in';
  readonly state: 'live' | 'done' | 'missed' | 'failed' | string;
  readonly counterpart: string;
  readonly number: string;
  /** An empty German text means none. */
  readonly task: Bilingual;
  readonly result?: Bilingual | null;
  readonly seconds: number;
  readonly at: Timestamp;
  /** Milliseconds since the epoch. */
  readonly startedAt?: number;
  readonly placedBy?: string | null;
  readonly hasTranscript?: boolean;
  readonly transcript?: readonly TranscriptEntry[];
}

// ---- routines, computers -----------------------------------------------------------------

export interface Routine {
  readonly id: string;
  readonly botId: string;
  readonly chatId: string;
  readonly title: Bilingual;
  readonly prompt: string;
  readonly kind: 'hourly' | 'daily' | 'weekdays' | 'weekly' | string;
  /** "HH:MM" in the workspace's time zone. */
  readonly time: string;
  /** 0 = Sunday … 6 = Saturday. */
  readonly day: number;
  readonly enabled: boolean;
  readonly nextRunAt?: Timestamp | '' | null;
  readonly lastRunAt?: Timestamp | '' | null;
  readonly lastStatus?: 'running' | 'done' | 'failed' | '' | null;
}

export interface Computer {
  readonly id: string;
  readonly name: string;
  /** "online", "offline", other values are shown like "online". */
  readonly status: string;
  readonly createdBy: string;
  readonly lastSeen: Timestamp | null;
  readonly host?: Bilingual;
  readonly os?: string;
  readonly docker?: boolean;
  readonly version?: string;
  readonly cpu?: number;
  readonly ram?: string;
}

export interface TerminalLine {
  readonly jobId: string;
  /** "cmd", "err", anything else is normal output. */
  readonly stream: string;
  readonly data: string;
}

export interface BrowserFrame {
  readonly url: string;
  readonly title: string;
  readonly at: string | number;
  readonly by: { readonly kind: 'bot' | 'person' | string; readonly id: string };
}

export interface BrowserControl {
  readonly accountId: string;
  readonly name: string;
}

export interface BrowserState {
  readonly frame: BrowserFrame | null;
  readonly control: BrowserControl | null;
  readonly maySteer: boolean;
}

// ---- vault, memory, follow-ups ----------------------------------------------------------

export interface VaultEntry {
  readonly id: string;
  readonly name: string;
  readonly note: string;
  readonly ask: boolean;
  readonly botIds: readonly string[];
  readonly createdBy: string;
  readonly lastUsedAt?: Timestamp | '' | null;
  readonly lastUsedBy?: string | null;
}

export interface Memory {
  readonly id: string;
  readonly text: string;
  readonly private: boolean;
  readonly addedBy: { readonly kind: 'person' | string; readonly id?: string };
  readonly chat?: {
    readonly id: string;
    readonly kind: 'group' | 'bot' | string;
    readonly title: string;
  };
  readonly createdAt: Timestamp;
}

export interface Followup {
  readonly id: string;
  readonly note: string;
  readonly dueAt: Timestamp;
  readonly chatId: string;
}

// ---- model keys, hosted models, spend -------------------------------------------------------

export interface ModelKey {
  readonly provider: string;
  readonly last4: string;
  readonly models: readonly string[];
  readonly baseUrl?: string;
}

export interface Spend {
  readonly ok: boolean;
  readonly eur: number;
  readonly limitEur: number | null;
}

export interface HostedClaudeModel {
  readonly id: string;
  readonly model: string;
  readonly inEur: number;
  readonly outEur: number;
}

export interface OrvexCredit {
  readonly eur: number;
  readonly blockEur: number;
  readonly failed: string;
  readonly purchases: readonly { readonly at: Timestamp; readonly eur: number }[];
}

export interface OrvexAi {
  readonly available: boolean;
  readonly claude: readonly HostedClaudeModel[];
  readonly more: boolean;
  readonly credit?: OrvexCredit;
}

export interface OrvexModel {
  readonly id: string;
  readonly name: string;
  readonly inEur: number;
  readonly outEur: number;
}

// ---- the state ----------------------------------------------------------------------------

/** Slices that outlive a workspace reset. */
export interface LastingState {
  readonly theme: Theme;
  readonly lang: Lang;
  readonly phase: Phase;
  readonly link: Link;
  readonly hubWrite: boolean;
  readonly botsUseHub: boolean;
  readonly signIn: SignInState;
  readonly toast: Toast | null;
}

/** Slices of one workspace; a reset puts all of them back to their initial values. */
export interface WorkspaceState {
  readonly workspace: Workspace | null;
  readonly workspaces: readonly WorkspaceSummary[];
  readonly keys: readonly ModelKey[];
  readonly spend: Spend | null;
  readonly orvexAi: OrvexAi | null;
  readonly orvexModels: readonly OrvexModel[] | null;
  readonly me: string;
  readonly people: readonly Person[];
  readonly bots: readonly Bot[];
  readonly chats: readonly Chat[];
  /** All chats' normalised messages, in store order (see MessageList). */
  readonly messages: MessageList;
  readonly calls: readonly Call[];
  readonly routines: readonly Routine[];
  readonly computers: readonly Computer[];
  readonly invites: readonly Invite[];
  readonly vault: readonly VaultEntry[];
  /** Bot id → memories; a bot has an entry only once its list was loaded. */
  readonly memories: ReadonlyMap<string, readonly Memory[]>;
  /** Bot id → follow-ups; a bot has an entry only once its list was loaded. */
  readonly followups: ReadonlyMap<string, readonly Followup[]>;
  /** Computer id → its latest output lines (at most 400). */
  readonly terminal: ReadonlyMap<string, readonly TerminalLine[]>;
  /** Computer id → remote-browser state. */
  readonly browser: ReadonlyMap<string, BrowserState>;
}

export interface State extends LastingState, WorkspaceState {}
