// Fields built from the form the host describes for a variable: used by the
// edit dialog and by a method's entries. The page refuses what it can see at
// the field only what keeps a value from being carried at all; the host
// checks limits, sizes and entries.
import { el, replace } from './dom.js';
import { t } from './texts.js';

export function openEditForm(dialog, item, stage) {
  const form = item.edit;
  const error = el('div', { class: 'field-error', id: 'edit-error', role: 'alert' });
  const current = item.staged?.raw ?? item.value?.raw ?? null;
  const field = fieldFor(form, current);
  if (form.refused) error.textContent = form.refused;
  const submit = async (event) => {
    event.preventDefault();
    const read = field.read();
    if (read.error) return refuse(read.error);
    const answer = await stage(item.name, read.value);
    if (answer.type === 'error') return refuse(answer.message);
    if (answer.refused) return refuse(answer.refused);
    dialog.close();
    return undefined;
  };
  const refuse = (text) => {
    error.textContent = text ?? '';
    field.input?.classList.add('refused');
    field.input?.focus();
  };
  replace(dialog,
    el('form', { method: 'dialog', onsubmit: submit },
      el('div', { class: 'head', text: item.label }),
      el('div', { class: 'body' },
        item.value?.text !== undefined ? el('div', { class: 'muted current-value' },
          `${item.value.text}${item.unit ? ` ${item.unit}` : ''}`) : null,
        field.node,
        limitsLine(form, item.unit),
        error),
      el('div', { class: 'foot' },
        el('button', { type: 'button', onclick: () => dialog.close() }, t('cancel')),
        el('button', { type: 'submit', class: 'primary', id: 'edit-stage', disabled: Boolean(form.refused) },
          t('stage')))));
  dialog.showModal();
  field.input?.focus();
}

export function limitsLine(form, unit) {
  const parts = [];
  if (isLimit(form.min) || isLimit(form.max)) parts.push(`${form.min ?? '…'} … ${form.max ?? '…'}`);
  if (unit) parts.push(unit);
  if (form.size) parts.push(`≤ ${form.size}`);
  if (form.type === 'date') parts.push(form.format ?? 'DD/MM/YYYY');
  return parts.length ? el('div', { class: 'limits', text: parts.join('  ·  ') }) : null;
}

const isLimit = (value) => value !== undefined && value !== null;

// Returns {node, input, read}; read() gives {value} or {error}.
export function fieldFor(form, current) {
  const disabled = Boolean(form.refused);
  switch (form.type) {
    case 'enum': {
      const select = el('select', { id: 'edit-value', name: 'value', disabled },
        (form.entries ?? []).map((entry) =>
          el('option', { value: String(entry.value), text: entry.text, selected: entry.value === current })));
      return { node: select, input: select, read: () => ({ value: Number(select.value) }) };
    }
    case 'bits': {
      const boxes = (form.entries ?? []).map((entry) => ({
        entry,
        box: el('input', { type: 'checkbox', disabled, checked: (Number(current) & entry.value) !== 0 }),
      }));
      return {
        node: el('div', { class: 'bits', id: 'edit-value' },
          boxes.map(({ entry, box }) => el('label', {}, box, entry.text))),
        input: boxes[0]?.box,
        read: () => ({ value: boxes.reduce((mask, { entry, box }) => (box.checked ? mask | entry.value : mask), 0) }),
      };
    }
    case 'integer':
    case 'float': {
      const input = el('input', {
        type: 'text', inputmode: form.type === 'integer' ? 'numeric' : 'decimal', id: 'edit-value',
        name: 'value', disabled, value: current ?? '', autocomplete: 'off',
      });
      return { node: input, input, read: () => readNumber(input.value) };
    }
    case 'secret': {
      const input = el('input', {
        type: 'password', inputmode: 'numeric', id: 'edit-value', name: 'value', disabled, autocomplete: 'off',
      });
      return { node: input, input, read: () => readNumber(input.value) };
    }
    case 'date': {
      const input = el('input', {
        type: 'text', id: 'edit-value', name: 'value', disabled, placeholder: 'DD/MM/YYYY',
        value: current ?? '', autocomplete: 'off',
      });
      return {
        node: input, input,
        read: () => (/^\d{2}\/\d{2}\/\d{4}$/.test(input.value.trim())
          ? { value: input.value.trim() } : { error: `${t('value')}: DD/MM/YYYY` }),
      };
    }
    default: {
      const input = el('input', {
        type: 'text', id: 'edit-value', name: 'value', disabled, value: current ?? '', autocomplete: 'off',
      });
      return {
        node: input, input,
        read: () => ({ value: input.value }),
      };
    }
  }
}

// Only what the protocol needs to carry a number; limits and sizes are
// checked by the host, which words its refusals as ddhost write does.
function readNumber(text) {
  const trimmed = text.trim();
  const value = Number(trimmed);
  if (trimmed === '' || !Number.isFinite(value)) return { error: t('not_a_number') };
  return { value };
}
