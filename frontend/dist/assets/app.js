// The page's side of the bridge: named commands with JSON arguments or a
// file's raw bytes, each answered once; events from the application to the listeners here.
"use strict";
(() => {
  const pending = new Map();
  const listeners = new Map();
  let next = 1;

  function base64(bytes) {
    const view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes)
                                              : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let text = "";
    for (let i = 0; i < view.length; i += 0x8000) text += String.fromCharCode(...view.subarray(i, i + 0x8000));
    return btoa(text);
  }

  // `args` is the call's JSON arguments, or a file's bytes (an ArrayBuffer
  // or a typed array) sent as its raw body with `options.headers`.
  function invoke(command, args = {}, options = {}) {
    return new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve, reject });
      const message = { id, command };
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        message.body = base64(args);
        message.headers = options.headers || {};
      } else {
        message.args = args;
      }
      window.webkit.messageHandlers.plovern.postMessage(JSON.stringify(message));
    });
  }

  const bridge = {
    invoke,
    // Called by the application with each call's answer.
    answer(id, ok, value) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      ok ? call.resolve(value) : call.reject(new Error(value));
    },
    // Called by the application with each event.
    event(name, payload) {
      for (const listener of listeners.get(name) || []) listener(payload);
    },
    async listen(name, listener) {
      await invoke("plugin:event|listen", { event: name });
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(listener);
      return async () => {
        listeners.get(name).delete(listener);
        await invoke("plugin:event|unlisten", { event: name });
      };
    },
  };
  window.__plovern = bridge;

  const text = (id, value) => { document.getElementById(id).textContent = value; };

  let choice = localStorage.getItem("theme") || "system";
  const media = window.matchMedia("(prefers-color-scheme: dark)");
  function applyTheme() {
    const shown = choice === "system" ? (media.matches ? "dark" : "light") : choice;
    if (choice === "system") delete document.documentElement.dataset.theme;
    else document.documentElement.dataset.theme = choice;
    text("theme", choice === "system" ? `system (${shown})` : choice);
    invoke("plugin:window|set_theme", { theme: choice === "system" ? null : choice }).catch(() => {});
  }
  media.addEventListener("change", () => { if (choice === "system") applyTheme(); });
  for (const id of ["light", "dark", "system"]) {
    document.getElementById(id).addEventListener("click", () => {
      choice = id;
      localStorage.setItem("theme", id);
      applyTheme();
    });
  }

  async function start() {
    applyTheme();
    try {
      const [name, version] = await Promise.all([invoke("plugin:app|name"), invoke("plugin:app|version")]);
      text("name", name);
      text("version", `Version ${version}`);
      text("status", "Running");
    } catch (e) {
      text("status", `The application did not answer: ${e.message}`);
    }
    for (const name of ["monitor-changed", "monitor-live", "monitor-live-reset", "monitor-presence",
                        "upload-progress", "diff-progress"]) {
      bridge.listen(name, (payload) => text("changes", `${name} ${JSON.stringify(payload)}`)).catch(() => {});
    }
  }
  start();
})();
