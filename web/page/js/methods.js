// A method's run in a dialog: what it asks (acknowledge, entry, choice,
// delay), what it shows, Abort, and how it ended with its transcript.
import { el, replace } from './dom.js';
import { t } from './texts.js';
import { fieldFor, limitsLine } from './edit.js';
import { withToken } from './connection.js';

export class MethodDialog {
  constructor(dialog, connection) {
    this.dialog = dialog;
    this.connection = connection;
    this.title = '';
    this.lines = [];
    this.countdown = null;
    dialog.addEventListener('cancel', (event) => {
      // Escape while a method runs is its Abort, as Ctrl-C at the terminal.
      event.preventDefault();
      if (this.running) this.abort();
      else dialog.close();
    });
  }

  start(name, label) {
    this.running = true;
    this.title = label ?? name;
    this.lines = [];
    this.render(el('div', { class: 'message muted' }, el('span', { class: 'spinner' }), ' ', t('method')));
    if (!this.dialog.open) this.dialog.showModal();
  }

  text(message) {
    this.lines.push(message.text ?? '');
    if (!this.asking) this.render(null);
  }

  ask(message) {
    this.refusedEntry = null;
    if (!this.dialog.open) this.dialog.showModal();
    this.running = true;
    if (message.title) this.title = message.title;
    this.asking = true;
    const answer = (body) => {
      this.asking = false;
      this.stopCountdown();
      this.connection.send({ type: 'dialog.answer', dialog: message.dialog, ...body });
      this.render(el('div', { class: 'message muted' }, el('span', { class: 'spinner' })));
    };
    const cancel = el('button', { type: 'button', class: 'dialog-cancel', onclick: () => answer({ cancel: true }) }, t('cancel'));
    const message_ = el('div', { class: 'message dialog-text', text: message.text ?? '' });
    switch (message.kind) {
      case 'acknowledge':
        this.render(message_, [cancel, el('button', {
          type: 'button', class: 'primary dialog-ok', onclick: () => answer({ ok: true }),
        }, t('ok'))]);
        break;
      case 'delay': {
        const left = el('span', { class: 'countdown' });
        this.render(el('div', {}, message_, el('div', { class: 'muted' }, el('span', { class: 'spinner' }), ' ', left)),
          [cancel]);
        this.startCountdown(left, Number(message.seconds) || 0);
        break;
      }
      case 'list': {
        const group = `choice-${message.dialog}`;
        const radios = (message.choices ?? []).map((choice, index) =>
          el('label', {}, el('input', { type: 'radio', name: group, value: String(index), checked: index === 0 }), choice));
        this.render(el('div', {}, message_, el('div', { class: 'choices' }, radios)), [cancel, el('button', {
          type: 'button', class: 'primary dialog-ok', onclick: () => {
            const picked = this.dialog.querySelector(`input[name="${group}"]:checked`);
            answer({ choice: Number(picked?.value ?? 0) });
          },
        }, t('choose'))]);
        break;
      }
      case 'entry': {
        const form = message.edit ?? { type: 'integer' };
        const field = fieldFor(form, form.type === 'secret' ? null : (message.value ?? null));
        this.entryError = el('div', { class: 'field-error', role: 'alert' });
        const submit = () => {
          const read = field.read();
          if (read.error) {
            this.entryError.textContent = read.error;
            return;
          }
          // The code typed is not kept in the page once it is sent.
          if (field.input && form.type === 'secret') field.input.value = '';
          this.connection.send({ type: 'dialog.answer', dialog: message.dialog, value: read.value });
          this.asking = false;
          this.render(el('div', { class: 'message muted' }, el('span', { class: 'spinner' })));
        };
        const buttons = [cancel, el('button', { type: 'button', class: 'primary dialog-ok', onclick: submit }, t('ok'))];
        const entry = () => el('form', {
          class: 'entry', onsubmit: (event) => { event.preventDefault(); submit(); },
        }, message_, field.node, limitsLine(form), this.entryError);
        // A value the host does not take comes back as an error naming this
        // dialog, which stays open with the reason at the field.
        this.refusedEntry = { dialog: message.dialog, show: (text) => {
          this.asking = true;
          this.render(entry(), buttons);
          this.entryError.textContent = text ?? '';
          field.input?.focus();
        } };
        this.render(entry(), buttons);
        field.input?.focus();
        break;
      }
      default:
        this.render(message_, [cancel]);
    }
  }

  refused(message) {
    if (this.refusedEntry?.dialog === message.dialog) this.refusedEntry.show(message.message);
    else this.showError(message.message);
  }

  done(message) {
    this.running = false;
    this.asking = false;
    this.stopCountdown();
    const ended = { end: t('method_done'), abort: t('method_aborted') }[message.ended] ?? message.ended;
    const body = el('div', { class: 'method-end', dataset: { ended: message.ended ?? '' } },
      el('div', { class: 'message ended', text: message.text ?? ended }),
      (message.device ?? []).length ? el('pre', { class: 'device-lines', text: message.device.join('\n') }) : null);
    const buttons = [
      message.transcript ? el('a', {
        class: 'button-link left transcript', href: withToken(message.transcript), download: 'transcript.jsonl',
      }, t('transcript')) : null,
      el('button', { type: 'button', class: 'primary method-close', onclick: () => this.dialog.close() }, t('close')),
    ];
    if (message.label) this.title = message.label;
    this.render(body, buttons, true);
    if (!this.dialog.open) this.dialog.showModal();
  }

  showError(text) {
    const closing = this.running ? null
      : [el('button', { type: 'button', class: 'primary method-close', onclick: () => this.dialog.close() }, t('close'))];
    this.render(el('div', { class: 'field-error', role: 'alert', text }), closing, !this.running);
  }

  abort() {
    this.connection.send({ type: 'abort' });
  }

  startCountdown(node, seconds) {
    this.stopCountdown();
    const end = Date.now() + seconds * 1000;
    const tick = () => {
      node.textContent = `${Math.max(0, Math.ceil((end - Date.now()) / 1000))} s`;
    };
    tick();
    this.countdown = setInterval(tick, 250);
  }

  stopCountdown() {
    if (this.countdown) clearInterval(this.countdown);
    this.countdown = null;
  }

  render(body, buttons = null, finished = false) {
    const shown = this.lines.length
      ? el('div', { class: 'method-lines' }, this.lines.map((line) => el('div', { text: line }))) : null;
    replace(this.dialog,
      el('div', { class: 'head', text: this.title }),
      el('div', { class: 'body' }, shown, body),
      el('div', { class: 'foot' },
        finished ? null : el('button', {
          type: 'button', class: 'danger left method-abort', onclick: () => this.abort(),
        }, t('abort')),
        buttons ?? []));
  }
}
