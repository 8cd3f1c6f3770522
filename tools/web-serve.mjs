#!/usr/bin/env node
// Serves the browser build on this machine only: node tools/web-serve.mjs [DIR] [--port N]
// (default build-web/web, port 8080). Sends the cross-origin isolation headers (COOP/COEP) a
// page needs for threads and exact timers, the wasm type browsers compile while downloading,
// and no caching, so a rebuild is what the next reload plays.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";

const args = process.argv.slice(2);
let root = "build-web/web";
let port = 8080;
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--port") {
    port = Number(args[++i]);
    if (!Number.isInteger(port) || port < 0 || port > 65535) {
      console.error(`web-serve: --port wants a port number, not "${args[i]}"`);
      process.exit(2);
    }
  } else {
    root = args[i];
  }
}
root = resolve(root);
try {
  statSync(join(root, "index.html"));
} catch {
  console.error(`web-serve: ${root}/index.html is missing; build first (./dev web)`);
  process.exit(1);
}

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
};

const server = createServer((req, res) => {
  const headers = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
    "Cache-Control": "no-store",
    "X-Content-Type-Options": "nosniff",
  };
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
  } catch {
    res.writeHead(400, headers).end("bad request");
    return;
  }
  if (path.endsWith("/")) path += "index.html";
  const file = normalize(join(root, path));
  // Nothing outside the served folder, whatever the path says.
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403, headers).end("forbidden");
    return;
  }
  let size;
  try {
    const st = statSync(file);
    if (!st.isFile()) throw new Error("not a file");
    size = st.size;
  } catch {
    res.writeHead(404, headers).end("not found");
    return;
  }
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, headers).end();
    return;
  }
  headers["Content-Type"] = types[extname(file)] || "application/octet-stream";
  headers["Content-Length"] = size;
  res.writeHead(200, headers);
  if (req.method === "HEAD") return res.end();
  createReadStream(file).pipe(res);
});

server.on("error", (e) => {
  console.error(`web-serve: cannot serve on 127.0.0.1:${port}: ${e.message}`);
  process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
  const { port: actual } = server.address();
  // The first line says where: a test that asked for port 0 reads it from here.
  console.log(`web-serve: http://127.0.0.1:${actual}/ (from ${root}; Ctrl-C stops)`);
});
