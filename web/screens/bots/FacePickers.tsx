// A bot's face (shape and colour), chosen the same way on the new-bot screen and the Profile tab.
import { BotAvatar } from '../../core/avatars';
import { CheckIcon } from '../../core/ui';
import { useTranslate } from '../../core/text';
import { COLORS, SHAPES } from './templates';
import { faceTexts } from './texts';

function ShapePicker(props: {
  label: string;
  shape: string;
  color: string;
  onChange: (shape: string) => void;
}) {
  const t = useTranslate();
  return (
    <div class="m-field">
      <span class="m-field__label">{props.label}</span>
      <div class="bots-shapes" role="radiogroup" aria-label={props.label}>
        {SHAPES.map((s) => (
          <button
            type="button"
            role="radio"
            aria-checked={s.id === props.shape}
            aria-label={t(s.name)}
            title={t(s.name)}
            class={`bots-shape${s.id === props.shape ? ' bots-shape--on' : ''}`}
            onClick={() => props.onChange(s.id)}
          >
            <BotAvatar bot={{ name: t(s.name), shape: s.id, color: props.color }} size={34} />
          </button>
        ))}
      </div>
    </div>
  );
}

function ColorPicker(props: { label: string; color: string; onChange: (color: string) => void }) {
  const t = useTranslate();
  return (
    <div class="m-field">
      <span class="m-field__label">{props.label}</span>
      <div class="bots-colors" role="radiogroup" aria-label={props.label}>
        {COLORS.map((c) => (
          <button
            type="button"
            role="radio"
            aria-checked={c.id === props.color}
            aria-label={t(c.name)}
            title={t(c.name)}
            class="bots-color"
            style={{ background: c.id }}
            onClick={() => props.onChange(c.id)}
          >
            {c.id === props.color ? <CheckIcon size={14} /> : null}
          </button>
        ))}
      </div>
    </div>
  );
}

export interface Face {
  shape: string;
  color: string;
}

/** The shape and the colour choice; the shapes are drawn in the chosen colour. */
export function FacePickers({ face, onChange }: { face: Face; onChange: (face: Face) => void }) {
  const t = useTranslate();
  return (
    <>
      <ShapePicker
        label={t(faceTexts.shape)}
        shape={face.shape}
        color={face.color}
        onChange={(shape) => onChange({ shape, color: face.color })}
      />
      <ColorPicker
        label={t(faceTexts.color)}
        color={face.color}
        onChange={(color) => onChange({ shape: face.shape, color })}
      />
    </>
  );
}
