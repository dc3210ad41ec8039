// The page: one connection to the host, the state it pushes, and the views
// drawn from it.
import { el, replace, $ } from './dom.js';
import { languages, setLanguage, setHostWords, t } from './texts.js';
import { Connection } from './connection.js';
import { renderOverview, renderHeaderHealth } from './overview.js';
import { renderMenus } from './menus.js';
import { openEditForm } from './edit.js';
import { MethodDialog } from './methods.js';
import { renderConfiguration } from './configuration.js';
import { Monitor } from './monitor.js';

const connection = new Connection();
const state = {
  view: 'overview', lang: 'en', languages, devices: [], device: null, menu: null, menuName: null,
  showNotValid: false, edits: [], sendResult: null, source: null, busy: null, progress: null,
  uploadDone: null, diff: null, plan: null, downloadResult: null, linkUp: false,
};
const views = {
  overview: $('#view-overview'), menus: $('#view-menus'),
  configuration: $('#view-configuration'), monitor: $('#view-monitor'),
};
const methodDialog = new MethodDialog($('#method-dialog'), connection);
const monitor = new Monitor(views.monitor, connection);

function notice(text, kind = 'info') {
  const box = $('#notice');
  box.textContent = text ?? '';
  box.dataset.kind = kind;
  box.hidden = !text;
}

function busyNotice() {
  const busy = state.busy;
  if (!state.linkUp) notice(t('link_lost'), 'error');
  else if (busy && !busy.mine) notice(`${t('busy')}: ${busy.text}`, 'busy');
  else notice(null);
}

async function ask(message) {
  const answer = await connection.request(message);
  if (answer.type === 'error') notice(answer.message, answer.code === 'busy' ? 'busy' : 'error');
  return answer;
}

const actions = {
  openMenu(name) {
    state.sendResult = null;
    ask({ type: 'menu.open', ...(name ? { name } : {}) });
  },
  setShowNotValid(show) {
    state.showNotValid = show;
    connection.send({ type: 'view.invalid', show });
    drawMenus();
  },
  editVariable(item) {
    openEditForm($('#edit-dialog'), item, (name, value) => connection.request({ type: 'edit.stage', name, value }));
  },
  discard() {
    ask({ type: 'edits.discard' });
  },
  async sendEdits() {
    const answer = await ask({ type: 'edits.send' });
    if (answer.type === 'edits.result') {
      state.sendResult = answer;
      drawMenus();
    }
  },
  clearResult() {
    state.sendResult = null;
    drawMenus();
  },
  async runMethod(name) {
    const item = state.menu?.items?.find((entry) => entry.name === name);
    methodDialog.start(name, item?.label);
    const answer = await connection.request({ type: 'method.run', name });
    if (answer.type === 'error') {
      methodDialog.running = false;
      methodDialog.showError(answer.message);
    }
  },
  async upload() {
    state.uploadDone = null;
    state.progress = null;
    const answer = await ask({ type: 'upload' });
    if (answer.type === 'upload.done') state.uploadDone = answer;
    drawConfiguration();
  },
  async openFile(file) {
    const answer = await ask({ type: 'file.open', name: file.name, text: file.text });
    if (answer.type === 'file.opened') showView('menus');
  },
  closeFile() {
    ask({ type: 'file.close' });
  },
  async diff(file) {
    clearFileResults();
    const answer = await ask({ type: 'diff', name: file.name, text: file.text });
    if (answer.type === 'diff.result') state.diff = answer;
    drawConfiguration();
  },
  async previewDownload(file) {
    clearFileResults();
    const answer = await ask({ type: 'download.preview', name: file.name, text: file.text });
    if (answer.type === 'download.plan') state.plan = answer;
    drawConfiguration();
  },
  dropPlan() {
    state.plan = null;
    drawConfiguration();
  },
  async confirmDownload(plan) {
    const answer = await ask({ type: 'download.confirm', plan });
    clearFileResults();
    if (answer.type === 'download.result') state.downloadResult = answer;
    drawConfiguration();
  },
};

function clearFileResults() {
  state.diff = null;
  state.plan = null;
  state.downloadResult = null;
}

