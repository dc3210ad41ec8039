// The description's menus with the values the host holds, staged edits
// marked, methods as buttons.
import { el, replace } from './dom.js';
import { t } from './texts.js';

export function renderMenus(root, state, actions) {
  const menu = state.menu;
  const toolbar = el('div', { class: 'toolbar' },
    el('nav', { class: 'breadcrumb grow', 'aria-label': t('menus') }, breadcrumb(menu, actions)),
    el('label', { class: 'switch' },
      el('input', {
        type: 'checkbox', id: 'show-not-valid', checked: state.showNotValid,
        onchange: (event) => actions.setShowNotValid(event.target.checked),
      }),
      t('show_not_valid')));
  const fileOpen = state.source?.kind === 'file';
  const items = (menu?.items ?? []).filter((item) => state.showNotValid || item.valid !== false);
  replace(root,
    el('h2', { text: menu?.label ?? t('menus') }),
    fileOpen ? el('div', { class: 'panel source-file', id: 'source-file' },
      el('span', { text: state.source.text ?? '' }), ' ',
      el('button', { id: 'back-to-device', onclick: () => actions.closeFile() }, t('back_to_device'))) : null,
    standardMenus(menu, actions),
    toolbar,
    el('div', { class: 'panel' },
      el('ul', { class: 'menu-items', id: 'menu-items' }, items.map((item) => menuItem(item, state, actions)))),
    stagedBar(state, actions));
}

function standardMenus(menu, actions) {
  const standard = menu?.standard ?? [];
  if (standard.length < 2) return null;
  return el('div', { class: 'standard-menus' }, standard.map((entry) =>
    el('button', {
      class: entry.name === menu.name ? 'chip current' : 'chip', dataset: { menu: entry.name },
      onclick: () => actions.openMenu(entry.name), text: entry.label,
    })));
}

function breadcrumb(menu, actions) {
  const path = menu?.path ?? [];
  const parts = [];
  path.forEach((step, index) => {
    if (index > 0) parts.push(el('span', { class: 'sep', text: '›' }));
    parts.push(index === path.length - 1
      ? el('span', { class: 'here', text: step.label })
      : el('button', { onclick: () => actions.openMenu(step.name), text: step.label }));
  });
  return parts;
}

function menuItem(item, state, actions) {
  const classes = ['menu-item', item.kind === 'menu' ? 'submenu' : item.kind];
  if (item.valid === false) classes.push('not-valid');
  if (item.staged) classes.push('staged');
  const attributes = { class: classes.join(' '), dataset: { name: item.name ?? '', kind: item.kind } };
  switch (item.kind) {
    case 'menu':
      return el('li', attributes,
        el('span', { class: 'label' },
          el('button', { text: item.label, onclick: () => actions.openMenu(item.name) })),
        el('span'), marks(item));
    case 'method':
      return el('li', attributes,
        el('span', { class: 'label', text: item.label, title: item.help ?? '' }), el('span'),
        el('span', { class: 'marks' }, marks(item),
          el('button', {
            class: 'run', disabled: state.source?.kind === 'file',
            onclick: () => actions.runMethod(item.name),
          }, `${t('run')}…`)));
    case 'variable': {
      const shown = item.staged ? item.staged.text : item.value?.text;
      return el('li', attributes,
        el('span', { class: 'label', text: item.label }),
        el('span', { class: 'value' },
          el('span', { class: 'shown', text: shown ?? '' }),
          item.unit ? el('span', { class: 'unit', text: item.unit }) : null),
        el('span', { class: 'marks' }, marks(item), editButton(item, state, actions)));
    }
    default:
      return el('li', attributes, el('span', { class: 'text-item', text: item.label ?? '' }));
  }
}

// A variable the host will not write now opens its form from its mark, so
// the reason shows at the field; one it would write has an Edit button.
function editButton(item, state, actions) {
  if (!item.edit || state.source?.kind === 'file') return null;
  if (item.edit.refused) {
    return el('button', {
      class: 'mark read-only why', title: item.edit.refused, onclick: () => actions.editVariable(item),
    }, t('read_only'));
  }
  return el('button', { class: 'edit', onclick: () => actions.editVariable(item) }, t('edit'));
}

function marks(item) {
  return el('span', { class: 'mark-list' },
    item.staged ? el('span', { class: 'mark staged', text: t('staged') }) : null,
    item.kind === 'variable' && !item.edit ? el('span', { class: 'mark read-only', text: t('read_only') }) : null,
    item.valid === false ? el('span', { class: 'mark not-valid', text: t('not_valid') }) : null);
}

function stagedBar(state, actions) {
  const staged = state.edits ?? [];
  const result = state.sendResult;
  if (!staged.length && !result) return null;
  if (staged.length) {
    return el('div', { class: 'staged-bar', id: 'staged-bar' },
      el('span', { class: 'grow' }, el('strong', { text: `${t('staged_edits')}: ` }),
        staged.map((edit) => `${edit.label} = ${edit.text}`).join(', ')),
      el('button', { class: 'danger', id: 'discard', onclick: () => actions.discard() }, t('discard')),
      el('button', { class: 'primary', id: 'send', onclick: () => actions.sendEdits() }, t('send')));
  }
  return el('div', { class: 'staged-bar result', id: 'send-result' },
    el('div', { class: 'grow' },
      el('strong', { text: `${t('sent_result')}:` }),
      el('ul', {}, result.results.map((row) => el('li', {
        class: row.written ? 'written' : 'not-written',
        text: `${row.label}: ${row.holds ?? ''}${row.message ? ` (${row.message})` : ''}`,
      }))),
      (result.device ?? []).length ? el('pre', { class: 'device-lines', text: result.device.join('\n') }) : null),
    el('button', { onclick: () => actions.clearResult() }, t('close')));
}
