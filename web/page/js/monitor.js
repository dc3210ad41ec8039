// The trend of the dynamic variables on a time axis, their current values
// in a table, pause and resume. The host samples no faster than the line
// allows; the page keeps the last points.
import { el, replace } from './dom.js';
import { t } from './texts.js';

const keptPoints = 600;
// More lines than this start hidden; the legend shows and hides each.
const linesShown = 4;
const colours = ['#1f6feb', '#2e7d32', '#c62828', '#8e24aa', '#f57c00', '#00838f', '#6d4c41', '#546e7a'];

export class Monitor {
  constructor(root, connection) {
    this.root = root;
    this.connection = connection;
    this.series = new Map();
    this.paused = false;
    this.watching = false;
    this.latest = null;
    this.chart = null;
  }

  render() {
    this.pauseButton = el('button', { id: 'monitor-toggle', onclick: () => this.toggle() });
    this.status = el('span', { class: 'muted grow', id: 'monitor-status' });
    this.table = el('tbody', { id: 'monitor-values' });
    this.canvas = el('canvas', { id: 'trend', role: 'img', 'aria-label': t('monitor') });
    replace(this.root,
      el('h2', { text: t('monitor') }),
      el('div', { class: 'toolbar' }, this.status, this.pauseButton),
      el('div', { class: 'monitor-grid' },
        el('div', { class: 'panel' }, el('div', { class: 'chart-box' }, this.canvas)),
        el('div', { class: 'panel' },
          el('table', {},
            el('thead', {}, el('tr', {},
              el('th', { text: t('variable') }), el('th', { class: 'num', text: t('value') }), el('th', { text: t('unit') }))),
            this.table))));
    this.chart?.destroy();
    this.chart = null;
    this.updateButton();
    this.drawTable();
    this.ensureChart();
  }

  // Watching follows the view: the line is not sampled for a trend no one sees.
  setVisible(visible) {
    const watch = visible && !this.paused;
    if (watch === this.watching) return;
    this.watching = watch;
    this.connection.send({ type: watch ? 'monitor.start' : 'monitor.pause' });
  }

  resubscribe() {
    if (this.watching) this.connection.send({ type: 'monitor.start' });
  }

  toggle() {
    this.paused = !this.paused;
    this.watching = !this.paused;
    this.connection.send({ type: this.paused ? 'monitor.pause' : 'monitor.start' });
    this.updateButton();
  }

  updateButton() {
    this.pauseButton.textContent = this.paused ? t('resume') : t('pause');
    this.pauseButton.dataset.paused = String(this.paused);
  }

  sample(message) {
    if (this.paused) return;
    this.latest = message;
    this.status.textContent = message.missing ?? `${t('time')}: ${clock(message.t)}`;
    for (const value of message.values ?? []) {
      if (!this.series.has(value.name)) {
        this.series.set(value.name, {
          label: value.label, unit: value.unit, points: [],
          hidden: value.trend === false || this.series.size >= linesShown,
        });
      }
      const series = this.series.get(value.name);
      series.label = value.label;
      series.unit = value.unit;
      if (typeof value.value === 'number') series.points.push({ x: message.t, y: value.value });
      if (series.points.length > keptPoints) series.points.splice(0, series.points.length - keptPoints);
    }
    this.drawTable();
    this.ensureChart();
    this.chart?.update('none');
  }

  drawTable() {
    if (!this.latest) return;
    replace(this.table, (this.latest.values ?? []).map((value) => el('tr', { dataset: { name: value.name } },
      el('td', { text: value.label }), el('td', { class: 'num', text: value.text ?? '' }),
      el('td', { text: value.unit ?? '' }))));
  }

  ensureChart() {
    if (!window.Chart || !this.series.size) return;
    const units = [...new Set([...this.series.values()].map((series) => series.unit ?? ''))];
    const known = this.chart && this.chart.data.datasets.length === this.series.size;
    if (known) return;
    this.chart?.destroy();
    const datasets = [...this.series.values()].map((series, index) => ({
      label: series.unit ? `${series.label} (${series.unit})` : series.label,
      data: series.points,
      yAxisID: `y${units.indexOf(series.unit ?? '')}`,
      borderColor: colours[index % colours.length],
      backgroundColor: colours[index % colours.length],
      borderWidth: 2, pointRadius: 0, tension: 0, hidden: series.hidden,
    }));
    const scales = {
      x: {
        type: 'linear',
        ticks: { callback: (value) => clock(value), maxRotation: 0, autoSkipPadding: 24 },
        title: { display: true, text: t('time') },
      },
    };
    units.forEach((unit, index) => {
      const colour = datasets.find((set) => set.yAxisID === `y${index}`)?.borderColor;
      scales[`y${index}`] = {
        type: 'linear', position: index % 2 ? 'right' : 'left', display: 'auto',
        ticks: { color: colour },
        title: { display: Boolean(unit), text: unit, color: colour },
        grid: { drawOnChartArea: index === 0 },
      };
    });
    this.chart = new window.Chart(this.canvas, {
      type: 'line',
      data: { datasets },
      options: {
        animation: false, responsive: true, maintainAspectRatio: false, parsing: false, normalized: true,
        interaction: { mode: 'nearest', intersect: false },
        plugins: {
          legend: {
            position: 'bottom',
            onClick: (event, entry, legend) => {
              const series = [...this.series.values()][entry.datasetIndex];
              series.hidden = !series.hidden;
              legend.chart.setDatasetVisibility(entry.datasetIndex, !series.hidden);
              legend.chart.update('none');
            },
          },
          tooltip: { callbacks: { title: (items) => clock(items[0]?.parsed.x) } },
        },
        scales,
      },
    });
  }
}

function clock(ms) {
  if (typeof ms !== 'number' || !Number.isFinite(ms)) return '';
  return new Date(ms).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });
}
