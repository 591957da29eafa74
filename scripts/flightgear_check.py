#!/usr/bin/env python3
"""The Python half of scripts/flightgear.sh: FlightGear flying the panel.

  flightgear_check.py wait --pid PID [--limit SECONDS]
      waits for FlightGear's first line on the feed's port, then for one that
      shows the aircraft flying, saying what it waits for; then sets the
      scene: the engine running, the wings held level. Exit 3 when
      FlightGear ends first, 2 when the limit passes.
  flightgear_check.py fly --target native|win32 [--minutes N]
      the panel fed by FlightGear for N minutes, its picture beside
      FlightGear's values in build/flightgear/panel.png every five seconds.
  flightgear_check.py check --target native|win32
      two minutes of flight: every five seconds each gauge must show the
      value of the line FlightGear sent, through the conversion the gauge
      and the map make (worked out here on their definitions), and the line
      must carry FlightGear's own property, read from its HTTP server at that
      moment; clicks on the throttle, the mixture and the magneto switch must
      change FlightGear's property by one step, and the crank must turn its
      starter. Exit 1 naming each value that differs.

Ports on 127.0.0.1: FLIGHTGEAR_FEED_PORT (5501), FlightGear's lines to the
panel; the next one, the panel's lines to FlightGear; FLIGHTGEAR_HTTP_PORT
(5480), FlightGear's property server.
"""
import argparse
import json
import os
import socket
import subprocess
import sys
import threading
import time
import urllib.request
import xml.etree.ElementTree as ElementTree
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "build" / "flightgear"
FEED_PORT = int(os.environ.get("FLIGHTGEAR_FEED_PORT", "5501"))
SEND_PORT = FEED_PORT + 1
HTTP_PORT = int(os.environ.get("FLIGHTGEAR_HTTP_PORT", "5480"))
PROTOCOL_OUT = ROOT / "panel" / "feeds" / "flightgear" / "kesk_ravik_out.xml"

UPDATES_PER_SECOND = 18
SAMPLE_UPDATES = 90  # five seconds
SAMPLES = 24  # two minutes

# What each gauge shows of a field, by the gauge's own definition (the
# gauges' table in README.md) and the map's conversion
# (panel/feeds/flightgear.cfg): module, element, what the element reports,
# the field, the value the element must show.
PSI_IN_KG_PER_CM2 = 6894.757293168 / 98066.5
GAUGES = [
    ("Kesk_Ravik_spd_100", 4, "value", "airspeed-kt", lambda kt: min(max(kt * 1.852, 0.0), 255.0)),
    ("Kesk_Ravik_alt_100", 4, "value", "altitude-ft", lambda ft: min(max(ft * 0.3048, 0.0), 8000.0)),
    ("Zo_Compass", 1, "value", "heading-deg", lambda deg: deg),
    ("Kesk_Ravik_rpm_100", 3, "value", "rpm", lambda rpm: min(rpm * 1600.0 / 2700.0, 1600.0)),
    ("Kesk_Ravik_oilpress_100", 1, "value", "oil-pressure-psi",
     lambda psi: psi * PSI_IN_KG_PER_CM2 * 2048 * 0.0004882428),
    ("Kesk_Ravik_fuelpre_100", 1, "value", "engine-running", lambda running: running * 0.3 * 20480 * 0.0004882428),
    ("Kesk_Ravik_fuelanl_100", 3, "value", "left-tank-gal", lambda gal: gal * 3.785412),
    ("Kesk_Ravik_fuelanr_100", 3, "value", "right-tank-gal", lambda gal: gal * 3.785412),
    ("Kesk_Ravik_thr_100", 1, "value-y", "throttle", lambda v: v),
    ("Kesk_Ravik_Mix_100", 1, "value-y", "mixture", lambda v: v),
    ("Kesk_Ravik_magsw_100", 1, "picture", "magnetos", lambda m: m),
    ("Kesk_Ravik_clk_100", 1, "value", "second", lambda s: s),
    ("Kesk_Ravik_clk_100", 2, "value", "minute", lambda m: m),
]

