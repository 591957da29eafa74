// A home cockpit on one machine: host A, the simulator, runs the panel with
// the link module listed beside the seventeen gauges, and host B, the live
// panel a tablet shows, is fed by the module's lines and sends back what its
// gauges send. What the two-host test, its bench and its picture share.
import { cp, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import dgram from "node:dgram";
import { startServer, startBrowser, openPanel, pairedPanel, buildDir, sourceDir, hostPath, target } from "./live_server.js";

export const kLinkModule = "Kesk_Ravik_link_100";
// The line that lists the module on the simulator's panel: drawn as
// nothing, at one pixel.
export const kLinkGauge = `${kLinkModule}!link, 0, 0, 1`;

// The tokens the module's line carries, each with its field.
export const kLinkFields = {
  3: "hour", 4: "minute", 5: "second", 10: "panel-light", 61: "airspeed-kt", 74: "altitude-ft",
  83: "heading-deg", 303: "right-tank-gal", 304: "left-tank-gal", 390: "rpm", 392: "throttle",
  393: "mixture", 399: "magneto-m2", 400: "magneto-m1", 401: "start-position", 418: "oil-pressure",
  425: "fuel-pressure",
};

// A tablet held on its side.
export const kTabletOptions = {
  viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
};

const kDist = join(sourceDir, "build", "dist");
const kModuleSuffix = target === "win32" ? ".gau" : ".so";

// A free UDP port on the loopback, let go again for a server to take.
export async function freeUdpPort() {
  const probe = dgram.createSocket("udp4");
  await new Promise((r) => probe.bind(0, "127.0.0.1", r));
  const { port } = probe.address();
  await new Promise((r) => probe.close(r));
  return port;
}

// The simulator's tree in a new temporary folder: the installable panel
// with the module's line added to the main window, its modules (the
// build's, each with its bitmaps natively) and the module's .cfg beside it.
export async function simulatorTree({ sendPort, listenPort }) {
  const root = await mkdtemp(join(tmpdir(), "home-cockpit-"));
  await cp(join(kDist, "panel"), join(root, "panel"), { recursive: true });
  const panelFile = join(root, "panel", "panel.cfg");
  const text = await readFile(panelFile, "latin1");
  const lines = text.split(/\r?\n/);
  let section = "", last = -1, number = -1;
  lines.forEach((line, i) => {
    const header = line.match(/^\[(.*)\]/);
    if (header) section = header[1];
    const gauge = line.match(/^gauge(\d+)=/);
    if (section === "Window00" && gauge) [last, number] = [i, Number(gauge[1])];
  });
  if (last < 0) throw new Error(`${panelFile}: no gauge line in [Window00]`);
  lines.splice(last + 1, 0, `gauge${String(number + 1).padStart(2, "0")}=${kLinkGauge}`);
  await writeFile(panelFile, lines.join(text.includes("\r\n") ? "\r\n" : "\n"), "latin1");

  const modules = join(root, "modules");
  const names = new Set([kLinkModule]);
  for (const line of lines) {
    const gauge = line.match(/^gauge\d+=([^!]+)!/);
    if (gauge) names.add(gauge[1]);
  }
  const built = new Set(await readdir(join(buildDir, "modules")));
  for (const name of names) {
    if (!built.has(name + kModuleSuffix)) throw new Error(`${join(buildDir, "modules", name + kModuleSuffix)}: not built`);
    await cp(join(buildDir, "modules", name + kModuleSuffix), join(modules, name + kModuleSuffix));
    if (target !== "win32")
      await cp(join(buildDir, "modules", name + ".bitmaps"), join(modules, name + ".bitmaps"), { recursive: true });
  }
  await writeFile(join(modules, kLinkModule + ".cfg"),
    `# Where the link module talks: the live panel's --feed, and its --send.\n` +
    `send udp:127.0.0.1:${sendPort}\nlisten udp:127.0.0.1:${listenPort}\n`);
  return {
    root, panelFile, modules,
    remove: () => rm(root, { recursive: true, force: true }),
  };
}

// Both hosts started on free ports, and a browser as a tablet (or as
// `options` say): `a` and `b` the servers, `tree` the simulator's folder,
// `ports` the link's. close() ends them all.
export async function startHomeCockpit(options = kTabletOptions) {
  const feedPort = await freeUdpPort();
  const linkPort = await freeUdpPort();
  const tree = await simulatorTree({ sendPort: feedPort, listenPort: linkPort });
  const started = [];
  const cockpit = {
    tree, ports: { feed: feedPort, link: linkPort },
    async close() {
      await cockpit.browser?.close();
      for (const server of started) await server.stop();
      await tree.remove();
    },
  };
  try {
    // B first, so that its feed is listening when A's first line goes. B
    // listens as on a tablet's network (--listen, here on the loopback) and
    // so pairs the tablet by its token, which tabletPage() opens first.
    cockpit.b = await startServer([
      "--listen", "127.0.0.1",
      "--feed", `udp:127.0.0.1:${feedPort}`,
      "--map", hostPath(join(sourceDir, "panel", "feeds", "link.cfg")),
      "--send", `udp:127.0.0.1:${linkPort}`,
    ], { pairing: true });
    started.push(cockpit.b);
    cockpit.a = await startServer([
      "--panel", hostPath(tree.panelFile), "--modules", hostPath(tree.modules), "--sounds", hostPath(join(kDist, "SOUND")),
    ]);
    started.push(cockpit.a);
    cockpit.browser = await startBrowser(options);
  } catch (error) {
    await cockpit.close();
    throw error;
  }
  return cockpit;
}

// B's page as the tablet reaches it (paired first when B asks for it).
export function tabletPage(cockpit) {
  return pairedPanel(cockpit.browser.context, cockpit.b);
}

// A's page, in the same browser: the simulator's panel, whose event log and
// held values the tests and the bench use.
export function simulatorPage(cockpit) {
  return openPanel(cockpit.browser.context, cockpit.a);
}