function drawHeader() {
  const device = state.device;
  const tag = device?.identity?.find((row) => row.name === 'tag');
  const model = device?.identity?.find((row) => row.name === 'device_type');
  $('#header-tag').textContent = tag?.text ?? '';
  $('#header-model').textContent = model?.text ?? '';
  renderHeaderHealth($('#header-health'), device?.health);
  const link = $('#header-link');
  const connectionState = state.linkUp ? (device?.connection?.state ?? 'connecting') : 'lost';
  link.dataset.state = connectionState;
  link.textContent = state.linkUp ? (device?.connection?.text ?? t('connecting')) : t('disconnected');
  document.title = tag?.text ? `${tag.text} · ddhost` : 'ddhost';
  $('#lang-label').textContent = t('language');
  $('#devices-heading').textContent = t('devices');
  for (const button of document.querySelectorAll('.views button')) {
    button.textContent = t(button.dataset.view);
    button.setAttribute('aria-selected', String(button.dataset.view === state.view));
  }
  replace($('#device-list'), state.devices.map((entry) => el('li', { dataset: { device: entry.id } },
    el('strong', { text: tag?.text ?? entry.id }),
    el('span', { class: 'sub', text: entry.link ?? '' }))));
  const select = $('#lang-select');
  if (select.options.length !== state.languages.length) {
    replace(select, state.languages.map((entry) => el('option', { value: entry.code, text: entry.name })));
  }
  select.value = state.lang;
}

function drawMenus() {
  renderMenus(views.menus, state, actions);
}

function drawConfiguration() {
  renderConfiguration(views.configuration, state, actions);
}

function drawAll() {
  drawHeader();
  renderOverview(views.overview, state.device ?? {});
  drawMenus();
  drawConfiguration();
  monitor.render();
  busyNotice();
}

function showView(view) {
  state.view = view;
  for (const [name, node] of Object.entries(views)) node.hidden = name !== view;
  monitor.setVisible(view === 'monitor');
  drawHeader();
}

connection.on('link', ({ up }) => {
  state.linkUp = up;
  drawHeader();
  busyNotice();
  if (up) {
    if (state.lang !== 'en') connection.send({ type: 'lang', lang: state.lang });
    connection.send({ type: 'menu.open', ...(state.menuName ? { name: state.menuName } : {}) });
    if (state.showNotValid) connection.send({ type: 'view.invalid', show: true });
    monitor.resubscribe();
  }
});
connection.on('hello', (message) => {
  if (Array.isArray(message.languages) && message.languages.length) state.languages = message.languages;
  if (Array.isArray(message.devices)) state.devices = message.devices;
  if (typeof message.lang === 'string') {
    state.lang = message.lang;
    setLanguage(message.lang);
  }
  setHostWords(message.words);
  drawAll();
});
connection.on('device', (message) => {
  state.device = message;
  state.source = message.source ?? null;
  if ('busy' in message) state.busy = message.busy;
  drawHeader();
  renderOverview(views.overview, message);
  drawMenus();
  busyNotice();
});
connection.on('busy', (message) => {
  state.busy = message.busy ?? null;
  busyNotice();
});
connection.on('menu', (message) => {
  state.menu = message;
  if (typeof message.showInvalid === 'boolean') state.showNotValid = message.showInvalid;
  state.menuName = message.name;
  drawMenus();
});
connection.on('edits', (message) => {
  state.edits = message.items ?? [];
  if (state.edits.length) state.sendResult = null;
  drawMenus();
});
connection.on('progress', (message) => {
  state.progress = message;
  if (message.task === 'upload') drawConfiguration();
  else if (message.done < message.total) notice(`${message.text ?? message.task} ${message.done} / ${message.total}`);
  else busyNotice();
});
connection.on('upload.done', (message) => {
  state.uploadDone = message;
  drawConfiguration();
});
connection.on('dialog', (message) => methodDialog.ask(message));
connection.on('method.text', (message) => methodDialog.text(message));
connection.on('method.done', (message) => methodDialog.done(message));
connection.on('sample', (message) => monitor.sample(message));
connection.on('error', (message) => {
  if (message.dialog !== undefined) methodDialog.refused(message);
  else if (message.id === undefined) notice(message.message, message.code === 'busy' ? 'busy' : 'error');
});

for (const button of document.querySelectorAll('.views button')) {
  button.addEventListener('click', () => showView(button.dataset.view));
}
$('#lang-select').addEventListener('change', (event) => {
  state.lang = event.target.value;
  setLanguage(state.lang);
  connection.send({ type: 'lang', lang: state.lang });
  drawAll();
});

setLanguage(state.lang);
drawAll();
showView('overview');
connection.open();