# How far a field of the last line may be from FlightGear's property read a
# moment later: the aircraft flies on meanwhile (a line every frame, some
# tenths of a second apart under software rendering). Round: heading 360,
# minute and second 60.
PROPERTY_TOLERANCE = {
    "airspeed-kt": (4.0, None), "altitude-ft": (60.0, None), "heading-deg": (6.0, 360.0), "rpm": (60.0, None),
    "oil-pressure-psi": (3.0, None), "left-tank-gal": (0.05, None), "right-tank-gal": (0.05, None),
    "throttle": (0.002, None), "mixture": (0.002, None), "magnetos": (0, None), "engine-running": (0, None),
    "left-selected": (0, None), "right-selected": (0, None), "hour": (0, 24.0), "minute": (1, 60.0),
    "second": (3, 60.0),
}

STARTER = "/controls/switches/starter"
# FlightGear's own clock: its seconds run as slowly as it runs here.
FLIGHT_SECONDS = "/sim/time/elapsed-sec"
# A request to FlightGear's property server is answered within a few of its
# frames; the bound only ends one that never would (software rendering on a
# busy machine draws a frame a second or slower).
PROPERTY_TIMEOUT_S = 60

# Clicks and what they must do to FlightGear's property: three seconds after
# the sample numbered, the scenario lines; the next sample's property must
# be the function of the value FlightGear sent in this sample's line, which
# it sent before the click however long its properties then take to read.
CLICKS = {
    4: ("throttle up", ["click Kesk_Ravik_thr_100 50 10"], "throttle", lambda v: min(v + 0.05, 1.0)),
    7: ("throttle down", ["click Kesk_Ravik_thr_100 50 80"], "throttle", lambda v: max(v - 0.05, 0.0)),
    10: ("mixture down", ["click Kesk_Ravik_Mix_100 50 80"], "mixture", lambda v: max(v - 0.05, 0.0)),
    13: ("magnetos down", ["click Kesk_Ravik_magsw_100 80 150"], "magnetos", lambda v: max(v - 1, 0)),
    16: ("magnetos up", ["click Kesk_Ravik_magsw_100 220 150"], "magnetos", lambda v: min(v + 1, 3)),
}
# The crank held: its starting steps begin after 64 updates; a sample is
# taken while it turns.
CRANK_AFTER = 19


def say(text):
    print(f"flightgear: {text}", flush=True)


def protocol_nodes():
    """Each field of FlightGear's lines and the property it carries, from our protocol file."""
    nodes = {}
    for chunk in ElementTree.parse(PROTOCOL_OUT).getroot().iter("chunk"):
        field = chunk.findtext("format").split("=")[0]
        nodes[field] = chunk.findtext("node")
    return nodes


def read_property(path):
    with urllib.request.urlopen(f"http://127.0.0.1:{HTTP_PORT}/json{path}", timeout=PROPERTY_TIMEOUT_S) as answer:
        value = json.load(answer).get("value")
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    return float(value) if value not in (None, "") else float("nan")


def read_properties(paths):
    """FlightGear answers its property server a few requests a frame: asked all at once, within a second."""
    with ThreadPoolExecutor(len(paths)) as pool:
        return dict(zip(paths, pool.map(read_property, paths)))


def write_property(path, value):
    request = urllib.request.Request(f"http://127.0.0.1:{HTTP_PORT}/json{path}",
                                     data=json.dumps({"value": value}).encode(), method="POST")
    with urllib.request.urlopen(request, timeout=PROPERTY_TIMEOUT_S):
        pass


