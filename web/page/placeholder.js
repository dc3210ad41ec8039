// Shows what the server pushes, as text, until the page proper is built in.
const token = new URLSearchParams(location.search).get("token");
const socket = new WebSocket(`ws://${location.host}/ws${token ? `?token=${encodeURIComponent(token)}` : ""}`);
const log = document.getElementById("log");
socket.onopen = () => { document.getElementById("state").textContent = "Connected"; };
socket.onclose = () => { document.getElementById("state").textContent = "Disconnected"; };
socket.onmessage = (event) => {
  const message = JSON.parse(event.data);
  if (message.type === "device" || message.type === "menu")
    log.textContent = `${message.type}: ${JSON.stringify(message, null, 1)}\n` + log.textContent;
};
