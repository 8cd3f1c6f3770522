// Frames per second of the play scene in headless Chromium at a phone's screen (844x390 CSS
// pixels at pixel ratio 3: 2532x1170 drawn), beside the desktop build drawing the same scene at
// the same size in a window under Xvfb, measured in the same run. Both draw in software here
// (Chromium's SwiftShader, Mesa's llvmpipe), so the figures compare the builds, not phones.
//
//   node --experimental-websocket bench/web_fps.mjs --desktop build/kitchen-courier --web build-web/web [--seconds S]
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Browser } from "../tests/web/cdp.mjs";

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] ? args[i + 1] : def;
};
const desktop = resolve(opt("--desktop", "build/kitchen-courier"));
const root = resolve(opt("--web", "build-web/web"));
const seconds = Number(opt("--seconds", "10"));
const W = 844, H = 390, DPR = 3;

async function browserFps() {
  const server = spawn(process.execPath, [resolve("tools/web-serve.mjs"), root, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((res) => {
    let out = "";
    server.stdout.on("data", (d) => { out += d; const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out); if (m) res(m[0]); });
  });
  const browser = await Browser.launch();
  try {
    const page = await browser.page();
    await page.emulatePhone({ width: W, height: H, dpr: DPR });
    await page.navigate(url + "?scene=GamePlay");
    await page.waitFor("document.body.classList.contains('playing')", { timeout: 90000, what: "the game to start" });
    // Past the level's loading: frames from then on are the play scene's.
    await page.waitFor(`Module.kcPrint("scene").scene === "GamePlay"`, { what: "the play scene" });
    await sleep(3000);
    const frame = async () => (await page.eval(`Module.kcPrint("time").frame`));
    const f0 = await frame(), t0 = performance.now();
    await sleep(seconds * 1000);
    const f1 = await frame(), t1 = performance.now();
    const size = await page.eval("[Module.canvas.width, Module.canvas.height]");
    page.close();
    return { fps: (f1 - f0) / ((t1 - t0) / 1000), size };
  } finally {
    await browser.close();
    server.kill();
  }
}

// The desktop build: two runs of different lengths, so that starting up cancels out.
function desktopFps() {
  const data = mkdtempSync(join(tmpdir(), "kc-fps-"));
  const time = (frames) => {
    const t0 = performance.now();
    const r = spawnSync("xvfb-run", ["-a", "-s", `-screen 0 ${W * DPR + 8}x${H * DPR + 8}x24`, desktop, "--scene", "GamePlay",
                                    "--data-dir", data, "--windowed", `${W * DPR}x${H * DPR}`, "--frames", String(frames)],
                        { encoding: "utf8" });
    if (r.status !== 0) throw new Error(`the desktop run failed (${r.status}): ${r.stderr}`);
    return (performance.now() - t0) / 1000;
  };
  const short = 60, long = 60 + Math.round(seconds * 30);
  const a = time(short), b = time(long);
  rmSync(data, { recursive: true, force: true });
  return { fps: (long - short) / (b - a) };
}

const d = desktopFps();
const w = await browserFps();
console.log(`play scene at ${w.size[0]}x${w.size[1]}: browser ${w.fps.toFixed(1)} fps, desktop ${d.fps.toFixed(1)} fps (browser/desktop ${(w.fps / d.fps).toFixed(2)})`);
