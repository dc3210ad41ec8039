// The page's own words. Texts from the device and its description come from
// the server already in the chosen language; kt shows the page in English.

const words = {
  en: {
    title: 'Device host', overview: 'Device', menus: 'Menus', configuration: 'Configuration',
    monitor: 'Monitor', language: 'Language', devices: 'Devices',
    connected: 'Connected', disconnected: 'Not connected', connecting: 'Connecting…',
    link_lost: 'Connection to the host lost; reconnecting…',
    identity: 'Identity', health: 'Health', health_ok: 'No status reported',
    failure: 'Failure', check: 'Function check', offspec: 'Out of specification',
    maintenance: 'Maintenance required',
    show_not_valid: 'Show not-valid items', read_only: 'read-only', not_valid: 'not valid',
    staged_edits: 'Edits not yet sent', send: 'Send', discard: 'Discard', edit: 'Edit',
    stage: 'Stage', cancel: 'Cancel', ok: 'OK', abort: 'Abort', run: 'Run',
    staged: 'edited', sent_result: 'The device now holds',
    method: 'Method', method_done: 'Method finished', method_aborted: 'Method aborted',
    transcript: 'Download transcript', close: 'Close', choose: 'Choose',
    upload: 'Upload from device', upload_title: 'Upload', items: 'Items',
    transactions: 'Transactions', link_time: 'Link time', save_file: 'Save configuration file',
    open_file: 'Open configuration file', opened_file: 'Showing file', back_to_device: 'Back to the device',
    diff: 'Compare with device', diff_title: 'Comparison', label: 'Item', file_value: 'File',
    device_value: 'Device', unit: 'Unit', no_differences: 'File and device hold the same values.',
    download: 'Download to device', preview: 'Preview (dry run)',
    preview_text: 'These values will be written to the device:', confirm_download: 'Write to the device',
    nothing_to_write: 'Nothing to write: the device already holds these values.',
    pause: 'Pause', resume: 'Resume', value: 'Value', variable: 'Variable', time: 'Time',
    busy: 'Device busy', offline: 'offline', file: 'File', not_found: 'Not found',
    history: 'History', not_a_number: 'Enter a number.',
  },
  fr: {
    title: 'Hôte d’appareil', overview: 'Appareil', menus: 'Menus', configuration: 'Configuration',
    monitor: 'Surveillance', language: 'Langue', devices: 'Appareils',
    connected: 'Connecté', disconnected: 'Non connecté', connecting: 'Connexion…',
    link_lost: 'Liaison avec l’hôte perdue ; reconnexion…',
    identity: 'Identité', health: 'État', health_ok: 'Aucun état signalé',
    failure: 'Défaillance', check: 'Contrôle de fonctionnement', offspec: 'Hors spécification',
    maintenance: 'Maintenance requise',
    show_not_valid: 'Afficher les éléments non valides', read_only: 'lecture seule', not_valid: 'non valide',
    staged_edits: 'Modifications non envoyées', send: 'Envoyer', discard: 'Abandonner', edit: 'Modifier',
    stage: 'Retenir', cancel: 'Annuler', ok: 'OK', abort: 'Interrompre', run: 'Exécuter',
    staged: 'modifié', sent_result: 'L’appareil contient maintenant',
    method: 'Méthode', method_done: 'Méthode terminée', method_aborted: 'Méthode interrompue',
    transcript: 'Télécharger la transcription', close: 'Fermer', choose: 'Choisir',
    upload: 'Lire l’appareil', upload_title: 'Lecture', items: 'Éléments',
    transactions: 'Transactions', link_time: 'Temps de liaison', save_file: 'Enregistrer la configuration',
    open_file: 'Ouvrir une configuration', opened_file: 'Fichier affiché', back_to_device: 'Revenir à l’appareil',
    diff: 'Comparer avec l’appareil', diff_title: 'Comparaison', label: 'Élément', file_value: 'Fichier',
    device_value: 'Appareil', unit: 'Unité', no_differences: 'Le fichier et l’appareil contiennent les mêmes valeurs.',
    download: 'Écrire dans l’appareil', preview: 'Aperçu (essai)',
    preview_text: 'Ces valeurs seront écrites dans l’appareil :', confirm_download: 'Écrire dans l’appareil',
    nothing_to_write: 'Rien à écrire : l’appareil contient déjà ces valeurs.',
    pause: 'Pause', resume: 'Reprendre', value: 'Valeur', variable: 'Variable', time: 'Heure',
    busy: 'Appareil occupé', offline: 'hors ligne', file: 'Fichier', not_found: 'Introuvable',
    history: 'Historique', not_a_number: 'Saisissez un nombre.',
  },
  de: {
    title: 'Geräte-Host', overview: 'Gerät', menus: 'Menüs', configuration: 'Konfiguration',
    monitor: 'Beobachten', language: 'Sprache', devices: 'Geräte',
    connected: 'Verbunden', disconnected: 'Nicht verbunden', connecting: 'Verbinde…',
    link_lost: 'Verbindung zum Host verloren; verbinde neu…',
    identity: 'Identität', health: 'Zustand', health_ok: 'Kein Status gemeldet',
    failure: 'Ausfall', check: 'Funktionskontrolle', offspec: 'Außerhalb der Spezifikation',
    maintenance: 'Wartungsbedarf',
    show_not_valid: 'Ungültige Einträge zeigen', read_only: 'schreibgeschützt', not_valid: 'ungültig',
    staged_edits: 'Noch nicht gesendete Änderungen', send: 'Senden', discard: 'Verwerfen', edit: 'Ändern',
    stage: 'Vormerken', cancel: 'Abbrechen', ok: 'OK', abort: 'Methode abbrechen', run: 'Ausführen',
    staged: 'geändert', sent_result: 'Das Gerät enthält jetzt',
    method: 'Methode', method_done: 'Methode beendet', method_aborted: 'Methode abgebrochen',
    transcript: 'Protokoll herunterladen', close: 'Schließen', choose: 'Wählen',
    upload: 'Gerät auslesen', upload_title: 'Auslesen', items: 'Einträge',
    transactions: 'Transaktionen', link_time: 'Leitungszeit', save_file: 'Konfiguration speichern',
    open_file: 'Konfiguration öffnen', opened_file: 'Angezeigte Datei', back_to_device: 'Zurück zum Gerät',
    diff: 'Mit Gerät vergleichen', diff_title: 'Vergleich', label: 'Eintrag', file_value: 'Datei',
    device_value: 'Gerät', unit: 'Einheit', no_differences: 'Datei und Gerät enthalten dieselben Werte.',
    download: 'In das Gerät schreiben', preview: 'Vorschau (Probelauf)',
    preview_text: 'Diese Werte werden in das Gerät geschrieben:', confirm_download: 'In das Gerät schreiben',
    nothing_to_write: 'Nichts zu schreiben: das Gerät enthält diese Werte bereits.',
    pause: 'Anhalten', resume: 'Fortsetzen', value: 'Wert', variable: 'Variable', time: 'Zeit',
    busy: 'Gerät beschäftigt', offline: 'offline', file: 'Datei', not_found: 'Nicht gefunden',
    history: 'Verlauf', not_a_number: 'Bitte eine Zahl eingeben.',
  },
};