def set_the_scene():
    """The flight the check watches: the engine running and the wings held level.

    The c172p starts its engine in the air itself, but not every time under
    software rendering; JSBSim's set-running starts it as that start does.
    The wing leveler of its autopilot keeps it from spiralling down, so the
    two minutes are flown straight over the same ground."""
    if read_property("/engines/engine[0]/running") != 1.0:
        say("FlightGear's engine does not run: started through its flight model (propulsion/set-running)")
        write_property("/fdm/jsbsim/propulsion/set-running", -1)
    write_property("/autopilot/KAP140/settings/target-turn-rate", 0)
    write_property("/autopilot/KAP140/locks/roll-axis", True)


def fields_of(line):
    fields = {}
    for part in line.split():
        name, _, value = part.partition("=")
        try:
            fields[name] = float(value)
        except ValueError:
            pass
    return fields


def wait_flight_seconds(pid, seconds, deadline):
    """Waits until FlightGear's own clock has run `seconds` on: 0; 3 when FlightGear ended, 2 past the deadline."""
    begun = None
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except OSError:
            return 3
        try:
            now = read_property(FLIGHT_SECONDS)
        except (OSError, ValueError):
            now = float("nan")
        if now == now:
            if begun is None:
                begun = now
            elif now - begun >= seconds:
                return 0
        time.sleep(0.2)
    return 2


def wait(pid, limit):
    """Waits for FlightGear's first line, then for the aircraft flying with its engine running."""
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        receiver.bind(("127.0.0.1", FEED_PORT))
    except OSError as error:
        say(f"udp:127.0.0.1:{FEED_PORT} cannot be listened at ({error}); set FLIGHTGEAR_FEED_PORT")
        return 2
    receiver.settimeout(1.0)
    start = time.monotonic()
    first = None
    told = 0.0
    say(f"waiting for FlightGear's first line on udp:127.0.0.1:{FEED_PORT} (it takes about a minute to start "
        f"here; at most {limit} s; its log: {OUT / 'fgfs.log'})")
    while True:
        elapsed = time.monotonic() - start
        if elapsed > limit:
            say(f"no {'line' if first is None else 'line of the aircraft flying'} from FlightGear in {limit} s; "
                f"its log: {OUT / 'fgfs.log'}")
            return 2
        try:
            os.kill(pid, 0)
        except OSError:
            say(f"FlightGear ended before {'its first line' if first is None else 'the aircraft flew'}; its log: "
                f"{OUT / 'fgfs.log'}")
            return 3
        if elapsed - told >= 15:
            told = elapsed
            waited_for = "its first line" if first is None else "the aircraft flying"
            say(f"still waiting for {waited_for}: {elapsed:.0f} s")
        try:
            line = receiver.recv(65536).decode("ascii", "replace").strip()
        except socket.timeout:
            continue
        fields = fields_of(line)
        if first is None:
            first = elapsed
            say(f"FlightGear's first line after {first:.0f} s; waiting for the aircraft flying (its first lines "
                f"come before its flight model starts)")
        if fields.get("airspeed-kt", 0) > 30 and fields.get("altitude-ft", 0) > 1000:
            say(f"FlightGear flies after {elapsed:.0f} s: {fields.get('airspeed-kt'):.0f} kt at "
                f"{fields.get('altitude-ft'):.0f} ft, heading {fields.get('heading-deg'):.0f}, "
                f"{fields.get('rpm'):.0f} rpm")
            (OUT / "start_seconds.txt").write_text(f"first line {first:.1f}\nflying {elapsed:.1f}\n")
            receiver.close()
            # The c172p's own start in the air runs for five seconds more
            # of its time, counted on its own clock.
            waited = wait_flight_seconds(pid, 8, start + limit)
            if waited == 3:
                say(f"FlightGear ended before its start in the air was over; its log: {OUT / 'fgfs.log'}")
            elif waited == 2:
                say(f"FlightGear's clock ({FLIGHT_SECONDS}) did not run 8 s on within {limit} s of its start; "
                    f"its log: {OUT / 'fgfs.log'}")
            if waited != 0:
                return waited
            set_the_scene()
            return 0


