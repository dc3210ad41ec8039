// One WebSocket to the host. Messages are JSON objects with a "type"; a
// request may carry an "id" that the host repeats in its answer, so that a
// refusal comes back to the field or button that asked.

const token = new URLSearchParams(location.search).get('token') ?? '';

export function withToken(path) {
  if (!token) return path;
  return `${path}${path.includes('?') ? '&' : '?'}token=${encodeURIComponent(token)}`;
}

export function tokenHeaders() {
  return token ? { 'X-DD-Token': token } : {};
}

export class Connection {
  constructor() {
    this.handlers = new Map();
    this.pending = new Map();
    this.nextId = 1;
    this.socket = null;
    this.retryDelay = 500;
  }

  on(type, handler) {
    if (!this.handlers.has(type)) this.handlers.set(type, []);
    this.handlers.get(type).push(handler);
  }

  emit(type, message) {
    for (const handler of this.handlers.get(type) ?? []) handler(message);
  }

  open() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(withToken(`${scheme}//${location.host}/ws`));
    this.socket = socket;
    socket.addEventListener('open', () => {
      this.retryDelay = 500;
      this.emit('link', { up: true });
    });
    socket.addEventListener('message', (event) => this.receive(event.data));
    socket.addEventListener('close', () => {
      this.emit('link', { up: false });
      for (const { reject } of this.pending.values()) reject(new Error('link lost'));
      this.pending.clear();
      setTimeout(() => this.open(), this.retryDelay);
      this.retryDelay = Math.min(this.retryDelay * 2, 5000);
    });
  }

  receive(data) {
    let message;
    try {
      message = JSON.parse(data);
    } catch {
      return;
    }
    if (message === null || typeof message !== 'object') return;
    if (message.id !== undefined && this.pending.has(message.id)) {
      const { resolve } = this.pending.get(message.id);
      this.pending.delete(message.id);
      resolve(message);
    }
    this.emit(message.type, message);
  }

  send(message) {
    if (this.socket?.readyState === WebSocket.OPEN) this.socket.send(JSON.stringify(message));
  }

  // Sends a request and resolves with the host's answer to it (which may be
  // an error or busy message: callers look at its type).
  request(message) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.send({ ...message, id });
    });
  }
}
