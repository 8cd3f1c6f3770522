// The game's own headless scripts run by the browser build under node and by the desktop build,
// which must print the same lines, end with the same code and report the same errors.
//
//   node tests/web/scripts.mjs --desktop build-ci/kitchen-courier --web build-web/kitchen-courier.js
// Events are compared in order too: the analytics check's answer is seen on the engine's clock,
// so both builds hear it at the same frame.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const args = process.argv.slice(2);
const opt = (name) => {
  const i = args.indexOf(name);
  if (i < 0 || !args[i + 1]) {
    console.error(`usage: node tests/web/scripts.mjs --desktop EXE --web KITCHEN-COURIER.js (missing ${name})`);
    process.exit(2);
  }
  return resolve(args[i + 1]);
};
const desktop = opt("--desktop");
const web = opt("--web");

const work = mkdtempSync(join(tmpdir(), "kc-web-scripts-"));
const file = (name, text) => {
  const p = join(work, name);
  writeFileSync(p, text);
  return p;
};

// What is played: the scenario scripts the desktop tests keep, and a few of the driver's error
// paths and of the preference store's guarantees.
const cases = [
  { name: "whole game from a fresh install", script: "tests/screens/scripts/wholegame.script" },
  { name: "levels 1, 3 and 6", script: "tests/play/scripts/levels.script", flags: ["--scene", "GamePlay"] },
  { name: "a revive and a restart", script: "tests/play/scripts/revive.script", flags: ["--scene", "GamePlay"] },
  {
    name: "numbers and preferences",
    script: file("prefs.script", [
      "set-pref food_coins_earned int 150",
      "set-pref food_music_volume float 0.1",
      "set-pref big float 3.4028234e38",
      "set-pref tiny float 1.17549435e-38",
      "set-pref \"Small Oven\" string \"1 2\"",
      "wait 0.25",
      "frames 75",
      "print time",
      "print prefs",
      "quit",
    ].join("\n") + "\n"),
  },
  { name: "a bad number stops the run", script: file("badnumber.script", "set-pref a float 1e999\nprint prefs\n") },
  { name: "a NaN is refused", script: file("nan.script", "set-pref a float nan\nprint prefs\n") },
  { name: "an unknown command stops the run", script: file("unknown.script", "frames 2\nbake cake\nprint time\n") },
  {
    name: "a damaged store is set aside and a fresh one started",
    script: file("damaged.script", "print prefs\nset-pref food_coins_earned int 7\nprint prefs\n"),
    damage: true,
  },
];

function run(exe, c, dataDir) {
  const cmd = exe.endsWith(".js") ? process.execPath : exe;
  const pre = exe.endsWith(".js") ? ["--no-experimental-fetch", exe] : [];
  const r = spawnSync(cmd, [...pre, "--headless", "--data-dir", dataDir, ...(c.flags || []), "--script", resolve(c.script)],
                      { encoding: "utf8", timeout: 300000 });
  const lines = r.stdout.split("\n").filter(Boolean);
  // The run's own messages, without the place of the data folder, which differs.
  const errors = r.stderr.split("\n").filter((l) => l.startsWith("[error]") || l.startsWith("[warning]"))
                  .map((l) => l.split(dataDir).join("DATA").replace(/damaged-[0-9-]+/g, "damaged-TIME"));
  const aside = readdirSync(dataDir).filter((n) => n.includes(".damaged-") && !/-(wal|shm|journal)$/.test(n));
  return { code: r.status, signal: r.signal, lines, errors, aside: aside.length };
}

let failed = 0;
for (const c of cases) {
  const results = [];
  for (const exe of [desktop, web]) {
    const dataDir = join(work, "data-" + results.length + "-" + c.name.replace(/\W+/g, "-"));
    mkdirSync(dataDir, { recursive: true });
    if (c.damage) writeFileSync(join(dataDir, "prefs.sqlite"), "this is not a database\n".repeat(200));
    results.push(run(exe, c, dataDir));
  }
  const [d, w] = results;
  const problems = [];
  if (d.code !== w.code) problems.push(`exit code ${w.code}${w.signal ? " (" + w.signal + ")" : ""} in the browser build, ${d.code} on the desktop`);
  const n = Math.max(d.lines.length, w.lines.length);
  for (let i = 0; i < n && problems.length < 6; i++)
    if (d.lines[i] !== w.lines[i]) problems.push(`line ${i + 1}:\n      desktop: ${d.lines[i]}\n      browser: ${w.lines[i]}`);
  if (JSON.stringify(d.errors) !== JSON.stringify(w.errors))
    problems.push(`messages differ:\n      desktop: ${JSON.stringify(d.errors)}\n      browser: ${JSON.stringify(w.errors)}`);
  if (d.aside !== w.aside) problems.push(`damaged copies kept: ${w.aside} in the browser build, ${d.aside} on the desktop`);
  if (c.damage && w.aside !== 1) problems.push(`the damaged store was not kept aside (${w.aside} copies)`);
  if (d.lines.length === 0 && d.code === 0) problems.push("the desktop run printed nothing: nothing was compared");
  if (problems.length) {
    failed++;
    console.log(`FAIL ${c.name}\n  ${problems.join("\n  ")}`);
  } else {
    console.log(`ok   ${c.name} (${d.lines.length} lines, exit ${d.code}, ${d.errors.length} messages)`);
  }
}
rmSync(work, { recursive: true, force: true });
console.log(failed ? `web scripts: ${failed} of ${cases.length} differ` : `web scripts: all ${cases.length} print the same lines`);
process.exit(failed ? 1 : 0);