def gauge_host(target, scenario):
    """The command line of the target's host, and its environment: the compass finds its sound library, as in
    the simulator (else every update would look for it again)."""
    environment = dict(os.environ)
    if target == "native":
        environment["LD_LIBRARY_PATH"] = str(ROOT / "build/native/stand_ins/full")
        return [str(ROOT / "build/native/bin/gauge-host"), "--modules", str(ROOT / "build/native/modules"),
                str(scenario)], environment
    environment["WINEPATH"] = f"Z:{ROOT}/build/win32/stand_ins/full"
    return [str(ROOT / "cmake/wine-run"), str(ROOT / "build/win32/bin/gauge-host.exe"), "--modules",
            f"Z:{ROOT}/build/dist/Gauges", f"Z:{scenario}"], environment


def scenario_head():
    # The panel as it is installed, with the pictures the build draws for its windows.
    return ["# Written by scripts/flightgear_check.py: the panel fed by FlightGear.",
            "panel ../dist/panel/panel.cfg",
            f"feed udp:{FEED_PORT} map ../../panel/feeds/flightgear.cfg send udp:{SEND_PORT}",
            "start",
            f"update {UPDATES_PER_SECOND}"]


def sample_lines():
    modules = []
    for module, *_ in GAUGES:
        if module not in modules:
            modules.append(module)
    return ["print feed"] + [f"print {module}" for module in modules] + ["print traps"]


def check_scenario(target):
    lines = scenario_head()
    for number in range(SAMPLES + 1):
        lines += sample_lines()
        if number == SAMPLES:
            break
        if number in CLICKS:
            # Three seconds after the sample, when FlightGear's properties
            # have been read; two before the next.
            lines += ["update 54"] + CLICKS[number][1] + ["update 36"]
        elif number == CRANK_AFTER:
            # Held through its starting steps (updates 64 to 112 of a
            # press), with a sample among them.
            lines += ["press Kesk_Ravik_stupmag_100 200 200", "update 76"] + sample_lines() + \
                     ["update 40", "release"]
        else:
            lines.append(f"update {SAMPLE_UPDATES}")
    lines += [f"render panel_{target}.png --feed", "expect feed bad 0", "expect feed live", "expect no-traps",
              "stop"]
    return lines


class Sample:
    def __init__(self, properties):
        self.properties = properties  # FlightGear's, read when the sample was printed
        self.fields = {}
        self.state = ""
        self.elements = {}  # (module, index) -> {"value": v, "value-y": v, "picture": k}


def parse_element(words):
    """An element line of `print NAME`: its index and what it shows."""
    shown = {}
    for key in ("value", "picture"):
        if key in words:
            at = words.index(key)
            shown[key] = float(words[at + 1])
            if key == "value" and "offset" in words and words.index("offset") == at + 3:
                shown["value-y"] = float(words[at + 2])
    return int(words[0]), shown


