#!/usr/bin/env python3
"""The real game under Xvfb, with no window manager and with openbox.

    display_xvfb.py BUILD_DIR picture       full screen and a resized window show the whole picture
    display_xvfb.py BUILD_DIR second_copy   a second copy started during the launcher tells the
                                            player so and ends with 0 after OK

The picture check takes a screenshot of the game's window (xwd) and compares it with the frames
the game drew (its /B recording): the whole picture, scaled and centred on black. Exits 77
(skipped) when a tool is missing."""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
WHAT = sys.argv[2] if len(sys.argv) > 2 else "picture"
SCREEN = (1024, 768)
TOOLS = ["Xvfb", "xdotool", "xwininfo", "xwd", "xprop", "openbox"]
DATA_FILES = ["kvdata01_trial.dat", "kvdata02.dat"] + [f"kvdata0{n}.{e}" for n in range(3, 7) for e in ("m", "mx")]

missing = [t for t in TOOLS if not shutil.which(t)]
if missing:
    print("skipped: missing " + ", ".join(missing))
    sys.exit(77)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.argv = [sys.argv[0], BUILD]
import headless  # noqa: E402  (the stand-in picture pack)


class Display:
    """An Xvfb of its own, optionally with openbox."""

    def __init__(self, window_manager, screen=SCREEN):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
                                        "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip(), SDL_VIDEODRIVER="x11",
                        SDL_AUDIODRIVER="dummy")
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self.wait_for(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), 10)

    def run(self, command, check=False):
        p = subprocess.run(command, env=self.env, capture_output=True, text=True, check=check)
        return p.stdout

    @staticmethod
    def wait_for(predicate, seconds):
        end = time.time() + seconds
        while time.time() < end:
            value = predicate()
            if value:
                return value
            time.sleep(0.2)
        return None

    def windows_named(self, pattern):
        """Viewable windows whose name matches (a regular expression), in stacking order."""
        found = []
        for line in self.run(["xwininfo", "-root", "-tree"]).splitlines():
            match = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
            if match and re.search(pattern, match.group(2)):
                if "IsViewable" in self.run(["xwininfo", "-id", match.group(1)]):
                    found.append(match.group(1))
        return found

    def geometry(self, window):
        info = {}
        for line in self.run(["xwininfo", "-id", window]).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]),
                int(info["Height"]))

    def close(self):
        for p in (self.wm, self.server):
            if p:
                p.terminate()
                p.wait()


