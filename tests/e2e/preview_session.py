"""The machinery of the end-to-end walkthroughs: the real norvessa-preview on a private Xvfb
display with a private session bus and accessibility bus, read through its accessibility tree.

Every process it starts is its own child, stopped in a finally block, also on failure or when
the time budget runs out; a guardian process ends them even if the driver itself is killed.
Needs Debian's xvfb, dbus-daemon, at-spi2-core and python3-pyatspi (scripts/install-deps), and
Debian's /usr/bin/python3, which sees those Python packages.
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The whole walk normally takes a few seconds; this bounds it well inside the ctest timeout, so
# that the finally block still stops every child on a hopelessly slow machine.
# Long walks (the whole route, twice through the results) get a larger budget from their test.
TIME_BUDGET_S = int(os.environ.get("NORVESSA_WALK_BUDGET_S", "100"))
# Every single wait is generous: CI may run this on two busy cores beside the rest of the suite.
WAIT_S = 45
POLL_S = 0.1

_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


class WalkthroughFailure(Exception):
    pass


class OutOfTime(Exception):
    pass


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


def check(condition, message):
    if not condition:
        raise WalkthroughFailure(message)
    log(f"ok: {message}")


def wait_for(what, probe, timeout=WAIT_S):
    """Polls probe() until it returns something true and returns that; probe may raise while
    the thing it looks at is not there yet."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except (WalkthroughFailure, OutOfTime):
            raise
        except Exception as error:  # the bus or the tree is still settling
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise WalkthroughFailure(f"timed out after {timeout} s waiting for {what}{detail}")
        time.sleep(POLL_S)


def die_with_parent():
    # Runs in the child between fork and exec: if this driver is killed outright, the child
    # goes too instead of lingering.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def read_line_from_fd(fd, what, process, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        if process.poll() is not None:
            raise WalkthroughFailure(f"{what} ended early with status {process.returncode}")
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise WalkthroughFailure(f"timed out waiting for {what}")
        ready, _, _ = select.select([fd], [], [], min(remaining, 0.5))
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise WalkthroughFailure(f"{what} closed its output without a line")
            data += chunk
    return data.split(b"\n", 1)[0].decode().strip()


SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# No <servicedir>: nothing is activated on the session bus behind our back (no portal, no
# settings daemon), and no program falls back to a user's own bus.


