// Device at a glance: identity and the four health categories.
import { el, replace } from './dom.js';
import { t } from './texts.js';

export const categories = ['failure', 'check', 'offspec', 'maintenance'];

export function renderOverview(root, state) {
  const identity = state.identity ?? [];
  const health = state.health ?? { categories: [] };
  replace(root,
    el('h2', { text: t('overview') }),
    el('div', { class: 'cards' },
      el('div', { class: 'panel', id: 'identity' },
        el('h3', { text: t('identity') }),
        el('table', { class: 'kv' },
          el('tbody', {}, identity.map((row) =>
            el('tr', {}, el('th', { text: row.label }), el('td', { text: row.text })))))),
      el('div', { class: 'panel', id: 'health' },
        el('h3', { text: t('health') }),
        el('div', { class: 'health-list' }, categories.map((key) => healthCategory(key, health))),
        (health.categories ?? []).some((category) => category.active)
          ? null : el('p', { class: 'muted health-none', text: health.highestLabel ?? t('health_ok') }))));
}

function healthCategory(key, health) {
  const category = (health.categories ?? []).find((c) => c.key === key) ?? { texts: [] };
  const texts = category.texts ?? [];
  return el('div', {
    class: `health-cat${category.active ? ' active' : ''}`, dataset: { category: key },
  },
  el('div', { class: 'name', text: category.label ?? t(key) }),
  texts.length ? el('ul', {}, texts.map((text) => el('li', { text }))) : null);
}

export function renderHeaderHealth(badge, health) {
  const highest = health?.highest ?? 'unknown';
  badge.dataset.category = highest;
  badge.textContent = health?.highestLabel ?? (highest === 'ok' ? t('health_ok') : t(highest));
  badge.hidden = !health;
}