class Game:
    """A copy of the program in a folder of its own (its log, screenshots and data beside it)."""

    def __init__(self, registry_values, program="kestovar"):
        self.folder = tempfile.mkdtemp(prefix="kestovar-xvfb-")
        self.program = program
        shutil.copy(os.path.join(BUILD, "kestovar"), os.path.join(self.folder, program))
        for name in DATA_FILES:
            if os.path.exists(os.path.join(BUILD, name)):
                os.symlink(os.path.join(BUILD, name), os.path.join(self.folder, name))
        if not os.path.exists(os.path.join(self.folder, DATA_FILES[0])):
            headless.write_stand_in_picture_pack(self.folder)
        self.registry = os.path.join(self.folder, "registry.sqlite3")
        for name, value in registry_values.items():
            subprocess.run([os.path.join(BUILD, "kestovar-reg"), "--registry", self.registry, "set", name, "REG_DWORD",
                            str(value)], check=True, capture_output=True)

    def start(self, display, argument=None, extra_env=None):
        env = dict(display.env, KESTOVAR_REGISTRY=self.registry, XDG_RUNTIME_DIR=self.folder, **(extra_env or {}))
        command = [os.path.join(self.folder, self.program)] + ([argument] if argument else [])
        return subprocess.Popen(command, cwd=self.folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def frames(self):
        folder = os.path.join(self.folder, "SS")
        return sorted(os.path.join(folder, n) for n in os.listdir(folder)) if os.path.isdir(folder) else []

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def read_xwd(path):
    """A ZPixmap XWD of 24/32-bit pixels: width, height and a get(x, y) -> (r, g, b)."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise RuntimeError(f"unexpected {bits_per_pixel} bits per pixel")
    pixels = data[header_size + 12 * ncolors:]
    order = "<" if byte_order == 0 else ">"

    def get(x, y):
        (v,) = struct.unpack_from(order + "I", pixels, y * bytes_per_line + 4 * x)
        return (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF
    return width, height, get


def read_bmp(path):
    """The game's 24-bit screenshots: get(x, y) -> (r, g, b)."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3

    def get(x, y):
        row = (height - 1 - y) if height > 0 else y
        i = offset + row * stride + 3 * x
        return data[i + 2], data[i + 1], data[i]
    return width, height, get


def expected_rect(width, height):
    """The largest whole factor that fits (the picture shrunk to fit a smaller window), centred."""
    whole = min(width // 640, height // 480)
    scale = whole if whole >= 1 else min(width / 640, height / 480)
    w, h = min(width, round(640 * scale)), min(height, round(480 * scale))
    return (width - w) // 2, (height - h) // 2, w, h


def difference(shot, frame, rect):
    """Mean difference (0-255) between the frame and the shot's picture area, on a grid."""
    _, _, get_shot = shot
    _, _, get_frame = frame
    x0, y0, w, h = rect
    total = count = 0
    for fy in range(4, 480, 16):
        for fx in range(4, 640, 16):
            sx, sy = x0 + int((fx + 0.5) * w / 640), y0 + int((fy + 0.5) * h / 480)
            a, b = get_shot(sx, sy), get_frame(fx, fy)
            total += sum(abs(p - q) for p, q in zip(a, b))
            count += 3
    return total / count


def border_is_black(shot, rect):
    width, height, get = shot
    x0, y0, w, h = rect
    points = []
    if x0 > 0:
        points += [(x0 // 2, y) for y in range(0, height, 37)] + [(x0 + w + (width - x0 - w) // 2, y) for y in range(0, height, 37)]
    if y0 > 0:
        points += [(x, y0 // 2) for x in range(0, width, 37)] + [(x, y0 + h + (height - y0 - h) // 2) for x in range(0, width, 37)]
    return all(get(x, y) == (0, 0, 0) for x, y in points)


def check_picture(window_manager, fullscreen):
    label = f"{'openbox' if window_manager else 'no window manager'}, {'full screen' if fullscreen else 'resized window'}"
    display = Display(window_manager)
    game = Game({"noOpeningDialog": 1, "bWindowed": 0 if fullscreen else 1})
    process = None
    try:
        process = game.start(display, "/B")
        # Making the renderer may make the X window anew: look again once the game draws.
        display.wait_for(lambda: game.frames(), 30)
        windows = display.wait_for(lambda: display.windows_named("^KESTOVAR"), 20)
        if not windows:
            return f"{label}: no game window"
        window = windows[-1]
        if not fullscreen:
            display.run(["xdotool", "windowsize", window, "900", "620"], check=True)
        # Let the window settle and the game draw a few frames at the new size.
        time.sleep(3)
        x, y, width, height = display.geometry(window)
        if fullscreen and (width, height) != SCREEN:
            return f"{label}: the window is {width}x{height} at {x},{y}, not the whole screen"
        if not fullscreen and (width, height) != (900, 620):
            return f"{label}: the window is {width}x{height} after resizing to 900x620"
        shot_file = os.path.join(game.folder, "window.xwd")
        display.run(["xwd", "-silent", "-id", window, "-out", shot_file], check=True)
        shot = read_xwd(shot_file)
        frames = game.frames()[-40:]
        if not frames:
            return f"{label}: the game recorded no frames"
        rect = expected_rect(width, height)
        best, frame = min((difference(shot, read_bmp(f), rect), f) for f in frames)
        # A blank frame would match anything: the check needs a picture with something in it.
        _, _, get = read_bmp(frame)
        colours = len({get(x, y) for y in range(0, 480, 8) for x in range(0, 640, 8)})
        print(f"{label}: window {width}x{height}, picture at {rect}, difference {best:.1f}, {colours} colours")
        if colours < 8:
            return f"{label}: the game's frame is nearly blank ({colours} colours); nothing to compare"
        if best > 6:
            return f"{label}: the window does not show the whole picture at {rect} (difference {best:.1f})"
        if not border_is_black(shot, rect):
            return f"{label}: the area around the picture is not black"
        return None
    finally:
        if process:
            process.kill()
            process.wait()
        display.close()
        game.remove()


def check_second_copy():
    display = Display(False)
    game = Game({"noOpeningDialog": 0})
    first = second = None
    try:
        first = game.start(display)
        launcher = display.wait_for(lambda: display.windows_named("^KESTOVAR ver"), 20)
        if not launcher:
            return "the first copy's launcher did not show"
        started = time.time()
        second = game.start(display)
        boxes = display.wait_for(lambda: display.windows_named("^KESTOVAR 体験版$"), 10)
        if not boxes:
            code = second.poll()
            return f"the second copy showed no message box (exit code {code})"
        print(f"message box after {time.time() - started:.2f} s")
        if second.poll() is not None:
            return "the second copy ended before OK"
        display.run(["xdotool", "windowfocus", "--sync", boxes[0]])
        display.run(["xdotool", "key", "--window", boxes[0], "Return"])
        try:
            code = second.wait(10)
        except subprocess.TimeoutExpired:
            display.run(["xdotool", "key", "Return"])
            code = second.wait(10)
        if code != 0:
            return f"the second copy ended with {code}"
        if first.poll() is not None:
            return "the first copy ended"
        if not display.windows_named("^KESTOVAR ver"):
            return "the first copy's launcher went away"
        return None
    finally:
        for p in (second, first):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        display.close()
        game.remove()


def check_software_present():
    """The software renderer shows its frames through the X server's own image: not through an
    OpenGL texture, which on a machine without a GPU is Mesa's rasteriser at a fifth of a core."""
    display = Display(False)
    game = Game({"noOpeningDialog": 1, "bWindowed": 1})
    process = None
    try:
        process = game.start(display, extra_env={"SDL_RENDER_DRIVER": "software"})
        if not display.wait_for(lambda: display.windows_named("^KESTOVAR 体験版$"), 20):
            return "the game window did not show"
        time.sleep(2)  # frames presented
        if process.poll() is not None:
            return f"the game ended ({process.returncode})"
        with open(f"/proc/{process.pid}/maps") as f:
            gl = sorted({line.split()[-1] for line in f if "swrast" in line or "libGL" in line})
        return f"the software renderer presents through OpenGL: {', '.join(gl)} loaded" if gl else None
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        display.close()
        game.remove()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def title_cpu(display, extra_env):
    """The share of a core the game takes on its title in a 2x window (after its start-up)."""
    game = Game({"noOpeningDialog": 1, "bWindowed": 1, "WindowWidth": 1280, "WindowHeight": 960})
    process = None
    try:
        process = game.start(display, extra_env=extra_env)
        if not display.wait_for(lambda: display.windows_named("^KESTOVAR 体験版$"), 30):
            return None
        time.sleep(6)  # the opening logo, then the title
        if process.poll() is not None:
            return None
        start_cpu, start = cpu_seconds(process.pid), time.monotonic()
        time.sleep(8)
        return (cpu_seconds(process.pid) - start_cpu) / (time.monotonic() - start)
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        game.remove()


def check_renderer_cost():
    """Where OpenGL is Mesa's rasteriser on the processor (as under Xvfb), the default renderer
    costs no more than twice the game's own software renderer, both measured in this run."""
    display = Display(True, (1600, 1200))
    try:
        default = title_cpu(display, {})
        software = title_cpu(display, {"SDL_RENDER_DRIVER": "software"})
    finally:
        display.close()
    if default is None or software is None:
        return "the game did not show its title"
    print(f"title in a 2x window: default renderer {default:.1%} of a core, software renderer {software:.1%}")
    # Two points of a core absorb the noise of a loaded machine at small figures.
    if default > 2 * software + 0.02:
        return f"the default renderer takes {default:.1%} of a core against the software renderer's {software:.1%}"
    return None


def check_window_class():
    """The game's window has the class the desktop entry's StartupWMClass names, whatever the
    program file is called."""
    entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "com.talbrenworks.Kestovar.desktop")
    with open(entry, encoding="utf-8") as f:
        wanted = [line.split("=", 1)[1].strip() for line in f if line.startswith("StartupWMClass=")]
    if not wanted:
        return "the desktop entry has no StartupWMClass"
    display = Display(True)
    game = Game({"noOpeningDialog": 1, "bWindowed": 1}, program="kestovar-copy")
    process = None
    try:
        process = game.start(display)
        windows = display.wait_for(lambda: display.windows_named("^KESTOVAR 体験版$"), 30)
        if not windows:
            return "the game window did not show"
        # The title can be on the window a moment before its class hint is.
        def window_class():
            return re.findall(r'"([^"]*)"', display.run(["xprop", "-id", windows[-1], "WM_CLASS"]))
        classes = display.wait_for(window_class, 10) or []
        print(f"WM_CLASS {classes}, StartupWMClass {wanted[0]}")
        if not classes or classes[-1] != wanted[0]:
            return f"the window's class is {classes}, the desktop entry names {wanted[0]}"
        return None
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        display.close()
        game.remove()


failures = []
if WHAT == "renderer_cost":
    failure = check_renderer_cost()
    if failure:
        failures.append(failure)
elif WHAT == "window_class":
    failure = check_window_class()
    if failure:
        failures.append(failure)
elif WHAT == "picture":
    for wm in (False, True):
        for fullscreen in (True, False):
            failure = check_picture(wm, fullscreen)
            if failure:
                failures.append(failure)
elif WHAT == "software_present":
    failure = check_software_present()
    if failure:
        failures.append(failure)
else:
    failure = check_second_copy()
    if failure:
        failures.append(failure)
for f in failures:
    print("FAILED: " + f)
sys.exit(1 if failures else 0)