class Session:
    """The private display, buses and the program, all children of this process."""

    def __init__(self, program, program_args=()):
        self.program = program
        self.program_args = list(program_args)
        self.folder = tempfile.mkdtemp(prefix="norvessa-walk-", dir="/tmp")
        self.children = []  # (name, Popen), in start order
        self.env = {}
        for sub in ("home", "config", "state", "runtime"):
            os.makedirs(os.path.join(self.folder, sub), mode=0o700)
        self.guardian_pid, self.guardian_pipe = start_guardian(self.folder)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def base_env(self):
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.path("home"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_STATE_HOME": self.path("state"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "LANG": "C.UTF-8",
            "GSETTINGS_BACKEND": "memory",
            **self.env,
        }

    def spawn(self, name, argv, env, pass_fds=()):
        logfile = open(self.path(name + ".log"), "wb")
        try:
            process = subprocess.Popen(
                argv,
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=logfile,
                stderr=subprocess.STDOUT,
                pass_fds=pass_fds,
                start_new_session=True,
                preexec_fn=die_with_parent,
            )
        finally:
            logfile.close()
        self.children.append((name, process))
        os.write(self.guardian_pipe, f"{process.pid}\n".encode())
        return process

    def spawn_with_line(self, name, argv, env):
        """Starts a child that writes one line (a display number, a bus address) to a pipe."""
        read_end, write_end = os.pipe()
        try:
            argv = [arg.replace("{fd}", str(write_end)) for arg in argv]
            process = self.spawn(name, argv, env, pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            return process, read_line_from_fd(read_end, name, process)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def start_display(self):
        xvfb = shutil.which("Xvfb") or "/usr/bin/Xvfb"
        # -displayfd lets the server pick a free display number itself, race-free.
        _, number = self.spawn_with_line(
            "xvfb",
            [xvfb, "-displayfd", "{fd}", "-screen", "0", "1400x1000x24", "-nolisten", "tcp",
             "-noreset"],
            self.base_env(),
        )
        self.env["DISPLAY"] = ":" + number
        log(f"display {self.env['DISPLAY']}")

    def start_session_bus(self):
        config = self.path("session-bus.conf")
        with open(config, "w") as out:
            out.write(SESSION_BUS_CONFIG.format(folder=self.folder))
        _, address = self.spawn_with_line(
            "session-bus",
            [shutil.which("dbus-daemon") or "/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address={fd}"],
            self.base_env(),
        )
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        log(f"session bus {address}")

    def dbus_call(self, address, destination, path, method, *args):
        """One method call through dbus-send; returns its printed reply, or None on error."""
        result = subprocess.run(
            ["dbus-send", "--bus=" + address, "--print-reply", "--reply-timeout=10000",
             "--dest=" + destination, path, method, *args],
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        return result.stdout if result.returncode == 0 else None

    def start_accessibility_bus(self):
        # The toolkit finds the accessibility bus the way it does on a desktop: it asks the
        # session bus for org.a11y.Bus, which at-spi-bus-launcher provides.
        launcher = self.spawn(
            "bus-launcher",
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
            self.base_env())
        session_bus = self.env["DBUS_SESSION_BUS_ADDRESS"]

        def address():
            if launcher.poll() is not None:
                raise WalkthroughFailure(
                    f"at-spi-bus-launcher ended early with status {launcher.returncode}")
            reply = self.dbus_call(session_bus, "org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress")
            if not reply or '"' not in reply:
                return None
            return reply.split('"')[1]

        # Kept out of the program's environment: Qt 6.4 connects to a bus named in
        # AT_SPI_BUS_ADDRESS but never switches its bridge on that way.
        self.a11y_bus = wait_for("the accessibility bus", address)
        log(f"accessibility bus {self.a11y_bus}")
        # Start the registry now rather than at the program's first call, so that a slow
        # activation cannot race the program's start.
        wait_for("the accessibility registry", lambda: self.dbus_call(
            self.a11y_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.StartServiceByName", "string:org.a11y.atspi.Registry",
            "uint32:0"))
        log("accessibility registry up")

    def start_program(self):
        env = self.base_env()
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        self.preview = self.spawn("preview", [self.program, *self.program_args], env)
        log(f"program started, pid {self.preview.pid}")
        return self.preview

    def alive(self):
        """True while the program runs; once it has ended, fails the walk with its output."""
        if self.preview.poll() is not None:
            raise WalkthroughFailure(
                f"the program ended early with status {self.preview.returncode}:\n"
                + self.program_output())
        return True

    def shot(self, name):
        """A screenshot of the display into $NORVESSA_WALK_SHOTS, when that is set."""
        shots = os.environ.get("NORVESSA_WALK_SHOTS")
        if not shots:
            return
        os.makedirs(shots, exist_ok=True)
        target = os.path.join(shots, name + ".png")
        subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root", target],
                       check=False, timeout=30)
        log(f"screenshot {target}")

    def program_output(self):
        try:
            with open(self.path("preview.log"), "rb") as text:
                return text.read().decode(errors="replace")
        except OSError:
            return ""

    def stop(self):
        """Stops every child, newest first, then anything that was reparented to us."""
        for name, process in reversed(self.children):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for name, process in reversed(self.children):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                log(f"{name} ignored SIGTERM; killing it")
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait(timeout=10)
            # Helpers that the child itself started share its process group.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        # Everything is down: release the guardian without letting it kill anything.
        os.write(self.guardian_pipe, b"done\n")
        os.close(self.guardian_pipe)
        os.waitpid(self.guardian_pid, 0)
        reap_orphans()
        shutil.rmtree(self.folder, ignore_errors=True)


def start_guardian(folder):
    """Forks a small guardian that outlives this driver if it is killed outright (say, by a
    test timeout): it is told the process group of every child, and when the driver's end of
    the pipe closes without "done" it kills those groups, which hold the helpers that the
    children started themselves, and removes the temporary folder."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid:
        os.close(read_end)
        return pid, write_end
    try:
        os.close(write_end)
        signal.alarm(0)
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGALRM):
            signal.signal(number, signal.SIG_IGN)
        data = b""
        while True:
            chunk = os.read(read_end, 4096)
            if not chunk:
                break
            data += chunk
        lines = data.decode().split()
        if "done" not in lines:
            for group in lines:
                try:
                    os.killpg(int(group), signal.SIGKILL)
                except (ProcessLookupError, PermissionError, ValueError):
                    pass
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        os._exit(0)


def reap_orphans():
    """As child subreaper this process inherits whatever its children left running; end and
    reap those too, so that nothing outlives the walkthrough."""
    me = os.getpid()
    for _ in range(50):
        orphans = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == me:
                orphans.append(int(entry))
        if not orphans:
            return
        for pid in orphans:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                time.sleep(0.05)


# --- closing the window the way a window manager does -------------------------------------

class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# Xlib's default handler ends the process on any protocol error (say, a window that vanished
# between listing and asking); this driver must live on to clean up.
_ignore_x_errors = X_ERROR_HANDLER(lambda display, event: 0)


def load_xlib():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    x.XSetErrorHandler.restype = ctypes.c_void_p
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler(_ignore_x_errors)
    return x


def window_property(x, display, window, atom):
    """The property's items: bytes for 8-bit formats, a list of ints for 32-bit ones."""
    actual_type = ctypes.c_ulong()
    actual_format = ctypes.c_int()
    count = ctypes.c_ulong()
    after = ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ubyte)()
    status = x.XGetWindowProperty(display, window, atom, 0, 4096, 0, 0, ctypes.byref(actual_type),
                                  ctypes.byref(actual_format), ctypes.byref(count),
                                  ctypes.byref(after), ctypes.byref(data))
    if status != 0 or not data:
        return None
    try:
        if actual_format.value == 8:
            return ctypes.string_at(data, count.value)
        if actual_format.value == 32:  # Xlib hands 32-bit items over as C longs
            return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[: count.value])
        return None
    finally:
        x.XFree(data)


