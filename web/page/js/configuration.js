// Upload with progress, saving the file, opening a file offline, comparing a
// file with the device, and writing a file to the device after a dry run.
import { el, replace } from './dom.js';
import { t } from './texts.js';
import { withToken } from './connection.js';

export function renderConfiguration(root, state, actions) {
  replace(root,
    el('h2', { text: t('configuration') }),
    el('div', { class: 'cards' },
      uploadPanel(state, actions),
      filePanel(state, actions)),
    resultPanel(state, actions));
}

function uploadPanel(state, actions) {
  // The last figures of the upload stay in view after it ended.
  const progress = state.progress?.task === 'upload' ? state.progress : null;
  const done = state.uploadDone;
  const running = progress && !done && progress.done < progress.total;
  return el('div', { class: 'panel', id: 'upload-panel' },
    el('h3', { text: t('upload_title') }),
    el('div', { class: 'toolbar' },
      el('button', { class: 'primary', id: 'upload', onclick: () => actions.upload(), disabled: Boolean(running) },
        t('upload')),
      el('a', {
        class: 'button-link', id: 'save-file', href: withToken('/api/configuration'), download: '',
        'aria-disabled': done ? 'false' : 'true',
      }, t('save_file'))),
    progress || done ? progressBlock(uploadFigures(progress, done)) : null,
    done?.unavailable?.length ? el('ul', { class: 'muted' },
      done.unavailable.map((row) => el('li', { text: `${row.label}: ${row.why}` }))) : null);
}

// While it runs, the progress; once done, the upload's own transactions and
// link time (progress counts them since the host connected).
function uploadFigures(progress, done) {
  if (!done) return progress;
  return {
    done: progress?.done ?? done.variables, total: progress?.total ?? done.variables,
    transactions: done.transactions, linkSeconds: done.linkSeconds,
  };
}

function progressBlock(figures) {
  const total = figures.total ?? 0;
  const done = figures.done ?? 0;
  return el('div', { class: 'upload-progress' },
    el('progress', { id: 'upload-progress', max: Math.max(total, 1), value: done }),
    el('div', { class: 'progress-figures' },
      el('span', {}, `${t('items')}: `, el('strong', { class: 'items-figure', text: total ? `${done} / ${total}` : String(done) })),
      el('span', {}, `${t('transactions')}: `, el('strong', { text: String(figures.transactions ?? 0) })),
      el('span', {}, `${t('link_time')}: `, el('strong', { text: `${Number(figures.linkSeconds ?? 0).toFixed(1)} s` }))));
}

// The file chosen stays chosen while the view is drawn anew.
let fileInput = null;

function filePanel(state, actions) {
  fileInput ??= el('input', { type: 'file', id: 'config-file', accept: '.json,application/json' });
  const input = fileInput;
  const pick = (action) => async () => {
    const file = input.files?.[0];
    if (!file) {
      input.click();
      return;
    }
    action({ name: file.name, text: await file.text() });
  };
  const buttons = [
    el('button', { id: 'file-open', onclick: pick(actions.openFile) }, t('open_file')),
    el('button', { id: 'file-diff', onclick: pick(actions.diff) }, t('diff')),
    el('button', { id: 'file-preview', onclick: pick(actions.previewDownload) }, t('download')),
  ];
  return el('div', { class: 'panel', id: 'file-panel' },
    el('h3', { text: t('file') }),
    el('div', { class: 'toolbar' }, input),
    el('div', { class: 'toolbar' }, buttons));
}

function resultPanel(state, actions) {
  if (state.diff) return diffPanel(state.diff);
  if (state.plan) return planPanel(state.plan, actions);
  if (state.downloadResult) return downloadResultPanel(state.downloadResult);
  return null;
}

function diffPanel(diff) {
  return el('div', { class: 'panel', id: 'diff' },
    el('h3', {}, `${t('diff_title')}: `, el('span', { text: diff.name ?? '' })),
    diff.rows?.length ? el('table', { class: 'diff-table' },
      el('thead', {}, el('tr', {},
        el('th', { text: t('label') }), el('th', { text: t('file_value') }),
        el('th', { text: t('device_value') }), el('th', { text: t('unit') }))),
      el('tbody', {}, diff.rows.map((row) => el('tr', { dataset: { name: row.name ?? '' } },
        el('td', { text: row.label }), el('td', { class: 'file', text: row.file }),
        el('td', { class: 'device', text: row.device }), el('td', { text: row.unit ?? '' })))))
      : el('p', { class: 'muted', text: t('no_differences') }));
}

function planPanel(plan, actions) {
  const steps = plan.steps ?? [];
  return el('div', { class: 'panel', id: 'download-plan' },
    el('h3', {}, `${t('preview')}: `, el('span', { text: plan.name ?? '' })),
    steps.length ? [
      el('p', { text: t('preview_text') }),
      el('table', {},
        el('thead', {}, el('tr', {},
          el('th', { text: t('label') }), el('th', { text: t('device_value') }), el('th', { text: t('file_value') }))),
        el('tbody', {}, steps.map((step) => el('tr', {},
          el('td', { text: step.label }), el('td', { text: step.from }), el('td', { text: step.to }))))),
      el('div', { class: 'toolbar' },
        el('span', { class: 'grow' }),
        el('button', { id: 'download-cancel', onclick: () => actions.dropPlan() }, t('cancel')),
        el('button', { class: 'primary', id: 'download-confirm', onclick: () => actions.confirmDownload(plan.plan) },
          t('confirm_download'))),
    ] : el('p', { class: 'muted', text: t('nothing_to_write') }));
}

function downloadResultPanel(result) {
  return el('div', { class: 'panel', id: 'download-result' },
    el('h3', { text: t('download') }),
    el('ul', {}, (result.steps ?? []).map((step) => el('li', {
      class: step.written ? 'written' : 'not-written', text: `${step.label}: ${step.text}`,
    }))),
    result.stopped ? el('p', { class: 'field-error', text: result.stopped }) : null,
    (result.device ?? []).length ? el('pre', { class: 'device-lines', text: result.device.join('\n') }) : null);
}
