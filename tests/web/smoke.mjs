// The browser build played in headless Chromium as on a phone (844x390 CSS pixels at pixel
// ratio 3, touch): consent, the menu's daily reward, the showroom, the level list, level 1 with
// the cook walked by the joystick, and a reload that keeps the coins. Fingers go through the
// DevTools protocol to the page as touches; what happened is read from screenshots' pixels and
// from the game's own prints (Module.kcPrint, the script driver's print).
//
//   node --experimental-websocket tests/web/smoke.mjs [build-web/web] [--shots DIR]
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Browser } from "./cdp.mjs";

const args = process.argv.slice(2);
let root = "build-web/web";
let shots = "";
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--shots") shots = args[++i];
  else root = args[i];
}
const DPR = 3;
const W = 844, H = 390;

let failures = 0;
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? " — " + detail : ""}`);
  if (!ok) failures++;
  return ok;
}

// The server on a free port of this machine; its first line says which.
async function serve() {
  const proc = spawn(process.execPath, [resolve("tools/web-serve.mjs"), root, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((res, rej) => {
    let out = "";
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (m) res(m[0]);
    });
    proc.on("exit", (c) => rej(new Error(`web-serve ended (${c})`)));
  });
  return { proc, url };
}

async function print(page, what) {
  const r = await page.eval(`JSON.stringify(Module.kcPrint(${JSON.stringify(what)}))`);
  return JSON.parse(r);
}

async function waitScene(page, name, timeout = 30000) {
  await page.waitFor(`(() => { try { return Module.kcPrint("scene").scene === ${JSON.stringify(name)}; } catch (e) { return false; } })()`,
                     { timeout, what: `the ${name} scene` });
}

// The centre of a button, in CSS pixels, from the game's own layout.
async function centre(page, path) {
  const r = await print(page, `where ${path}`);
  if (!r.where || r.where.x === undefined) throw new Error(`no rectangle for ${path}: ${JSON.stringify(r)}`);
  return { x: (r.where.x + r.where.w / 2) / DPR, y: (r.where.y + r.where.h / 2) / DPR, active: r.where.active };
}

async function tapButton(page, path) {
  const c = await centre(page, path);
  if (!c.active) throw new Error(`${path} is not showing`);
  await page.tap(c.x, c.y);
  await sleep(250);
}

// Pixel statistics of a screenshot, worked out in the page (it decodes PNGs already).
async function pixels(page, png, region) {
  return page.eval(`(async () => {
    const img = new Image();
    img.src = "data:image/png;base64,${png.toString("base64")}";
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const r = ${JSON.stringify(region || null)} || { x: 0, y: 0, w: img.width, h: img.height };
    const d = g.getImageData(r.x, r.y, r.w, r.h).data;
    const colours = new Set();
    let sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4 * 7) {
      colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      sum[0] += d[i]; sum[1] += d[i + 1]; sum[2] += d[i + 2];
    }
    const n = d.length / (4 * 7);
    return { width: img.width, height: img.height, colours: colours.size, mean: sum.map((s) => s / n) };
  })()`);
}

// How much two screenshots differ in a region: the mean absolute difference per channel.
async function difference(page, a, b, region) {
  return page.eval(`(async () => {
    const load = async (b64) => { const i = new Image(); i.src = "data:image/png;base64," + b64; await i.decode(); return i; };
    const [ia, ib] = await Promise.all([load("${a.toString("base64")}"), load("${b.toString("base64")}")]);
    const r = ${JSON.stringify(region)};
    const get = (img) => { const c = new OffscreenCanvas(img.width, img.height); const g = c.getContext("2d"); g.drawImage(img, 0, 0); return g.getImageData(r.x, r.y, r.w, r.h).data; };
    const da = get(ia), db = get(ib);
    let s = 0;
    for (let i = 0; i < da.length; i += 4) s += Math.abs(da[i] - db[i]) + Math.abs(da[i + 1] - db[i + 1]) + Math.abs(da[i + 2] - db[i + 2]);
    return s / (da.length / 4 * 3);
  })()`);
}

async function shot(page, name) {
  const png = await page.screenshot();
  if (shots) writeFileSync(join(shots, name + ".png"), png);
  return png;
}

async function main() {
  if (shots) mkdirSync(shots, { recursive: true });
  const server = await serve();
  const browser = await Browser.launch();
  try {
    const page = await browser.page();
    await page.emulatePhone({ width: W, height: H, dpr: DPR });
    await page.navigate(server.url);
    await page.waitFor("document.body.classList.contains('playing') || (window.kcPage && window.kcPage.failed)",
                       { timeout: 90000, what: "the game to start" });
    check(!(await page.eval("!!window.kcPage.failed")), "the page starts the game", await page.eval("document.getElementById('problem-text').textContent"));
    const canvas = await page.eval("[Module.canvas.width, Module.canvas.height, document.getElementById('loading').style.display]");
    check(canvas[0] === W * DPR && canvas[1] === H * DPR, "the canvas is the phone's screen in device pixels", `${canvas[0]}x${canvas[1]}`);
    check(canvas[2] === "none", "the loading cover is gone once the game runs");
    check(!(await page.eval("getComputedStyle(document.getElementById('turn')).display !== 'none'")), "no turn-your-phone hint in landscape");

    // Consent.
    await page.waitFor(`Module.kcPrint("active Loading.GDPR_Popup").active === true`, { what: "the consent dialog" });
    const consent = await shot(page, "1-consent");
    const cp = await pixels(page, consent, { x: 0, y: 0, w: W * DPR, h: H * DPR });
    check(cp.width === W * DPR && cp.height === H * DPR && cp.colours > 8, "the consent dialog is drawn", `${cp.colours} colours`);
    await tapButton(page, "Canvas/GDPR_Popup/AcceptButton");
    const afterConsent = await print(page, "prefs");
    check(afterConsent.prefs.isConsentBox?.int === 1, "a tap on Accept stores the consent", JSON.stringify(afterConsent.prefs.isConsentBox));

    // The menu and its daily reward.
    await waitScene(page, "MenuScene");
    await page.waitFor(`Module.kcPrint("active MenuController.dailyRewardPanel").active === true`, { what: "the daily reward" });
    const daily = await shot(page, "2-daily-reward");
    await tapButton(page, "Canvas/DailyRewardPanel/ClaimButton");
    await page.waitFor(`(Module.kcPrint("prefs").prefs.food_coins_earned || {}).int === 50`, { timeout: 10000, what: "the 50 coins of day 1" });
    check(true, "claiming the daily reward pays 50 coins");
    await tapButton(page, "Canvas/DailyRewardPanel/CloseButton");
    await sleep(500);
    const menu = await shot(page, "3-menu");
    check((await difference(page, daily, menu, { x: 0, y: 0, w: W * DPR, h: H * DPR })) > 3, "the menu shows once the reward closes");

    // The showroom, then the level list.
    await tapButton(page, "Canvas/PlayButton");
    await waitScene(page, "VehicleSelectionScene");
    await sleep(1500);
    const showroom = await shot(page, "4-showroom");
    const sp = await pixels(page, showroom);
    check(sp.colours > 30, "the showroom draws its vehicles", `${sp.colours} colours`);
    await tapButton(page, "Canvas/NextButton");
    await waitScene(page, "LevelSelectionScene");
    await sleep(500);
    await shot(page, "5-levels");
    await tapButton(page, "Canvas/ScrollView/Content/Level1");
    await waitScene(page, "GamePlay", 60000);

    // Level 1: the order, then the joystick walks the cook.
    await page.waitFor(`Module.kcPrint("where Canvas/AlertPanel/OkButton").where?.active === true`, { timeout: 30000, what: "the order panel" });
    await sleep(300);
    await shot(page, "6-order");
    await tapButton(page, "Canvas/AlertPanel/OkButton");
    await sleep(1000);
    const before = await print(page, "where Cook");
    const still = await shot(page, "7-level");
    const stick = await centre(page, "Canvas/Controls/PlayerControls/Joystick");
    check(stick.active, "the joystick shows on foot");
    await page.touch("touchStart", stick.x, stick.y, 7);
    for (let i = 1; i <= 8; i++) {
      await page.touch("touchMove", stick.x, stick.y - i * 6, 7);
      await sleep(30);
    }
    await sleep(2500);
    const walking = await shot(page, "8-walking");
    await page.touch("touchEnd", stick.x, stick.y - 48, 7);
    const after = await print(page, "where Cook");
    const [x0, , z0] = before.where.position, [x1, , z1] = after.where.position;
    const walked = Math.hypot(x1 - x0, z1 - z0);
    check(walked > 0.5, "the joystick walks the cook", `${walked.toFixed(2)} m, from ${before.where.position.map((v) => v.toFixed(2))} to ${after.where.position.map((v) => v.toFixed(2))}`);
    const moved = await difference(page, still, walking, { x: 0, y: Math.round(H * DPR * 0.25), w: W * DPR, h: Math.round(H * DPR * 0.5) });
    check(moved > 4, "the view follows the walk", `mean change ${moved.toFixed(1)} per channel`);

    // The back gesture pauses the level and Escape resumes it, as Android's back key and Escape do.
    const paused = () => page.eval(`Module.kcPrint("active UIManager.pausePanel").active`);
    await page.eval("history.back()");
    await page.waitFor(`Module.kcPrint("active UIManager.pausePanel").active === true`, { timeout: 5000, what: "the pause panel after the back gesture" });
    check(true, "the back gesture pauses the level");
    await page.key("Escape", "Escape", 27);
    await sleep(500);
    check(!(await paused()), "Escape resumes it");

    // A hidden tab stops the frames and pauses the level, as the background does; coming back
    // runs the frames again.
    const frame = () => page.eval(`Module.kcPrint("time").frame`);
    const setHidden = (hidden) => page.eval(`(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => ${hidden} });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "${hidden ? "hidden" : "visible"}" });
      document.dispatchEvent(new Event("visibilitychange"));
    })()`);
    const copiesBeforeHide = await page.eval("Module.kcSaves.copies");
    await setHidden(true);
    await sleep(300);
    const h0 = await frame();
    await sleep(1000);
    const h1 = await frame();
    check(h0 === h1, "a hidden tab runs no frames", `frame ${h0} then ${h1}`);
    check(await paused(), "a hidden tab pauses the level");
    await page.waitFor(`Module.kcSaves.copies > ${copiesBeforeHide}`, { timeout: 5000, what: "the saves copied on hiding" });
    check(true, "hiding the page copies the saves");
    await setHidden(false);
    await sleep(1000);
    check((await frame()) > h1, "coming back runs the frames again");
    await page.key("Escape", "Escape", 27);
    await sleep(300);

    // A lost WebGL context: the game waits, then makes everything again and draws as before.
    await page.eval(`window.kcLose = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context"); kcLose.loseContext(); true`);
    await page.waitFor(`Module.kcLog.some((l) => l.includes("WebGL context was lost"))`, { timeout: 5000, what: "the context loss to be noticed" });
    await sleep(300);
    const l0 = await frame();
    await sleep(700);
    const l1 = await frame();
    check(l0 === l1, "without a context no frame runs", `frame ${l0} then ${l1}`);
    await page.eval("kcLose.restoreContext(); true");
    await page.waitFor(`Module.kcPrint("time").frame > ${l1}`, { timeout: 5000, what: "frames once the context is back" });
    await sleep(1500);
    const rebuilt = await shot(page, "9-after-context-loss");
    const rp = await pixels(page, rebuilt);
    check(rp.colours > 30, "after a lost context the level is drawn again", `${rp.colours} colours`);
    const glErrors = await page.eval(`Module.kcLog.filter((l) => l.startsWith("[error]"))`);
    check(glErrors.length === 0, "no errors logged through it all", JSON.stringify(glErrors.slice(0, 3)));

    // A copy of the saves that fails is logged and tried again until it succeeds.
    await page.eval(`(() => {
      window.kcRealGetDB = Module.IDBFS.getDB;
      Module.IDBFS.getDB = (name, cb) => cb(new Error("the disk is full"));
      window.kcCopies = Module.kcSaves.copies;
      Module.kcSaves.sync("test");
    })()`);
    await page.waitFor(`Module.kcLog.some((l) => l.includes("did not keep the saves (the disk is full); trying again in 1 s"))`, { timeout: 5000, what: "the failed copy to be logged" });
    check(await page.eval("Module.kcSaves.failures === 1 && Module.kcSaves.copies === kcCopies"), "a failed copy is logged and not counted as kept");
    await page.eval("Module.IDBFS.getDB = kcRealGetDB; true");
    await page.waitFor("Module.kcSaves.copies > kcCopies && Module.kcSaves.failures === 0", { timeout: 5000, what: "the retry" });
    check(await page.eval(`Module.kcLog.some((l) => l.includes("kept by the browser again after 1 failed tries"))`), "the retry succeeds and says so");

    // A reload keeps the coins (the store's file in IndexedDB).
    const coins = (await print(page, "prefs")).prefs.food_coins_earned?.int;
    await page.waitFor("Module.kcSaves.copies > 0 && !Module.kcSaves.busy", { what: "the saves to be copied" });
    await page.reload();
    await page.waitFor("document.body.classList.contains('playing') || (window.kcPage && window.kcPage.failed)", { timeout: 90000, what: "the game to start again" });
    const again = (await print(page, "prefs")).prefs;
    check(again.food_coins_earned?.int === coins && coins === 50, "a reload keeps the coins", `${again.food_coins_earned?.int} of ${coins}`);
    check(again.isConsentBox?.int === 1, "a reload keeps the consent");
    page.close();

    // Held upright, a phone is asked to turn.
    const upright = await browser.newPage();
    await upright.emulatePhone({ width: H, height: W, dpr: DPR });
    await upright.navigate(server.url);
    await upright.waitFor("document.body.classList.contains('playing')", { timeout: 90000, what: "the game to start upright" });
    check(await upright.eval("getComputedStyle(document.getElementById('turn')).display === 'flex'"), "an upright phone gets the turn-your-phone hint");
    upright.close();

    // Without WebGL 2, and with a module that cannot load, the page says so.
    const noGl = await browser.newPage();
    await noGl.send("Page.enable");
    await noGl.send("Page.addScriptToEvaluateOnNewDocument", { source: `(() => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === "webgl2" ? null : real.call(this, kind, ...rest); };
    })()` });
    await noGl.navigate(server.url);
    const noGlText = await noGl.waitFor("document.getElementById('problem').style.display === 'flex' && document.getElementById('problem').innerText",
                                        { timeout: 20000, what: "the no-WebGL 2 message" });
    check(/needs WebGL 2/.test(noGlText), "a browser without WebGL 2 is told so", JSON.stringify(noGlText.slice(0, 80)));
    noGl.close();
    const broken = await browser.newPage();
    await broken.send("Network.enable");
    await broken.send("Network.setBlockedURLs", { urls: ["*index.wasm"] });
    await broken.navigate(server.url);
    const brokenText = await broken.waitFor("document.getElementById('problem').style.display === 'flex' && document.getElementById('problem').innerText",
                                            { timeout: 30000, what: "the failure message" });
    check(/cannot start|stopped because of an error|could not/.test(brokenText), "a module that cannot load is reported", JSON.stringify(brokenText.slice(0, 120)));
    broken.close();
  } finally {
    await browser.close();
    server.proc.kill();
  }
  console.log(failures ? `web smoke: ${failures} check(s) failed` : "web smoke: every check passed");
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error("web smoke: " + (e.stack || e));
  process.exit(1);
});