def send_close_request(display_name, pid, title):
    """Sends WM_DELETE_WINDOW to the program's top-level window with this title; returns
    whether such a window was found."""
    x = load_xlib()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise WalkthroughFailure(f"cannot open display {display_name}")
    try:
        atom = lambda name: x.XInternAtom(display, name.encode(), 0)
        net_wm_pid, net_wm_name = atom("_NET_WM_PID"), atom("_NET_WM_NAME")
        protocols, delete = atom("WM_PROTOCOLS"), atom("WM_DELETE_WINDOW")
        root_return, parent_return = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not x.XQueryTree(display, x.XDefaultRootWindow(display), ctypes.byref(root_return),
                            ctypes.byref(parent_return), ctypes.byref(children),
                            ctypes.byref(count)):
            return False
        windows = list(children[: count.value])
        if children:
            x.XFree(children)
        for window in windows:
            if window_property(x, display, window, net_wm_pid) != [pid]:
                continue
            if window_property(x, display, window, net_wm_name) != title.encode():
                continue
            if delete not in (window_property(x, display, window, protocols) or []):
                continue
            event = XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data[0] = delete
            event.xclient.data[1] = 0  # CurrentTime
            x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            x.XSync(display, 0)
            return True
        return False
    finally:
        x.XCloseDisplay(display)


# --- the accessibility tree ---------------------------------------------------------------

def connect_tree(session):
    # libatspi reads these when it first connects; the driver never touches a desktop's buses.
    for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        os.environ[name] = session.env[name]
    os.environ["AT_SPI_BUS_ADDRESS"] = session.a11y_bus
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    import pyatspi

    # The default 0.8 s per call is too tight for a loaded machine.
    Atspi.set_timeout(15000, -1)
    desktop = pyatspi.Registry.getDesktop(0)
    # No caching: nothing here runs a main loop to receive the change events that would keep a
    # cache fresh, so every read asks the program itself.
    desktop.set_cache_mask(Atspi.Cache.NONE)
    return pyatspi, Atspi, desktop


