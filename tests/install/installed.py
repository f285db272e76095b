"""Installs the build into a temporary tree and runs the installed game as a player would: from
another folder, with a fresh home and XDG folders, the SDL dummy drivers and no launcher."""
import os
import signal
import stat
import subprocess
import tempfile
import time

SKIP = 77
LOOP_STARTED = "メッセージループを開始します".encode("cp932")
PICTURES_LOADED = "画像データセットの読み込み完了".encode("cp932")
FAILED = "失敗".encode("cp932")
# Full screen is tried first and refused by the dummy driver before the window mode is taken.
EXPECTED_FAILURE = "CreateDevice呼び出し失敗".encode("cp932")


def install(cmake, build, destdir, prefix="/usr"):
    env = dict(os.environ, DESTDIR=destdir)
    subprocess.run([cmake, "--install", build, "--prefix", prefix], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def listing(root):
    """Every file, link and folder below root, relative, folders ending in '/'."""
    found = set()
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            path = os.path.join(folder, d)
            name = os.path.normpath(os.path.join(rel, d))
            found.add(name if os.path.islink(path) else name + "/")
        for f in files:
            found.add(os.path.normpath(os.path.join(rel, f)))
    return found


def snapshot(root):
    state = {}
    for name in listing(root):
        st = os.lstat(os.path.join(root, name.rstrip("/")))
        state[name] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return state


def set_writable(root, writable):
    """Read-only for everyone (root still writes: the snapshot is what proves nothing was)."""
    paths = [root] + [os.path.join(root, n.rstrip("/")) for n in listing(root)]
    for path in paths:
        if os.path.islink(path):
            continue
        mode = os.stat(path).st_mode
        mode = mode | stat.S_IWUSR if writable else mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)
        os.chmod(path, mode)


class Player:
    """A fresh home with its own XDG folders, and a working folder away from the installation."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kestovar-player-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.state = os.path.join(self.root, "state")
        self.data = os.path.join(self.root, "data")
        self.runtime = os.path.join(self.root, "runtime")
        self.cwd = os.path.join(self.root, "elsewhere")
        for d in (self.home, self.runtime, self.cwd):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        self.env = {
            "PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_CONFIG_HOME": self.config,
            "XDG_STATE_HOME": self.state, "XDG_DATA_HOME": self.data,
            "XDG_RUNTIME_DIR": self.runtime, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
        }

    def log_path(self):
        return os.path.join(self.state, "kestovar", "kestovarTrial.log")

    def screenshot_folder(self):
        return os.path.join(self.data, "kestovar", "screenshots")

    def run_tool(self, tool, *args):
        return subprocess.run([tool, *args], env=self.env, cwd=self.cwd, capture_output=True, timeout=60)

    def run_game(self, program, switch, until, limit=120.0, linger=1.0):
        """Starts the game, waits until until() holds (or the limit passes), lets it run `linger`
        seconds more and ends it. True when until() held."""
        game = subprocess.Popen([program] + ([switch] if switch else []), env=self.env, cwd=self.cwd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + limit
        reached = False
        while time.monotonic() < deadline and game.poll() is None:
            if until():
                reached = True
                time.sleep(linger)
                break
            time.sleep(0.1)
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)
            try:
                game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
        self.stderr = game.stderr.read().decode(errors="replace")
        return reached or until()


def log_has(path, needle):
    try:
        with open(path, "rb") as f:
            return needle in f.read()
    except OSError:
        return False


def check_started_with_its_data(player, program):
    """Runs the game with /d; a list of what went wrong (empty when all held)."""
    problems = []
    log = player.log_path()
    if not player.run_game(program, "/d", lambda: log_has(log, LOOP_STARTED)):
        problems.append("the game did not reach its frame loop with /d (log %s, stderr: %s)"
                        % (log, player.stderr.strip()))
        return problems
    with open(log, "rb") as f:
        lines = f.read().split(b"\r\n")
    if not any(PICTURES_LOADED in line for line in lines):
        problems.append("the log shows no pictures loaded")
    for line in lines:
        if FAILED in line and EXPECTED_FAILURE not in line:
            problems.append("the log reports a failure: " + line.decode("cp932", errors="replace"))
    return problems


def report(problems):
    """Prints each problem and answers the test's exit code."""
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0