def run_check(target):
    nodes = protocol_nodes()
    scenario = OUT / f"check_{target}.scn"
    scenario.write_text("\n".join(check_scenario(target)) + "\n")
    log = open(OUT / f"check_{target}.log", "w")
    say(f"{target}: the panel fed by FlightGear for two minutes ({scenario.relative_to(ROOT)}, its output in "
        f"{Path(log.name).relative_to(ROOT)})")
    command, environment = gauge_host(target, scenario)
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=OUT,
                               env=environment)
    # The crank turns the starter while it is held, some seconds: watched
    # from the sample before the press on, so that a slow reading of the
    # sample's properties cannot miss it.
    starter = StarterWatch()
    samples, sample, module = [], None, None
    for line in process.stdout:
        log.write(line)
        log.flush()
        words = line.split()
        if line.startswith("feed udp:"):
            # Read FlightGear at once: the line printed is the feed's last.
            read = read_properties(list(nodes.values()) + [STARTER])
            properties = {field: read[node] for field, node in nodes.items()}
            properties[STARTER] = read[STARTER]
            sample = Sample(properties)
            sample.state = line.split(": ", 1)[1].split(",")[0]
        elif sample is not None and line.startswith("  field "):
            sample.fields[words[1]] = float(words[2])
        elif sample is not None and words and words[0].endswith(":") and len(words) > 1 and words[1] == "gauge":
            module = words[0][:-1]
        elif sample is not None and module and line.startswith("  ") and words and words[0].isdigit():
            index, shown = parse_element(words)
            sample.elements[(module, index)] = shown
        elif sample is not None and line.startswith("traps:"):
            samples.append(sample)
            sample, module = None, None
            if len(samples) == CRANK_AFTER + 1:
                starter.start()
    status = process.wait()
    starter.stop()
    log.close()
    problems = []
    if status != 0:
        problems.append(f"gauge-host ended with status {status} (see {log.name})")
    problems += compare(samples)
    crank_sample = samples[CRANK_AFTER + 1] if len(samples) > CRANK_AFTER + 1 else None
    # The samples in the order printed: the crank's own comes after its start.
    regular = [s for i, s in enumerate(samples) if i != CRANK_AFTER + 1]
    problems += compare_clicks(regular)
    if crank_sample is None or not starter.turned:
        problems.append(f"the crank held did not turn FlightGear's starter ({STARTER} never 1 while it was held)")
    if len(samples) != SAMPLES + 2:
        problems.append(f"{len(samples)} samples read of {SAMPLES + 2}")
    for problem in problems:
        say(f"{target}: {problem}")
    verdict = "passed" if not problems else f"{len(problems)} differences"
    say(f"{target}: {len(samples)} samples of {len(GAUGES)} gauge values and {len(nodes)} FlightGear properties, "
        f"{len(CLICKS)} clicks and the crank: {verdict}; the picture: {(OUT / f'panel_{target}.png').relative_to(ROOT)}")
    return 0 if not problems else 1


class StarterWatch:
    """FlightGear's starter read over and over on a thread of its own: whether it turned."""

    def __init__(self):
        self.turned = False
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def start(self):
        self._thread.start()

    def stop(self):
        self._stopping.set()
        if self._thread.is_alive():
            self._thread.join()

    def _watch(self):
        while not self._stopping.is_set() and not self.turned:
            try:
                self.turned = read_property(STARTER) == 1.0
            except (OSError, ValueError):
                pass
            self._stopping.wait(0.1)


def off_by(actual, expected, round_at):
    difference = abs(actual - expected)
    if round_at:
        difference = min(difference, round_at - difference)
    return difference


def compare(samples):
    problems = []
    largest = {}
    stale = 0
    for number, sample in enumerate(samples):
        when = f"sample {number} ({number * SAMPLE_UPDATES // UPDATES_PER_SECOND} s)"
        # FlightGear renders without a graphics card here, and on a loaded
        # machine it may send no line for more than the map's stale time. The
        # panel then keeps the last values, which its gauges must still show;
        # only FlightGear's properties have moved on. A feed that is mostly
        # stale, or never came, is a fault.
        if sample.state == "stale" and (stale + 1) * 3 <= len(samples):
            stale += 1
            say(f"{when}: FlightGear sent no line for its stale time (it stalled); "
                "the gauges are compared with the last line, its properties are not")
        elif sample.state != "live":
            problems.append(f"{when}: the feed is {sample.state}")
        for module, index, shown, field, expected_of in GAUGES:
            if field not in sample.fields:
                problems.append(f"{when}: no field {field} in the feed")
                continue
            expected = expected_of(sample.fields[field])
            actual = sample.elements.get((module, index), {}).get(shown)
            if actual is None or abs(actual - expected) > 1e-6 * max(1.0, abs(expected)):
                problems.append(f"{when}: {module} element {index} {shown} is {actual}, expected {expected} "
                                f"from {field}={sample.fields[field]}")
        for field, (tolerance, round_at) in PROPERTY_TOLERANCE.items():
            if field not in sample.fields or sample.state != "live":
                continue
            difference = off_by(sample.fields[field], sample.properties[field], round_at)
            largest[field] = max(largest.get(field, 0.0), difference)
            if not difference <= tolerance:
                problems.append(f"{when}: the feed's {field} is {sample.fields[field]}, FlightGear's property "
                                f"{sample.properties[field]} (more than {tolerance} apart)")
    if largest:
        say("largest difference between a line and FlightGear's property a moment later: " +
            ", ".join(f"{field} {value:.3g}" for field, value in largest.items() if value > 0) + " (others 0)")
    return problems