class Tree:
    def __init__(self, pyatspi, atspi, desktop, pid):
        self.pyatspi = pyatspi
        self.atspi = atspi
        self.desktop = desktop
        self.pid = pid
        self.app = None

    def children(self, node):
        result = []
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                result.append(child)
        return result

    def find_app(self):
        for app in self.children(self.desktop):
            if app.get_process_id() == self.pid:
                app.set_cache_mask(self.atspi.Cache.NONE)
                self.app = app
                return app
        return None

    def window(self, title):
        for node in self.children(self.app):
            if node.get_name() == title and self.has(node, "SHOWING"):
                return node
        return None

    def walk(self, node):
        yield node
        for child in self.children(node):
            yield from self.walk(child)

    def named(self, root, name):
        return [node for node in self.walk(root) if node.get_name() == name]

    def only(self, root, name):
        found = self.named(root, name)
        if len(found) != 1:
            raise WalkthroughFailure(f"expected one object named {name!r}, found {len(found)}")
        return found[0]

    def has(self, node, state):
        return node.get_state_set().contains(getattr(self.pyatspi, "STATE_" + state))

    def role(self, node):
        return node.get_role_name()

    def press(self, node):
        try:
            action = node.queryAction()
        except NotImplementedError:
            raise WalkthroughFailure(f"{node.get_name()!r} offers no action")
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("Press", "Toggle", "Click"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return
        raise WalkthroughFailure(f"{node.get_name()!r} offers no press action, only {names}")

    def listen(self, *event_types):
        """Starts recording the program's events of these types (as 'object:state-changed:
        showing'); heard() hands back what arrived since, as (type, role, name, detail1)."""
        from gi.repository import GLib

        self._context = GLib.MainContext.default()
        self._events = []
        if getattr(self, "_listener", None) is not None:
            return

        def record(event):
            try:
                source = event.source
                if source.get_process_id() != self.pid:
                    return
                self._events.append((event.type, source.get_role_name(), source.get_name(),
                                     event.detail1))
            except Exception:  # an object gone before it was read
                pass

        self._listener = self.atspi.EventListener.new(record)
        for event_type in event_types:
            self._listener.register(event_type)

    def heard(self, forget=False):
        # The events wait on the bus until a main loop takes them: take them now. The names are
        # read as they are taken, so take them soon after the change.
        while self._context.iteration(False):
            pass
        events = list(self._events)
        if forget:
            self._events.clear()
        return events

    def dump(self, node=None, depth=0, out=None):
        out = [] if out is None else out
        node = node or self.app
        if node is None:
            return out
        try:
            states = [s for s in ("ENABLED", "SENSITIVE", "SHOWING", "CHECKED") if self.has(node, s)]
            out.append("  " * depth + f"{self.role(node)} {node.get_name()!r} "
                       f"{node.get_description()!r} {' '.join(states).lower()}")
            for child in self.children(node):
                self.dump(child, depth + 1, out)
        except Exception as error:
            out.append("  " * depth + f"<unreadable: {error}>")
        return out


def read_store(path):
    """The settings store as 'group/key' -> text (the program keeps it in INI form here)."""
    values = {}
    group = ""
    try:
        with open(path, encoding="utf-8", errors="replace") as text:
            for line in text:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    group = line[1:-1]
                elif "=" in line:
                    key, value = line.split("=", 1)
                    values[f"{group}/{key}" if group != "General" else key] = value
    except FileNotFoundError:
        pass
    return values


def _on_alarm(signum, frame):
    raise OutOfTime(f"the walkthrough ran past its budget of {TIME_BUDGET_S} s")



def close_and_expect_clean_end(session, title, alive):
    """Closes the window named title as a window manager would and expects the program to end
    with status 0 and an empty fault log; alive() raises if the program died meanwhile."""
    preview = session.preview
    wait_for("the window on the display",
             lambda: alive() and send_close_request(session.env["DISPLAY"], preview.pid, title))
    log("asked the window to close")
    try:
        status = preview.wait(timeout=WAIT_S)
    except subprocess.TimeoutExpired:
        raise WalkthroughFailure("the program did not end after its window was closed")
    check(status == 0, f"the program exited with status {status}")
    fault_log = session.path("state", "Norvessa", "fault.log")
    check(os.path.exists(fault_log), "the fault log exists")
    check(os.path.getsize(fault_log) == 0, "the fault log is empty")


def run(argv, walk, usage, program_args=()):
    """Runs walk(session, tree) against the program named in argv[1], started with
    program_args; returns the exit code."""
    if len(argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    program = os.path.abspath(argv[1])
    if not os.access(program, os.X_OK):
        print(f"not an executable: {program}", file=sys.stderr)
        return 2

    _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    signal.signal(signal.SIGALRM, _on_alarm)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(1))
    signal.alarm(TIME_BUDGET_S)
    session = Session(program, program_args)
    tree = None
    try:
        session.start_display()
        session.start_session_bus()
        session.start_accessibility_bus()
        # Every child starts before libatspi brings its threads into this process.
        session.start_program()
        pyatspi, atspi, desktop = connect_tree(session)
        tree = Tree(pyatspi, atspi, desktop, session.preview.pid)
        walk(session, tree)
        log("walkthrough passed")
        return 0
    except (WalkthroughFailure, OutOfTime, OSError) as failure:
        print(f"FAILED: {failure}", flush=True)
        if tree is not None and tree.app is not None and session.preview.poll() is None:
            try:
                print("accessibility tree of the program:\n" + "\n".join(tree.dump()), flush=True)
            except Exception:
                pass
        output = session.program_output()
        if output:
            print("program output:\n" + output, flush=True)
        return 1
    finally:
        signal.alarm(0)
        session.stop()