export const languages = [
  { code: 'en', name: 'English' },
  { code: 'fr', name: 'Français' },
  { code: 'de', name: 'Deutsch' },
  { code: 'kt', name: 'kt' },
];

let current = 'en';

export function setLanguage(code) {
  current = code;
  document.documentElement.lang = code === 'kt' ? 'en' : code;
}

export function language() {
  return current;
}

// The host sends words for the page in the chosen language under its own
// keys; those come first, the page's own are the fallback.
const hostKeys = {
  overview: 'device', health: 'health', identity: 'identity', menus: 'menus',
  show_not_valid: 'showInvalid', read_only: 'readOnly', not_valid: 'notValid', staged_edits: 'edits',
  send: 'send', discard: 'discard', run: 'run', abort: 'abort', ok: 'ok', cancel: 'cancel',
  configuration: 'configuration', upload: 'upload', save_file: 'save', open_file: 'open',
  back_to_device: 'close', diff: 'compare', download: 'download', confirm_download: 'confirm',
  file: 'file', value: 'value', unit: 'unit', monitor: 'monitor', resume: 'start', pause: 'pause',
  transcript: 'transcript', busy: 'busy', language: 'language',
};
let hostWords = {};

export function setHostWords(map) {
  hostWords = map && typeof map === 'object' ? map : {};
}

export function t(key) {
  const hosted = hostWords[hostKeys[key]];
  if (typeof hosted === 'string') return hosted;
  return (words[current] ?? words.en)[key] ?? words.en[key] ?? key;
}