def compare_clicks(samples):
    problems = []
    for number, (name, _, field, after_of) in CLICKS.items():
        if number + 1 >= len(samples):
            problems.append(f"{name}: the run ended before its sample")
            continue
        if field not in samples[number].fields:
            problems.append(f"{name}: no field {field} in the line of sample {number}")
            continue
        before = samples[number].fields[field]
        after = samples[number + 1].properties[field]
        expected = after_of(before)
        if abs(after - expected) > 1e-4:
            problems.append(f"{name}: FlightGear's {field} went from {before} to {after}, expected {expected}")
        else:
            say(f"{name}: FlightGear's {field} {before:g} -> {after:g}")
    return problems


def fly(target, minutes):
    """The live panel fed by FlightGear, for `minutes` minutes: its page is the panel to fly in a browser."""
    port = int(os.environ.get("GAUGE_SERVE_PORT", "8018"))
    arguments = ["serve", "--port", str(port), "--feed", f"udp:{FEED_PORT}", "--send", f"udp:{SEND_PORT}"]
    environment = dict(os.environ)
    if target == "native":
        environment["LD_LIBRARY_PATH"] = str(ROOT / "build/native/stand_ins/full")
        command = [str(ROOT / "build/native/bin/gauge-host"), *arguments, "--panel", str(ROOT / "build/dist"),
                   "--modules", str(ROOT / "build/native/modules"), "--map", str(ROOT / "panel/feeds/flightgear.cfg")]
    else:
        environment["WINEPATH"] = f"Z:{ROOT}/build/win32/stand_ins/full"
        command = [str(ROOT / "cmake/wine-run"), str(ROOT / "build/win32/bin/gauge-host.exe"), *arguments,
                   "--panel", f"Z:{ROOT}/build/dist", "--map", f"Z:{ROOT}/panel/feeds/flightgear.cfg"]
    say(f"{target}: the live panel fed by FlightGear for {minutes} minute{'' if minutes == 1 else 's'}: open "
        f"http://127.0.0.1:{port}/ (Ctrl-C ends it); FlightGear's own property pages: http://127.0.0.1:{HTTP_PORT}/")
    server = subprocess.Popen(command, cwd=OUT, env=environment)
    try:
        return server.wait(timeout=minutes * 60)
    except subprocess.TimeoutExpired:
        server.terminate()
        server.wait(timeout=10)
        return 0
    except KeyboardInterrupt:
        server.terminate()
        server.wait(timeout=10)
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="what", required=True)
    waiting = sub.add_parser("wait")
    waiting.add_argument("--pid", type=int, required=True)
    waiting.add_argument("--limit", type=int, default=300)
    for name in ("fly", "check"):
        command = sub.add_parser(name)
        command.add_argument("--target", choices=("native", "win32"), required=True)
        if name == "fly":
            command.add_argument("--minutes", type=int, default=10)
    args = parser.parse_args()
    OUT.mkdir(parents=True, exist_ok=True)
    if args.what == "wait":
        return wait(args.pid, args.limit)
    if args.what == "fly":
        return fly(args.target, args.minutes)
    return run_check(args.target)


if __name__ == "__main__":
    sys.exit(main())
