// Headless Chromium driven over the DevTools protocol, with nothing but node: a browser on a
// private profile, one page, its commands and events. Shared by the web tests and the browser
// benchmark. Needs node's WebSocket (node 22, or node 20 with --experimental-websocket).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, delimiter } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

// The browser on PATH, or CHROMIUM: a player's browser may live anywhere.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  throw new Error("no chromium on PATH (tools/web-deps --with-browser installs Debian's); or set CHROMIUM");
}

export class Browser {
  // profile: a user-data folder to reuse (a browser restart keeps its IndexedDB), else a new one.
  static async launch({ profile } = {}) {
    if (typeof WebSocket === "undefined")
      throw new Error("this node has no WebSocket: run it with --experimental-websocket (node 20)");
    const b = new Browser();
    b.ownProfile = !profile;
    b.profile = profile || mkdtempSync(join(tmpdir(), "kc-chromium-"));
    const args = [
      "--headless=new", "--no-first-run", "--no-default-browser-check",
      // This machine's network is closed: without these Chromium keeps trying to reach out.
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-quic", "--disable-features=Translate,MediaRouter,OptimizationHints",
      // WebGL 2 without a GPU.
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      // A tab in a headless browser counts as visible and is not throttled.
      "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
      "--remote-debugging-port=0", `--user-data-dir=${b.profile}`, "about:blank",
    ];
    // Chromium refuses to start as root with its sandbox; a player never runs it so.
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    b.proc = spawn(findChromium(), args, { stdio: ["ignore", "ignore", "pipe"] });
    b.stderr = "";
    b.proc.stderr.on("data", (d) => { b.stderr = (b.stderr + d).slice(-20000); });
    const portFile = join(b.profile, "DevToolsActivePort");
    for (let i = 0; i < 300 && !existsSync(portFile); i++) await sleep(50);
    if (!existsSync(portFile)) {
      b.proc.kill("SIGKILL");
      throw new Error("chromium did not start:\n" + b.stderr);
    }
    let port = 0;
    for (let i = 0; i < 50 && !port; i++) {
      port = Number(readFileSync(portFile, "utf8").split("\n")[0]) || 0;
      if (!port) await sleep(50);
    }
    b.port = port;
    return b;
  }

  async page() {
    const list = await (await fetch(`http://127.0.0.1:${this.port}/json/list`)).json();
    const target = list.find((t) => t.type === "page");
    const page = new Page(target.webSocketDebuggerUrl);
    await page.open();
    return page;
  }

  // Another tab, for a check that must not disturb the first one.
  async newPage() {
    const t = await (await fetch(`http://127.0.0.1:${this.port}/json/new?about:blank`, { method: "PUT" })).json();
    const page = new Page(t.webSocketDebuggerUrl);
    await page.open();
    return page;
  }

  async close() {
    if (this.proc.exitCode === null) {
      this.proc.kill("SIGTERM");
      for (let i = 0; i < 100 && this.proc.exitCode === null; i++) await sleep(30);
      if (this.proc.exitCode === null) this.proc.kill("SIGKILL");
    }
    if (this.ownProfile) rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(url) {
    this.url = url;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.console = [];
  }

  open() {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(this.url);
      this.ws.onopen = resolve;
      this.ws.onerror = (e) => reject(new Error("DevTools connection failed: " + (e.message || e.type)));
      this.ws.onmessage = (m) => {
        const msg = JSON.parse(m.data);
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve, reject, method } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
          else resolve(msg.result);
        } else if (msg.method) {
          if (msg.method === "Runtime.consoleAPICalled")
            this.console.push(msg.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
          for (const l of this.listeners) l(msg);
        }
      };
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  // The value of a page expression (promises awaited); a thrown error comes back as one.
  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails)
      throw new Error("in the page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls until the expression is truthy; its value, or an error naming what was awaited.
  async waitFor(expression, { timeout = 30000, what = expression } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      let v;
      try { v = await this.eval(expression); } catch { v = undefined; }
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
      await sleep(100);
    }
  }

  // A phone: CSS size, pixel ratio, touch, landscape.
  async emulatePhone({ width, height, dpr }) {
    await this.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: dpr, mobile: true,
      screenOrientation: width > height ? { type: "landscapePrimary", angle: 90 } : { type: "portraitPrimary", angle: 0 },
    });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }

  async navigate(url) {
    await this.send("Page.enable");
    await this.send("Runtime.enable");
    const loaded = new Promise((resolve) => {
      const l = (m) => { if (m.method === "Page.loadEventFired") { this.listeners.splice(this.listeners.indexOf(l), 1); resolve(); } };
      this.listeners.push(l);
    });
    await this.send("Page.navigate", { url });
    await loaded;
  }

  async reload() {
    const loaded = new Promise((resolve) => {
      const l = (m) => { if (m.method === "Page.loadEventFired") { this.listeners.splice(this.listeners.indexOf(l), 1); resolve(); } };
      this.listeners.push(l);
    });
    await this.send("Page.reload", { ignoreCache: true });
    await loaded;
  }

  // A finger: down, moved in steps, up; at CSS pixels.
  async touch(type, x, y, id = 1) {
    const points = type === "touchEnd" ? [] : [{ x, y, id, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  }
  async tap(x, y) {
    await this.touch("touchStart", x, y);
    await sleep(80);
    await this.touch("touchEnd", x, y);
  }

  async key(key, code, keyCode) {
    for (const type of ["rawKeyDown", "keyUp"])
      await this.send("Input.dispatchKeyEvent", { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }

  async screenshot() {
    const r = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(r.data, "base64");
  }

  close() { this.ws.close(); }
}
