"""A small Wayland client of the test's own, speaking the wire protocol itself: a
pointer of the wlr virtual-pointer protocol, since a headless compositor has no
pointer of its own, and a bar (a layer surface with an exclusive zone at the
bottom edge) for a compositor that brings none."""

import array
import mmap
import os
import socket
import struct
import time

BUTTON_CODE = {1: 0x110, 2: 0x112, 3: 0x111}  # left, middle, right (Linux input codes)
PRESSED, RELEASED = 1, 0


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    """One connection to the compositor: its registry read once, requests sent,
    events read and handed to the listeners of their objects."""

    def __init__(self, runtime_dir, display_name):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(os.path.join(runtime_dir, display_name))
        self.next_id = 2
        self.listeners = {}
        self.globals = {}  # interface: (name, version)
        self.buffer = b""
        registry = self.new_id(self._registry_event)
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.registry = registry
        self.roundtrip()

    def close(self):
        self.socket.close()

    def new_id(self, listener=None):
        object_id = self.next_id
        self.next_id += 1
        if listener is not None:
            self.listeners[object_id] = listener
        return object_id

    def send(self, object_id, opcode, payload=b"", fds=()):
        message = struct.pack("<II", object_id, (8 + len(payload)) << 16 | opcode) + payload
        if fds:
            self.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                             array.array("i", fds))])
        else:
            self.socket.sendall(message)

    def bind(self, interface, version):
        """Binds the global of that interface; its new object's id."""
        if interface not in self.globals:
            raise AssertionError(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        object_id = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + _string(interface) +
                  struct.pack("<II", min(version, offered), object_id))
        return object_id

    def roundtrip(self):
        """Sends wl_display.sync and handles events until the compositor answers it."""
        done = []
        callback = self.new_id(lambda opcode, payload: done.append(True))
        self.send(1, 0, struct.pack("<I", callback))
        while not done:
            self.dispatch()

    def dispatch(self):
        """Reads what the compositor sent and handles each whole event."""
        data = self.socket.recv(65536)
        if not data:
            raise AssertionError("the compositor closed the connection")
        self.buffer += data
        while len(self.buffer) >= 8:
            object_id, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buffer) < size:
                break
            payload, self.buffer = self.buffer[8:size], self.buffer[size:]
            if object_id == 1 and opcode == 0:  # wl_display.error
                code, = struct.unpack_from("<I", payload, 4)
                raise AssertionError(f"Wayland protocol error {code}: {payload[12:]!r}")
            listener = self.listeners.get(object_id)
            if listener is not None:
                listener(opcode, payload)

    def _registry_event(self, opcode, payload):
        if opcode != 0:  # global_remove
            return
        name, length = struct.unpack_from("<II", payload)
        interface = payload[8:8 + length - 1].decode()
        version, = struct.unpack_from("<I", payload, 8 + length + (-length % 4))
        self.globals[interface] = (name, version)


class VirtualPointer:
    """A pointer that the compositor takes for a device of its seat: it moves to
    points of the output and presses and releases buttons there."""

    def __init__(self, connection, output_size):
        self.connection = connection
        self.width, self.height = output_size
        manager = connection.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = connection.new_id()
        connection.send(manager, 0, struct.pack("<II", 0, self.pointer))  # no seat: the default
        connection.roundtrip()

    def _request(self, opcode, *values):
        # Stamped with the real time in milliseconds, as a device's events are: GTK
        # takes a release soon after the press that opened a menu for that press's end.
        stamp = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self.connection.send(self.pointer, opcode, struct.pack("<I" + "I" * len(values),
                                                               stamp, *values))

    def move_to(self, x, y):
        self._request(1, x, y, self.width, self.height)  # motion_absolute
        self.connection.send(self.pointer, 4)  # frame
        self.connection.roundtrip()

    def click(self, x, y, button=1):
        self.move_to(x, y)
        for state in (PRESSED, RELEASED):
            self._request(2, BUTTON_CODE[button], state)  # button
            self.connection.send(self.pointer, 4)
            self.connection.roundtrip()


class Bar:
    """A bar of the test's own along the output's bottom edge: a layer surface of
    that height, one colour, whose exclusive zone keeps that edge for itself."""

    def __init__(self, connection, height, colour=(0x20, 0x60, 0x20)):
        self.connection = connection
        self.height = height
        self.configured = []
        compositor = connection.bind("wl_compositor", 4)
        shm = connection.bind("wl_shm", 1)
        layer_shell = connection.bind("zwlr_layer_shell_v1", 1)
        self.surface = connection.new_id()
        connection.send(compositor, 0, struct.pack("<I", self.surface))  # create_surface
        self.layer_surface = connection.new_id(self._layer_event)
        connection.send(layer_shell, 0, struct.pack("<IIII", self.layer_surface, self.surface,
                                                    0, 2) + _string("test-bar"))  # top layer
        connection.send(self.layer_surface, 0, struct.pack("<II", 0, height))  # set_size
        connection.send(self.layer_surface, 1, struct.pack("<I", 2 | 4 | 8))  # bottom, left, right
        connection.send(self.layer_surface, 2, struct.pack("<i", height))  # exclusive zone
        connection.send(self.surface, 6)  # commit
        while not self.configured:
            connection.dispatch()
        serial, width, _ = self.configured[0]
        connection.send(self.layer_surface, 6, struct.pack("<I", serial))  # ack_configure
        self._attach(shm, width, colour)
        connection.roundtrip()

    def _layer_event(self, opcode, payload):
        if opcode == 0:
            self.configured.append(struct.unpack_from("<III", payload))

    def _attach(self, shm, width, colour):
        stride, size = 4 * width, 4 * width * self.height
        fd = os.memfd_create("test-bar")
        os.ftruncate(fd, size)
        with mmap.mmap(fd, size) as pixels:
            pixels[:] = bytes((colour[2], colour[1], colour[0], 0xFF)) * (width * self.height)
        pool = self.connection.new_id()
        self.connection.send(shm, 0, struct.pack("<Ii", pool, size), fds=[fd])  # create_pool
        os.close(fd)
        buffer = self.connection.new_id()
        self.connection.send(pool, 0, struct.pack("<IiiiiI", buffer, 0, width, self.height,
                                                  stride, 0))  # ARGB8888
        self.connection.send(self.surface, 1, struct.pack("<Iii", buffer, 0, 0))  # attach
        self.connection.send(self.surface, 2, struct.pack("<iiii", 0, 0, width, self.height))
        self.connection.send(self.surface, 6)  # commit
